#include "ecos/classifiers/ecf.h"

#include <fmt/format.h>

#include "ecos/classifiers/ecf_nodes.h"
#include "ecos/classifiers/node_sets.h"
#include "ecos/classifiers/preparation.h"
#include "platform/files/record.h"
#include "platform/numeric/cputime.h"
#include "platform/numeric/memberships.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/parameters.h"
#include "platform/numeric/refusal.h"
#include "shell/data/class_coding.h"
#include "shell/data/samples.h"

namespace brevak::ecos {
namespace {

arma::mat ecf41_ffy(const arma::mat& scaled, arma::uword mf) {
    if (mf < 2) return scaled;
    arma::mat degrees;
    fuzzify(scaled, mf, degrees);
    return degrees;
}

/// A column per sample, each fuzzified on its own. That differs from the whole only outside [0, 1].
arma::mat fuzzifiedOneByOne(const arma::mat& scaled, arma::uword mf) {
    if (!arma::any(arma::vectorise(scaled < 0 || scaled > 1))) return ecf41_ffy(scaled, mf).t();
    arma::mat samples(scaled.n_cols * mf, scaled.n_rows);
    for (arma::uword row = 0; row < scaled.n_rows; ++row)
        samples.col(row) = ecf41_ffy(scaled.row(row), mf).t();
    return samples;
}

/// The parameters that continued training may change too.
void applyParameters(EcfNetwork& network, const EcfParameters& parameters) {
    if (parameters.wvs && parameters.wvs->n_elem != network.Ine)
        throw Refusal("Each input needs one weight.");
    network.Wvs = parameters.wvs.value_or(network.Wvs);
    setParameter(network.MaxField, parameters.maxfield, 0.02, 1);
    setParameter(network.MinField, parameters.minfield, 0);
    if (parameters.minfield && network.MinField > network.MaxField)
        network.MinField = network.MaxField - 0.02;
    setParameter(network.Epochs, parameters.epochs, 1, 20);
    setParameter(network.MofN, parameters.mofn, 1);
    setParameter(network.DispMode, parameters.dispmode, -arma::datum::inf, 1);
}

EcfNetwork ecf41_pre(const arma::mat& data, const EcfParameters& parameters) {
    requireColumns(data);
    if (parameters.mf && !(*parameters.mf >= 1 && isint(*parameters.mf))) {
        throw Refusal("The number of membership functions must be a whole number, 1 or more.");
    }
    EcfNetwork network{.Time0 = cputime(), .Ine = data.n_cols - 1, .NumC = classCount(targetsOf(data))};
    network.Wvs.ones(network.Ine);
    applyParameters(network, parameters);
    setParameter(network.MF, parameters.mf, 1, 11);
    setParameter(network.DistType, parameters.disttype, 1, 3);
    setParameter(network.RangeExt, parameters.rangeext, 0, 0.4);

    constexpr double spanOfAConstant = 0.005;
    const arma::rowvec lowest = columnMinima(data).head(network.Ine);
    const arma::rowvec highest = columnMaxima(data).head(network.Ine);
    const arma::rowvec margins =
        arma::rowvec(highest - lowest).replace(0, spanOfAConstant) * network.RangeExt;
    network.Maxi = highest + margins;
    network.Mini = lowest - margins;
    network.MinOutput = targetsOf(data).min();
    network.w.resize(network.NumC);
    network.NumEles = network.Ine * network.MF;
    network.SqrtNumEles = std::sqrt(static_cast<double>(network.NumEles));
    return network;
}

void takeData(EcfNetwork& network, const arma::mat& data) {
    requireColumns(data, network.Ine);
    network.Nd = data.n_rows;
    network.Nx = data.n_cols;
    network.Input = scaledInputs(inputsOf(data), network.Mini, network.Maxi, network.Wvs);
    network.Teach = classNumbers(data, network.MinOutput);
}

std::vector<EcfDecision> decideAll(EcfNodes& nodes, const arma::mat& samples, arma::mat& out,
                                   const auto& step) {
    std::vector<EcfDecision> decisions(samples.n_cols);
    for (arma::uword sample = 0; sample < samples.n_cols; ++sample) {
        step(sample);
        decisions[sample] = nodes.decide(columnOf(samples, sample), out, sample);
    }
    return decisions;
}

/// Appends each sample, and its number, to the list of the node that took it.
void accommodate(EcfNetwork& network, const arma::mat& samples, const std::vector<EcfDecision>& decisions) {
    std::vector<std::vector<arma::uword>> arrivals(network.NumC);
    for (arma::uword own = 0; own < network.NumC; ++own) {
        network.w[own].exc.resize(network.w[own].rn);
        arrivals[own].resize(network.w[own].rn);
    }
    for (const EcfDecision& decision : decisions) ++arrivals[decision.winner][decision.node];
    for (arma::uword own = 0; own < network.NumC; ++own) {
        MatrixList& lists = network.w[own].exc;
        for (arma::uword node = 0; node < network.w[own].rn; ++node) {
            if (arrivals[own][node] == 0) continue;
            arma::mat list = lists.copy(node);
            list.resize(list.n_rows + arrivals[own][node], network.NumEles + 1);
            lists.replace(node, list);
        }
    }
    for (arma::uword sample = 0; sample < decisions.size(); ++sample) {
        const auto [own, node, kind] = decisions[sample];
        arma::mat list = network.w[own].exc.item(node);
        const arma::uword row = list.n_rows - arrivals[own][node]--;
        list.row(row).head(network.NumEles) = samples.col(sample).t();
        list(row, network.NumEles) = static_cast<double>(sample + 1);
    }
}

/// Classifies the network's data, given as fuzzified columns.
void ecf41_eva1(EcfNetwork& network, EcfNodes& nodes, const arma::mat& samples, const auto& step) {
    network.Out.set_size(network.Nd, network.NumC + 1);
    const std::vector<EcfDecision> decisions = decideAll(nodes, samples, network.Out, step);
    accommodate(network, samples, decisions);

    network.Error = errorRows(network.Teach, network.predictedClasses());
    network.NumErr = network.Error.n_rows;
    if (network.NumErr > 0) network.Error.resize(network.NumErr, 4);
    for (arma::uword row = 0; row < network.NumErr; ++row) {
        network.Error(row, 3) = decisions[static_cast<std::size_t>(network.Error(row, 0)) - 1].kind;
    }
    network.CorrectRate = percentCorrect(network.Nd, network.NumErr);
}

/// Brings the fields that follow from a class's nodes and lists up to date. Lists only grow, so one whose
/// length is unchanged keeps its barycentre.
void ecf_classconvert(EcfNodeSet& set) {
    arma::rowvec lengths = *set.exAccomBy;
    const arma::uword known = lengths.n_elem;
    arma::mat barycentres = *set.barycenter;
    barycentres.resize(arma::size(*set.w));
    lengths.resize(set.rn);
    for (arma::uword node = 0; node < set.rn; ++node) {
        const arma::mat list = set.exc[node];
        const auto length = static_cast<double>(list.n_rows);
        if (node < known && lengths[node] == length) continue;
        lengths[node] = length;
        barycentres.row(node) = set.barycentreOf(list);
    }
    set.barycenter = barycentres;
    set.exAccomBy = lengths;
    set.w2 = arma::join_rows(arma::ones(set.rn), arma::zeros(set.rn));
    if (set.w1->n_rows != set.rn) set.w1 = set.w;
}

void ecf41_train1(EcfNetwork& network, const arma::mat& samples, Progress& progress) {
    // Each pass and the closing evaluation count alike.
    const double passes = std::floor(std::max(network.Epochs, 0.0)) + 1;
    Steps steps(progress, passes * static_cast<double>(network.Nd),
                "ECF model is being created. Please wait...");
    EcfNodes nodes(network);
    for (int epoch = 1; epoch <= network.Epochs; ++epoch) {
        for (arma::uword sample = 0; sample < network.Nd; ++sample) {
            nodes.learn(columnOf(samples, sample), static_cast<arma::uword>(network.Teach[sample]) - 1);
            steps.advance();
        }
    }
    nodes.storeIn(network);
    network.TrainSap += network.Nd;

    ecf41_eva1(network, nodes, samples, [&](arma::uword /*sample*/) { steps.advance(); });
    for (EcfNodeSet& set : network.w) ecf_classconvert(set);
    network.OriTeach = network.Teach;
    network.TrainTime = cputime() - network.Time0;
}

}  // namespace

void EcfNetwork::check() const {
    stored::checkSizes(*this);
    requireFit(MF > 0 && MF <= 11 && Ine > 0 && NumEles == Ine * MF && Epochs <= 20,
               "the fields MF, Ine, NumEles and Epochs do not agree");
    requireFit(isint(MinOutput), "the field MinOutput is not a whole number");
    // Every distance is divided by it.
    requireFit(SqrtNumEles == std::sqrt(static_cast<double>(NumEles)),
               "the field SqrtNumEles is not the root of NumEles");
    arma::uword nodes = 0;
    for (std::size_t k = 0; k < w.size(); ++k) {
        const EcfNodeSet& set = w[k];
        const NodeSetParts parts(k + 1, set.rn);
        const arma::mat& centres = *set.w;
        parts.perNode("w", centres.n_rows, "row");
        if (arma::size(centres) != arma::size(0, 0))
            parts.width(parts.name("w"), centres, NumEles, "NumEles");
        parts.perNode("order", set.order->n_elem, "column");
        parts.perNode("r", set.r->n_elem, "row");
        parts.perNode("maxr", set.maxr->n_elem, "row");
        parts.perNode("exc", set.exc.size(), "column");
        // A list holds a row per sample: the sample fuzzified, then its number.
        for (std::size_t node = 0; node < set.exc.size(); ++node) {
            if (set.exc[node].n_rows != 0)
                parts.width(parts.name("exc", node + 1), set.exc[node], NumEles + 1, "NumEles + 1");
        }
        // What the end of a training derives from the nodes is empty or one row per node.
        parts.shapedAs("barycenter", *set.barycenter, "w", centres);
        parts.shapedAs("w1", *set.w1, "w", centres);
        parts.rowsOf("w2", *set.w2, 2);
        parts.perNode("exAccomBy", set.exAccomBy->n_elem, "column", true);
        nodes += set.rn;
    }
    requireFit(rn > 0 && rn == nodes, "the field rn is not the number of rule nodes");
    requireFit(!Out.is_empty() && Input.n_rows == Out.n_rows && Teach.n_elem == Out.n_rows,
               "the fields Input, Teach and Out do not have a row for each sample");
    // A training or a recall leaves a row of Out for each sample, with the class scores; incremental learning
    // one for each sample but the first, with only the class, and Error without the case.
    if (Out.n_rows != Nd && Out.n_rows + 1 != Nd) {
        throw Misfit(
            fmt::format("the field Out has {} rows, where a training of Nd = {} samples leaves {} and "
                        "incremental learning {}",
                        Out.n_rows, Nd, Nd, Nd == 0 ? 0 : Nd - 1));
    }
    const bool training = Out.n_rows == Nd;
    const arma::uword outColumns = training ? NumC + 1 : 1;
    const arma::uword errorColumns = training ? 4 : 3;
    if (Out.n_cols != outColumns || !(Error.is_empty() || Error.n_cols == errorColumns)) {
        throw Misfit(
            fmt::format("the fields Out and Error are not those of {} of Nd = {} samples: Out should "
                        "have {} column{} and Error {}, or none",
                        training ? "a training" : "incremental learning", Nd, outColumns,
                        outColumns == 1 ? "" : "s", errorColumns));
    }
}

EcfNetwork ecf41(const arma::mat& data, const EcfParameters& parameters, Progress& progress) {
    EcfNetwork network = ecf41_pre(data, parameters);
    takeData(network, data);
    network.EX = ecf41_ffy(network.Input, network.MF);
    ecf41_train1(network, fuzzifiedOneByOne(network.Input, network.MF), progress);
    return network;
}

EcfNetwork ecf41(const arma::mat& data, EcfNetwork network, const EcfParameters& parameters,
                 Progress& progress) {
    network.Time0 = cputime();
    takeData(network, data);
    if (classcheck(data) || network.Teach.min() < 1 ||
        network.Teach.max() > static_cast<double>(network.NumC)) {
        throw Refusal("The data hold a class that the network does not have.");
    }
    applyParameters(network, parameters);
    ecf41_train1(network, fuzzifiedOneByOne(network.Input, network.MF), progress);
    return network;
}

EcfNetwork ecf41s(const arma::mat& data, EcfNetwork network, Progress& progress) {
    takeData(network, data);
    network.Module = "Testing";
    network.EX = ecf41_ffy(network.Input, network.MF);
    EcfNodes nodes(network);
    ecf41_eva1(network, nodes, network.EX.t(), [&progress](arma::uword /*sample*/) { progress.pulse(); });
    return network;
}

arma::mat ecfOutputs(const arma::mat& inputs, const EcfNetwork& network, Progress& progress) {
    EcfNodes nodes(network);
    arma::mat out(inputs.n_rows, network.NumC + 1);
    decideAll(nodes, ecf41_ffy(scaledInputs(inputs, network.Mini, network.Maxi, network.Wvs), network.MF).t(),
              out, [&progress](arma::uword /*sample*/) { progress.pulse(); });
    return out;
}

ClassSummary summaryn(const EcfNetwork& result, const arma::mat& data, arma::uword classes) {
    const auto countsOf = [&classes](const arma::vec& numbers) -> arma::rowvec {
        return arma::sum(onetom(numbers(arma::find(numbers >= 1)), classes), 0);
    };
    ClassSummary summary{.event = countsOf(classNumbers(data, result.MinOutput))};
    classes = summary.event.n_elem;
    summary.wrong = countsOf(result.Error.is_empty() ? arma::vec() : result.Error.col(1));
    summary.correct = summary.event - summary.wrong;
    return summary;
}

}  // namespace brevak::ecos
