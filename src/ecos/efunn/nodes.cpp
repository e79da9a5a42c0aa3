#include "ecos/efunn/nodes.h"

#include <fmt/format.h>
#include <numeric>

#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/memberships.h"
#include "platform/numeric/ordering.h"

namespace brevak::ecos {
namespace {

double spanOf(double lowest, double highest) {
    constexpr double spanOfAConstant = 0.005;
    return highest == lowest ? spanOfAConstant : highest - lowest;
}

}  // namespace

arma::mat scaledInputs(const EfunnNetwork& network, const arma::mat& inputs) {
    if (inputs.n_cols != network.Ine)
        throw std::invalid_argument("The data do not have the network's inputs.");
    arma::mat scaled(arma::size(inputs));
    for (arma::uword i = 0; i < network.Ine; ++i) {
        scaled.col(i) = (inputs.col(i) - network.Mini(i)) / spanOf(network.Mini(i), network.Maxi(i));
    }
    return scaled;
}

double scaledTarget(const EfunnNetwork& network, double target) {
    return (target - network.Mint) / spanOf(network.Mint, network.Maxt);
}

double inTargetUnits(const EfunnNetwork& network, double output) {
    return output * spanOf(network.Mint, network.Maxt) + network.Mint;
}

double defuzzified(const EfunnNetwork& network, const arma::mat& degrees, arma::uword row,
                   arma::uword first) {
    double value = 0;
    for (arma::uword k = 0; k < network.MF; ++k) value += network.w3(k) * degrees(row, first + k);
    return value;
}

void Match::fuzzify(const EfunnNetwork& network, const arma::mat& inputs, arma::uword row,
                    double previousOutput) {
    point.set_size(network.Ine + (network.feedsBack() ? 1 : 0));
    point.head(network.Ine) = inputs.row(row);
    if (network.feedsBack()) point.back() = scaledTarget(network, previousOutput);
    brevak::fuzzify(point, network.MF, EX);
}

void Match::measure(const EfunnNetwork& network, bool clamped) {
    const arma::mat& centres = network.w1;
    if (centres.n_cols != EX.n_elem)
        throw std::invalid_argument("The data do not have the network's inputs.");
    const double own = std::accumulate(EX.begin(), EX.end(), 0.0);
    D.set_size(centres.n_rows);
    for (arma::uword node = 0; node < centres.n_rows; ++node) {
        double difference = 0;
        double total = 0;
        for (arma::uword k = 0; k < EX.n_elem; ++k) {
            difference += std::abs(EX[k] - centres.at(node, k));
            total += centres.at(node, k);
        }
        D[node] = clamped ? satlin(difference / (own + total)) : difference / (own + total);
    }
    A1 = 1 - D;
}

double Match::winnerOutput(const EfunnNetwork& network) const {
    const auto [activation, winner] = maximum(A1);
    double output = 0;
    for (arma::uword k = 0; k < network.MF; ++k)
        output += network.w3(k) * (network.w2(winner, k) * activation);
    return output;
}

double Match::localFunctionOutput(const EfunnNetwork& network) const {
    const arma::uvec nearest = sortOrder(D).head(std::min(network.Ine + 4, D.n_elem));
    const arma::mat design = arma::join_rows(arma::ones(nearest.n_elem), network.cw1.rows(nearest));
    const arma::mat weighted = (design.each_col() % A1(nearest)).t();
    const arma::vec function =
        invOrPinv(weighted * design) * weighted * (network.w2.rows(nearest) * network.w3.t());
    return satlin(function[0] + arma::dot(function.tail(network.Ine), point));
}

RunningErrors runningErrors(const arma::vec& errors, const arma::vec& targets, bool ndeiStartsAsRmse) {
    constexpr double leastDeviation = 1e-5;
    RunningErrors running{arma::zeros(errors.n_elem), arma::zeros(errors.n_elem)};
    double squares = 0;
    arma::running_stat<double> seen;
    for (arma::uword i = 0; i < errors.n_elem; ++i) {
        squares += errors[i] * errors[i];
        seen(targets(i));
        running.rmse[i] = std::sqrt(squares / static_cast<double>(i + 1));
        if (i == 0) continue;
        const double before = i == 1 && ndeiStartsAsRmse ? running.rmse[i] : running.ndei[i - 1];
        running.ndei[i] = seen.stddev() < leastDeviation ? before : running.rmse[i] / seen.stddev();
    }
    if (errors.n_elem > 1) {
        running.rmse[0] = running.rmse[1];
        running.ndei[0] = running.ndei[1];
    }
    return running;
}

void printReport(const EfunnNetwork& network, std::string_view heading,
                 const std::vector<std::string>& lines) {
    constexpr std::array versions{"basic", "parameters self-tuning", "Takagi-Sugeno"};
    fmt::print(" \n    EFuNN ({} version)\n \n    {}\n    {}\n \n",
               versions.at(static_cast<int>(network.Version) - 1), heading, fmt::join(lines, "\n    "));
}

}  // namespace brevak::ecos
