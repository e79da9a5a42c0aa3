#include "ecos/efunn/nodes.h"

#include <array>
#include <fmt/format.h>
#include <numeric>

#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/memberships.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "platform/numeric/vector_widths.h"

namespace brevak::ecos {
namespace {

double spanOf(double lowest, double highest) {
    constexpr double spanOfAConstant = 0.005;
    return highest == lowest ? spanOfAConstant : highest - lowest;
}

}  // namespace

arma::mat scaledInputs(const EfunnNetwork& network, const arma::mat& inputs) {
    if (inputs.n_cols != network.Ine) throw Refusal("The data do not have the network's inputs.");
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

EfunnNodes::EfunnNodes(const EfunnNetwork& network)
    : centres_((network.Ine + (network.feedsBack() ? 1 : 0)) * network.MF),
      w2_(network.w2.is_empty() ? arma::mat(network.MF, 0) : network.w2.t()),
      cw1_(network.cw1.is_empty() ? arma::mat(network.Ine, 0) : network.cw1.t()) {
    if (network.w1.n_rows != network.rn || (network.rn > 0 && network.w1.n_cols != dimension()))
        throw std::logic_error("The network's nodes do not agree with its count.");
    for (arma::uword node = 0; node < network.rn; ++node) centres_.add(network.w1.row(node));
}

void EfunnNodes::add(const arma::rowvec& centre, const arma::rowvec& output, const arma::rowvec& crisp) {
    if (centre.n_elem != dimension() || output.n_elem != w2_.n_rows || crisp.n_elem != cw1_.n_rows)
        throw std::logic_error("The data do not have the network's inputs.");
    const arma::uword node = count();
    const arma::uword room = std::max<arma::uword>(PointBlocks::width, 2 * node);
    if (node >= w2_.n_cols) w2_.resize(w2_.n_rows, room);
    if (node >= cw1_.n_cols) cw1_.resize(cw1_.n_rows, room);
    centres_.add(centre);
    w2_.col(node) = output.t();
    cw1_.col(node) = crisp.t();
}

void EfunnNodes::keep(const arma::uvec& kept) {
    centres_.keep(kept);
    w2_ = w2_.cols(kept).eval();
    cw1_ = cw1_.cols(kept).eval();
}

void EfunnNodes::storeIn(EfunnNetwork& network) const {
    network.w1.set_size(count(), dimension());
    for (arma::uword k = 0; k < dimension(); ++k) {
        for (arma::uword node = 0; node < count(); ++node) network.w1.at(node, k) = centre(node, k);
    }
    network.w2 = w2_.head_cols(count()).t();
    network.cw1 = cw1_.head_cols(count()).t();
    network.rn = count();
}

namespace {

/// Sums of |memberships - centre| and of the centre over each node of a block, variable by variable.
FOR_VECTOR_WIDTHS("avx2", "default")
void measureBlocks(const double* blocks, const double* memberships, std::size_t dimension, std::size_t count,
                   double own, bool clamped, double* result) {
    constexpr std::size_t width = PointBlocks::width;
    for (std::size_t first = 0; first < count; first += width) {
        std::array<double, width> difference{};
        std::array<double, width> total{};
        for (std::size_t k = 0; k < dimension; ++k) {
            const double value = memberships[k];
#pragma GCC unroll 16
            for (std::size_t i = 0; i < width; ++i) {
                difference[i] += std::abs(value - blocks[i]);
                total[i] += blocks[i];
            }
            blocks += width;
        }
        for (std::size_t i = 0; i < std::min(width, count - first); ++i) {
            const double distance = difference[i] / (own + total[i]);
            result[first + i] = clamped ? satlin(distance) : distance;
        }
    }
}

}  // namespace

void EfunnNodes::distances(const arma::rowvec& memberships, bool clamped, arma::vec& result) const {
    if (memberships.n_elem != dimension())
        throw std::logic_error("The data do not have the network's inputs.");
    const double own = std::accumulate(memberships.begin(), memberships.end(), 0.0);
    result.set_size(count());
    measureBlocks(centres_.data(), memberships.memptr(), dimension(), count(), own, clamped, result.memptr());
}

void Match::measure(const EfunnNodes& nodes, bool clamped) {
    nodes.distances(EX, clamped, D);
    A1 = 1 - D;
}

double Match::winnerOutput(const EfunnNetwork& network, const EfunnNodes& nodes) const {
    const auto [activation, winner] = maximum(A1);
    double output = 0;
    for (arma::uword k = 0; k < network.MF; ++k)
        output += network.w3(k) * (nodes.outputs().at(k, winner) * activation);
    return output;
}

double Match::localFunctionOutput(const EfunnNetwork& network, const EfunnNodes& nodes) const {
    const arma::uvec nearest = smallestFirst(D, std::min(network.Ine + 4, D.n_elem));
    const arma::mat design =
        arma::join_rows(arma::ones(nearest.n_elem), nodes.crispCentres().cols(nearest).t());
    const arma::mat weighted = (design.each_col() % A1(nearest)).t();
    const arma::vec function =
        invOrPinv(weighted * design) * weighted * (nodes.outputs().cols(nearest).t() * network.w3.t());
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
