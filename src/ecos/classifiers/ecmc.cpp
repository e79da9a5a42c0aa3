#include "ecos/classifiers/ecmc.h"

#include <array>
#include <fmt/format.h>

#include "ecos/classifiers/distances.h"
#include "ecos/classifiers/ecmc_building.h"
#include "ecos/classifiers/node_sets.h"
#include "ecos/classifiers/preparation.h"
#include "platform/files/record.h"
#include "platform/numeric/cputime.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/parameters.h"
#include "platform/numeric/point_blocks.h"
#include "platform/numeric/vector_widths.h"
#include "shell/data/class_coding.h"
#include "shell/data/samples.h"

namespace brevak::ecos {
namespace {

enum class Metric { Manhattan, Euclidean };

/// The distance of `sample` to each of the first `count` points of `blocks`, the sum of |point - sample| or
/// the root of the sum of (point - sample)², each sum in the order of the coordinates: the bits of one point
/// measured alone, whatever the processor. A sample meets every point of a block at once, which keeps the
/// processor busy wherever the code lies in memory. Each of the functions below compiles its own copy.
template <Metric metric>
[[gnu::always_inline]] inline void measureBlocks(const double* blocks, std::span<const double> sample,
                                                 std::size_t count, double* distances) {
    constexpr std::size_t width = PointBlocks::width;
    for (std::size_t first = 0; first < count; first += width) {
        std::array<double, width> sums{};
        for (const double value : sample) {
#pragma GCC unroll 16
            for (std::size_t i = 0; i < width; ++i) {
                const double difference = blocks[i] - value;
                sums[i] += metric == Metric::Manhattan ? std::abs(difference) : difference * difference;
            }
            blocks += width;
        }
        for (std::size_t i = 0; i < std::min(width, count - first); ++i)
            distances[first + i] = metric == Metric::Manhattan ? sums[i] : std::sqrt(sums[i]);
    }
}

FOR_VECTOR_WIDTHS("avx2", "default")
void manhattanDistances(const double* blocks, std::span<const double> sample, std::size_t count,
                        double* distances) {
    measureBlocks<Metric::Manhattan>(blocks, sample, count, distances);
}

FOR_VECTOR_WIDTHS("avx2", "default")
void euclideanDistances(const double* blocks, std::span<const double> sample, std::size_t count,
                        double* distances) {
    measureBlocks<Metric::Euclidean>(blocks, sample, count, distances);
}

/// Measures one sample after another against the nodes, and chooses its class.
class Judge {
public:
    explicit Judge(const EcmcNetwork& network)
        : network_(network), values_(network.NumC), scores_(network.NumC) {
        for (const EcmcNodeSet& set : network.w) {
            PointBlocks& centres = centres_.emplace_back(network.Ine);
            for (arma::uword node = 0; node < set.rn; ++node) centres.add(set.w.row(node));
        }
    }

    /// By Euclidean distance; outside all nodes, by each class's MofN nearest centres.
    arma::uword recall(std::span<const double> sample) {
        const bool outside = measure(sample, Metric::Euclidean) == 0;
        return choose(
            [&](arma::uword own) { return outside ? meanOfNearest(values_[own]) : nearestInside(own); });
    }

    /// By Manhattan distance; outside all nodes, by the distance beyond the boundaries. Gives the class and
    /// the node that takes the sample: the nearest one if the class is the only one to contain it, else the
    /// next.
    std::pair<arma::uword, arma::uword> evaluate(std::span<const double> sample) {
        const arma::uword containing = measure(sample, Metric::Manhattan);
        const arma::uword winner = choose([&](arma::uword own) {
            return containing == 0 ? minimum(values_[own] -= network_.w[own].r).value : nearestInside(own);
        });
        arma::vec& values = values_[winner];
        if (containing != 1) values[minimum(values).index] = network_.MaxField;
        return {winner, minimum(values).index};
    }

private:
    /// Fills the distances, and counts the classes that contain the sample.
    arma::uword measure(std::span<const double> sample, Metric metric) {
        arma::uword containing = 0;
        for (arma::uword own = 0; own < network_.NumC; ++own) {
            const EcmcNodeSet& set = network_.w[own];
            arma::vec& values = values_[own];
            values.set_size(set.rn);
            (metric == Metric::Manhattan ? manhattanDistances : euclideanDistances)(
                centres_[own].data(), sample, set.rn, values.memptr());
            if (arma::any(values < set.r)) ++containing;
        }
        return containing;
    }

    arma::uword choose(auto scoreOf) {
        for (arma::uword own = 0; own < network_.NumC; ++own)
            scores_[own] = network_.w[own].rn > 0 ? scoreOf(own) : arma::datum::nan;
        return minimum(scores_).index;
    }

    /// Leaves only the containing nodes' distances, the rest NaN.
    double nearestInside(arma::uword own) {
        for (arma::uword node = 0; node < values_[own].n_elem; ++node) {
            if (!(values_[own][node] < network_.w[own].r(node))) values_[own][node] = arma::datum::nan;
        }
        return minimum(values_[own]).value;
    }

    /// A distance that has been picked counts as MaxField from then on.
    double meanOfNearest(arma::vec& distances) const {
        const double picks = std::min(network_.MofN, static_cast<double>(distances.n_elem));
        double sum = 0;
        for (int pick = 1; pick <= picks; ++pick)
            sum += std::exchange(distances[minimum(distances).index], network_.MaxField);
        return sum / picks;
    }

    const EcmcNetwork& network_;
    std::vector<PointBlocks> centres_;  ///< per class
    std::vector<arma::vec> values_;     ///< per class and node
    arma::vec scores_;
};

arma::mat networkInputs(const arma::mat& data, const EcmcNetwork& network) {
    return network.Maxi && network.Mini && network.Norm
               ? scaledInputs(inputsOf(data), *network.Mini, *network.Maxi, network.Wvs)
               : inputsOf(data);
}

EcmcNetwork ecmc2_pre(const arma::mat& data, const EcmcParameters& parameters) {
    requireColumns(data);
    EcmcNetwork network{.Norm = parameters.norm.value_or(1) >= 0.5,
                        .Time0 = cputime(),
                        .Nd = data.n_rows,
                        .Nx = data.n_cols,
                        .Ine = data.n_cols - 1,
                        .NumC = classCount(targetsOf(data)),
                        .MinOutput = targetsOf(data).min()};
    network.Wvs = parameters.wvs.value_or(arma::rowvec(network.Ine, arma::fill::ones));
    setParameter(network.MaxField, parameters.maxfield, 0.05);
    setParameter(network.MinField, parameters.minfield, 0, 0.02);
    setParameter(network.MofN, parameters.mofn, 1);
    setParameter(network.WThr, parameters.wthr, 0, 1);
    setParameter(network.DispMode, parameters.dispmode, -arma::datum::inf, 1);
    setParameter(network.RangeExt, parameters.rangeext, 0, 0.4);
    if (network.Norm) {
        const arma::rowvec lowest = columnMinima(data).head(network.Ine);
        const arma::rowvec highest = columnMaxima(data).head(network.Ine);
        network.Maxi = highest + (highest - lowest) * network.RangeExt;
        network.Mini = lowest - (highest - lowest) * network.RangeExt;
    }
    network.Input = networkInputs(data, network);
    network.OriTeach = network.Teach = classNumbers(data, network.MinOutput);
    return network;
}

/// Makes every training sample a member of one node, and gives the errors of this evaluation.
arma::mat ecmc2_eva1(EcmcNetwork& network, const auto& step) {
    std::vector<std::vector<std::vector<arma::uword>>> members;
    members.reserve(network.w.size());
    for (const EcmcNodeSet& set : network.w) members.emplace_back(set.rn);
    const arma::mat samples = network.Input.t();
    arma::vec predicted(network.Nd);
    Judge judge(network);
    for (arma::uword sample = 0; sample < network.Nd; ++sample) {
        step(sample);
        const auto [own, node] = judge.evaluate(columnOf(samples, sample));
        members[own][node].push_back(sample);
        predicted[sample] = static_cast<double>(own + 1);
    }

    for (arma::uword own = 0; own < network.NumC; ++own) {
        EcmcNodeSet& set = network.w[own];
        set.barycenter.set_size(arma::size(set.w));
        for (arma::uword node = 0; node < set.rn; ++node) {
            const std::vector<arma::uword>& rows = members[own][node];
            set.exc.push_back(rows.empty() ? arma::mat() : network.Input.rows(arma::uvec(rows)));
            set.barycenter.row(node) = set.barycentreOf(set.exc.back());
        }
    }
    return errorRows(network.Teach, predicted);
}

void reportErrors(std::string_view data, arma::uword samples, const arma::mat& errors) {
    const double correct = percentCorrect(samples, errors.n_rows);
    fmt::print(" \n    Simulating Results on {} Data\n", data);
    fmt::print("    Correct:    {:3}   {:6.1f}%\n", samples - errors.n_rows, correct);
    fmt::print("    InCorrect:  {:3}   {:6.1f}%\n", errors.n_rows, 100 - correct);
    if (errors.is_empty()) return;
    fmt::print("     No.      Desired      Actual\n");
    for (arma::uword row = 0; row < errors.n_rows; ++row)
        fmt::print("{:7}  {:9}  {:10}\n", errors(row, 0), errors(row, 1), errors(row, 2));
    fmt::print(" \n");
}

void ecmc2_output(const EcmcNetwork& network, const arma::mat& errors) {
    fmt::print(" \n    Training Results\n    Training time (CPU-time): {:8.1f}\n    Number of Nodes: {:6}\n",
               network.TrainTime, network.rn);
    for (arma::uword own = 0; own < network.NumC; ++own) {
        const EcmcNodeSet& set = network.w[own];
        fmt::print("    Nodes in Class {:2}:{:5}    ", own + 1, set.rn);
        if (set.rn == 1) fmt::print("Field:{:6.2f}", set.r[0]);
        if (set.rn > 1) fmt::print("MaxField:{:6.2f}    MinField:{:6.2f}", set.r.max(), set.r.min());
        fmt::print("\n");
    }
    reportErrors("Training", network.Nd, errors);
    fmt::print("    ECMC2 Classifying Completed\n \n");
}

arma::vec classesIn(const arma::mat& oneOfK) {
    return arma::conv_to<arma::vec>::from(rowMaximumIndices(oneOfK)) + 1;
}

/// Recalls, calling `step` before each sample.
EcmcResult recallStepping(const arma::mat& data, const EcmcNetwork& network, const auto& step) {
    requireColumns(data, network.Ine);
    EcmcResult result{.DispMode = network.DispMode,
                      .Nd = data.n_rows,
                      .Nx = data.n_cols,
                      .NumC = network.NumC,
                      .Ine = network.Ine,
                      .Input = networkInputs(data, network),
                      .Teach = classNumbers(data, network.MinOutput),
                      .Out = arma::zeros(data.n_rows, network.NumC)};
    const arma::mat samples = result.Input.t();
    Judge judge(network);
    for (arma::uword sample = 0; sample < result.Nd; ++sample) {
        step(sample);
        result.Out(sample, judge.recall(columnOf(samples, sample))) = 1;
    }
    result.OriTeach = result.Teach;
    result.Error = errorRows(result.Teach, result.predictedClasses());
    result.NumErr = result.Error.n_rows;
    result.CorrectRate = percentCorrect(result.Nd, result.NumErr);

    if (network.DispMode == 1) {
        fmt::print(" \n    ECMC2 Simulation\n");
        reportErrors("Testing", result.Nd, result.Error);
        fmt::print("    ECMC2 Simulation Completed \n \n");
    }
    return result;
}

}  // namespace

void EcmcNetwork::check() const {
    stored::checkSizes(*this);
    for (std::size_t k = 0; k < w.size(); ++k) {
        const EcmcNodeSet& set = w[k];
        const NodeSetParts parts(k + 1, set.rn);
        parts.perNode("w", set.w.n_rows, "row");
        if (set.rn != 0) parts.width(parts.name("w"), set.w, Ine, "Ine");
        parts.perNode("r", set.r.n_elem, "row");
        parts.perNode("order", set.order.n_elem, "column");
        parts.perNode("exc", set.exc.size(), "column");
        // What the end of a training derives from the nodes is empty or one row per node.
        parts.shapedAs("bc", set.bc, "w", set.w);
        parts.shapedAs("barycenter", set.barycenter, "w", set.w);
    }
    const std::pair<const char*, arma::uword> counts[] = {
        {"Ine", Ine}, {"rn", rn}, {"NumC", NumC}, {"Nd", Nd}};
    for (const auto& [field, count] : counts) {
        if (count == 0)
            throw Misfit(fmt::format(
                "the field {} is 0, where a network needs inputs, classes, samples and nodes", field));
    }
    requireFit(MofN >= 1, "the field MofN should be 1 or more");
    if (Norm && !(Maxi && Mini && Maxi->n_elem == Ine && Mini->n_elem == Ine)) {
        throw Misfit(fmt::format("the fields Maxi and Mini should each hold the range of Ine = {} inputs, as "
                                 "Norm is set",
                                 Ine));
    }
    if (Norm && Wvs.n_elem < Ine) {
        throw Misfit(
            fmt::format("the field Wvs has {} weights, and should have one for each of Ine = {} inputs",
                        Wvs.n_elem, Ine));
    }
}

arma::vec EcmcNetwork::predictedClasses() const {
    return classesIn(Out);
}

arma::vec EcmcResult::predictedClasses() const {
    return classesIn(Out);
}

EcmcNetwork ecmc2(const arma::mat& data, const EcmcParameters& parameters, Progress& progress) {
    EcmcNetwork network = ecmc2_pre(data, parameters);
    if (network.DispMode == 1) fmt::print(" \n  ECM for Off-line Classification Ver.2\n");
    // Building the nodes, placing the samples in them and recalling count alike.
    Steps steps(progress, 3 * static_cast<double>(network.Nd), "ECMC model is being created. Please wait...");
    ecmc2_train1(network, steps);
    network.TrainTime = cputime() - network.Time0;
    const arma::mat errors = ecmc2_eva1(network, [&](arma::uword /*sample*/) { steps.advance(); });
    if (network.DispMode == 1) ecmc2_output(network, errors);

    EcmcResult recalled = recallStepping(data, network, [&](arma::uword /*sample*/) { steps.advance(); });
    network.Error = std::move(recalled.Error);
    network.Out = std::move(recalled.Out);
    network.NumErr = recalled.NumErr;
    network.CorrectRate = recalled.CorrectRate;
    return network;
}

EcmcResult ecmc2s(const arma::mat& data, const EcmcNetwork& network, Progress& progress) {
    return recallStepping(data, network, [&progress](arma::uword /*sample*/) { progress.pulse(); });
}

}  // namespace brevak::ecos
