#include <numeric>

#include "ecos/efunn/efunn.h"
#include "ecos/efunn/nodes.h"
#include "platform/numeric/cputime.h"
#include "platform/numeric/measures.h"
#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"
#include "shell/data/samples.h"

namespace brevak::ecos {
namespace {

/// The first MofN nodes by falling activation, those that reach their own threshold ahead of the others.
/// Equal activations fall as a selection sort leaves them, which is not in node order.
std::vector<arma::uword> chosenNodes(const EfunnNetwork& network, const arma::vec& activations) {
    const auto reaches = [&](arma::uword node) { return activations[node] >= network.sthr(node); };
    std::vector<arma::uword> order(network.rn);
    std::iota(order.begin(), order.end(), 0);
    const auto count = static_cast<std::ptrdiff_t>(std::min(network.MofN, network.rn));
    std::ptrdiff_t reachingToFind = std::min(count, std::ranges::count_if(order, reaches));

    auto sortedEnd = order.begin();
    for (; reachingToFind > 0 || sortedEnd - order.begin() < count; ++sortedEnd) {
        std::iter_swap(sortedEnd, std::ranges::max_element(sortedEnd, order.end(), {}, [&](arma::uword node) {
                           return activations[node];
                       }));
        if (reaches(*sortedEnd)) --reachingToFind;
    }
    std::stable_partition(order.begin(), sortedEnd, reaches);
    order.resize(count);
    return order;
}

double selfTuningOutput(const EfunnNetwork& network, const arma::vec& activations) {
    const std::vector<arma::uword> nodes = chosenNodes(network, activations);
    arma::rowvec degrees(network.MF, arma::fill::zeros);
    double total = 0;
    for (const arma::uword node : nodes) {
        degrees += activations[node] * network.w2.row(node);
        total += activations[node];
    }
    degrees = total == 0 ? arma::rowvec(network.w2.row(nodes.front())) : degrees / total;
    return defuzzified(network, degrees.transform(satlin), 0);
}

double scaledOutput(const EfunnNetwork& network, const EfunnNodes& nodes, const Match& match) {
    switch (network.Version) {
        case EfunnVersion::Basic: return match.winnerOutput(network, nodes);
        case EfunnVersion::SelfTuning: return selfTuningOutput(network, match.A1);
        case EfunnVersion::TakagiSugeno: return match.localFunctionOutput(network, nodes);
    }
    throw Refusal("The network's version is unknown.");
}

arma::vec outputsFor(const EfunnResult& prepared, const EfunnNetwork& network, Progress& progress) {
    const bool shown = network.DispMode != 0 && network.Version != EfunnVersion::TakagiSugeno;
    Steps steps(progress, static_cast<double>(prepared.Nd),
                shown ? std::optional<std::string_view>("EFuNN prediction is being made. Please wait...")
                      : std::nullopt);
    arma::vec outputs(prepared.Nd);
    const bool startsFromTarget = network.feedsBack() && prepared.Nd > 1;
    double previous = outputs[0] =
        startsFromTarget ? prepared.OriTeach[0] : network.Out(network.Out.n_elem - 1);

    const EfunnNodes nodes(network);
    Match match;
    for (arma::uword sample = startsFromTarget ? 1 : 0; sample < prepared.Nd; ++sample) {
        steps.advanceTo(static_cast<double>(sample + 1));
        match.fuzzify(network, prepared.Input, sample, previous);
        match.measure(nodes, false);
        previous = outputs[sample] = inTargetUnits(network, scaledOutput(network, nodes, match));
    }
    return outputs;
}

void report(const EfunnResult& result, const EfunnNetwork& network) {
    std::vector<std::string> lines{"RMSE:                      " + withDecimals(result.rmse.back(), 3)};
    if (network.NdeiDisp > 0)
        lines.push_back("NDEI:                      " + withDecimals(result.ndei.back(), 3));
    lines.push_back("Evaluating time (CPU-time):  " + withDecimals(result.Time0, 1));
    lines.emplace_back("EFuNN evaluating Ends ");
    printReport(network, "Evaluating Results on Testing Data", lines);
}

}  // namespace

EfunnResult efunns(const arma::mat& data, const EfunnNetwork& network, Progress& progress) {
    if (data.is_empty()) throw Refusal("The dataset is empty.");
    const double start = cputime();
    EfunnResult result{.Nd = data.n_rows,
                       .Nx = data.n_cols,
                       .Ine = data.n_cols - 1,
                       .NdeiDisp = network.NdeiDisp,
                       .rn = network.rn};
    result.OriInput = inputsOf(data);
    result.Input = scaledInputs(network, result.OriInput);
    result.Teach = result.OriTeach = targetsOf(data);
    for (double& target : result.Teach) target = scaledTarget(network, target);

    result.Oriy = result.Out = outputsFor(result, network, progress);
    result.abserr = result.Out - result.OriTeach;
    RunningErrors running = runningErrors(result.abserr, result.OriTeach, false);
    result.rmse = std::move(running.rmse);
    result.ndei = network.NdeiDisp > 0 ? std::move(running.ndei) : arma::vec(result.Nd, arma::fill::zeros);
    result.Abse = arma::abs(result.abserr);
    result.Rmse = rmse(result.abserr);
    result.Ndei = ndei(result.abserr, result.OriTeach);
    result.Time0 = cputime() - start;
    if (network.DispMode == 1) report(result, network);
    return result;
}

}  // namespace brevak::ecos
