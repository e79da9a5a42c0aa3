#include <fmt/format.h>

#include "ecos/efunn/efunn.h"
#include "ecos/efunn/nodes.h"
#include "platform/numeric/cputime.h"
#include "platform/numeric/measures.h"
#include "platform/numeric/memberships.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/parameters.h"
#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"
#include "shell/data/samples.h"

namespace brevak::ecos {
namespace {

std::vector<double> valuesOf(const arma::mat& values) {
    return {values.begin(), values.end()};
}

/// What training changes node by node, laid out to grow and to be walked quickly. The network's own fields
/// are brought up to date once training ends.
struct TrainingNodes {
    explicit TrainingNodes(const EfunnNetwork& network)
        : nodes(network),
          creation(valuesOf(network.crn.t())),
          taa1(valuesOf(network.taa1)),
          age(valuesOf(network.age)),
          lrate(valuesOf(network.lrate)),
          exAccomBy(valuesOf(network.exAccomBy)),
          sthr(valuesOf(network.sthr)),
          maxRadius(valuesOf(network.maxRadius)) {}

    void storeIn(EfunnNetwork& network) const {
        nodes.storeIn(network);
        network.crn = arma::mat(creation.data(), 3, nodes.count()).t();
        network.taa1 = arma::rowvec(taa1);
        network.age = arma::rowvec(age);
        network.lrate = arma::rowvec(lrate);
        network.exAccomBy = arma::rowvec(exAccomBy);
        network.sthr = arma::rowvec(sthr);
        network.maxRadius = arma::rowvec(maxRadius);
    }

    /// Drops all nodes but `kept`.
    void efunnf3_regular(const arma::uvec& kept, bool selfTuning) {
        nodes.keep(kept);
        std::vector<double> created;
        for (const arma::uword node : kept) {
            created.insert(created.end(), creation.begin() + static_cast<std::ptrdiff_t>(3 * node),
                           creation.begin() + static_cast<std::ptrdiff_t>(3 * node + 3));
        }
        creation = std::move(created);
        const auto keep = [&](std::initializer_list<std::vector<double>*> lists) {
            for (std::vector<double>* values : lists) {
                std::vector<double> remaining(kept.n_elem);
                for (arma::uword i = 0; i < kept.n_elem; ++i) remaining[i] = values->at(kept[i]);
                *values = std::move(remaining);
            }
        };
        keep({&taa1, &age});
        if (selfTuning) keep({&lrate, &exAccomBy, &sthr, &maxRadius});
    }

    EfunnNodes nodes;
    std::vector<double> creation;  ///< crn, three values per node
    std::vector<double> taa1, age, lrate, exAccomBy, sthr, maxRadius;
};

/// One pass of a network over its own Input and Teach.
class Pass {
public:
    Pass(EfunnNetwork& network, TrainingNodes& nodes, Progress& progress)
        : network_(network),
          nodes_(nodes),
          progress_(progress),
          outputBefore_(network.Out.is_empty() ? 0 : network.Out.back()) {}

    /// Moves `steps` through pass `epoch` of all.
    void run(Steps& steps, arma::uword epoch) {
        network_.Out.zeros(network_.Nd);
        for (arma::uword sample = count() == 0 ? startNetwork() : 0; sample < network_.Nd; ++sample) {
            steps.advanceTo(static_cast<double>(epoch * network_.Nd + sample + 1));
            present(sample);
            network_.Out[sample] = output();
            learn(sample);
            if (network_.Pruning > 0) prune();
        }
        network_.TrainSap += network_.Nd;
    }

private:
    bool selfTuning() const { return network_.Version == EfunnVersion::SelfTuning; }
    bool takagiSugeno() const { return network_.Version == EfunnVersion::TakagiSugeno; }
    arma::uword count() const { return nodes_.nodes.count(); }

    /// Makes the first node, and gives the sample at which the main loop starts.
    arma::uword startNetwork() {
        outputBefore_ = network_.Out[0] = network_.OriTeach[0];
        fuzzify(0);
        createNode(0);
        nodes_.taa1[0] = 0;
        return takagiSugeno() ? std::max<arma::uword>(efunn_train31(), 1) : 1;
    }

    /// Learns until there are enough nodes for a local function, then answers those samples. Gives the last
    /// of them, which the main loop learns again.
    arma::uword efunn_train31() {
        arma::uword last = 0;
        while (count() < network_.Ine + 4 && last + 1 < network_.Nd) {
            progress_.pulse();
            present(++last);
            learn(last);
        }
        for (arma::uword sample = 1; sample <= last; ++sample) {
            progress_.pulse();
            present(sample);
            network_.Out[sample] = output();
        }
        return last;
    }

    void fuzzify(arma::uword sample) {
        match_.fuzzify(network_, network_.Input, sample,
                       sample > 0 ? network_.Out[sample - 1] : outputBefore_);
        brevak::fuzzify(arma::rowvec{network_.Teach[sample]}, network_.MF, TE_);
    }

    void present(arma::uword sample) {
        fuzzify(sample);
        match_.measure(nodes_.nodes, true);
    }

    double output() const {
        return inTargetUnits(network_, takagiSugeno() ? match_.localFunctionOutput(network_, nodes_.nodes)
                                                      : satlin(match_.winnerOutput(network_, nodes_.nodes)));
    }

    void learn(arma::uword sample) {
        for (arma::uword node = 0; node < count(); ++node) nodes_.taa1[node] += match_.A1[node];
        const auto [activation, winner] = maximum(match_.A1);
        const arma::rowvec A2 = nodes_.nodes.outputs().col(winner).t() * activation;
        const arma::rowvec error = A2 - TE_;
        const arma::uword strongest = maximum(A2).index;
        const double threshold = selfTuning() ? nodes_.sthr.at(winner) : network_.Sthr;
        if (activation < threshold || strongest != maximum(TE_).index ||
            std::abs(error[strongest]) > network_.Errthr) {
            createNode(sample);
        } else {
            adapt(winner, error, activation);
        }
        for (double& age : nodes_.age) age += 1;
    }

    void createNode(arma::uword sample) {
        const bool first = count() == 0;
        nodes_.nodes.add(match_.EX, TE_, network_.Input.row(sample));
        nodes_.creation.insert(nodes_.creation.end(), {1, static_cast<double>(sample + 1 + network_.TrainSap),
                                                       static_cast<double>(++network_.nrn)});
        nodes_.taa1.push_back(1);
        nodes_.age.push_back(0);
        if (!first && !selfTuning()) return;
        nodes_.lrate.push_back(1);
        nodes_.exAccomBy.push_back(1);
        nodes_.sthr.push_back(network_.Sthr);
        nodes_.maxRadius.push_back(1 - network_.Sthr);
    }

    void adapt(arma::uword node, const arma::rowvec& error, double activation) {
        double inputRate = network_.Lr1;
        double outputRate = network_.Lr2;
        if (selfTuning()) {
            inputRate = outputRate = nodes_.lrate.at(node) = 1 / ++nodes_.exAccomBy.at(node);
            nodes_.maxRadius.at(node) = std::min(nodes_.maxRadius.at(node), network_.MaxField);
            nodes_.sthr.at(node) = 1 - nodes_.maxRadius.at(node);
        }
        for (arma::uword k = 0; k < nodes_.nodes.dimension(); ++k) {
            double& centre = nodes_.nodes.centre(node, k);
            centre += inputRate * (match_.EX[k] - centre);
        }
        updateCrispCentre(node);
        // The step goes along output minus target; stored networks and their figures depend on this sign.
        nodes_.nodes.outputs().col(node) += (outputRate * error * activation).t();
    }

    void updateCrispCentre(arma::uword node) {
        for (arma::uword i = 0; i < network_.Ine; ++i) {
            double value = 0;
            for (arma::uword k = 0; k < network_.MF; ++k)
                value += network_.w3(k) * nodes_.nodes.centre(node, i * network_.MF + k);
            nodes_.nodes.crispCentres().at(i, node) = satlin(value);
        }
    }

    /// Drops old nodes of low mean activation, the earliest first, while more than five remain.
    void prune() {
        constexpr arma::uword fewestNodes = 5;
        arma::uword active = count();
        for (arma::uword node = 0; node < count() && active > fewestNodes; ++node) {
            const double age = nodes_.age[node];
            if (!(age > network_.NodeAge && nodes_.taa1[node] < network_.Pruning * age)) continue;
            network_.prn = arma::join_cols(
                network_.prn, arma::rowvec{nodes_.creation[3 * node + 1], nodes_.creation[3 * node + 2]});
            nodes_.creation[3 * node] = 0;
            --active;
        }
        if (active < count()) {
            std::vector<arma::uword> kept;
            for (arma::uword node = 0; node < count(); ++node)
                if (nodes_.creation[3 * node] != 0) kept.push_back(node);
            nodes_.efunnf3_regular(arma::uvec(kept), selfTuning());
        }
        for (arma::uword node = 0; node < count(); ++node) updateCrispCentre(node);
    }

    EfunnNetwork& network_;
    TrainingNodes& nodes_;
    Progress& progress_;
    double outputBefore_;  ///< what a recurrent network feeds back into the first sample
    Match match_;
    arma::rowvec TE_;  ///< the target's memberships
};

void applyParameters(EfunnNetwork& network, const EfunnParameters& parameters) {
    setParameter(network.Sthr, parameters.sthr, 0.4, 0.99);
    setParameter(network.Errthr, parameters.errthr, 0.01, 0.6);
    setParameter(network.Lr1, parameters.lr1, 0, 0.6);
    setParameter(network.Lr2, parameters.lr2, 0, 0.6);
    setParameter(network.Pruning, parameters.pruning, -arma::datum::inf, 1);
    setParameter(network.NodeAge, parameters.nodeage, 10);
    setParameter(network.MaxField, parameters.maxfield, 0, 1);
    setParameter(network.MofN, parameters.mofn, 1, 12);
    setParameter(network.Epochs, parameters.epochs, 1, 500);
    setParameter(network.DispMode, parameters.dispmode, -arma::datum::inf, 1);
    setParameter(network.NdeiDisp, parameters.ndeidisp);
}

/// Widens the ranges to take in `data` with a margin, and scales the data.
void efunnf3_pre(EfunnNetwork& network, const arma::mat& data) {
    if (data.n_rows == 0) throw Refusal("The dataset is empty.");
    if (data.n_cols != network.Ine + 1) throw Refusal("The data do not have the network's inputs.");
    const arma::rowvec margins = (columnMaxima(data) - columnMinima(data)) * network.RangeExt;
    arma::rowvec lowest = columnMinima(data) - margins;
    arma::rowvec highest = columnMaxima(data) + margins;
    if (network.rn > 0) {
        lowest = arma::min(lowest, arma::join_rows(network.Mini, arma::rowvec{network.Mint}));
        highest = arma::max(highest, arma::join_rows(network.Maxi, arma::rowvec{network.Maxt}));
    }
    network.Mini = lowest.head(network.Ine);
    network.Maxi = highest.head(network.Ine);
    network.Mint = lowest.back();
    network.Maxt = highest.back();

    network.Nd = data.n_rows;
    network.Nx = data.n_cols;
    network.Input = scaledInputs(network, inputsOf(data));
    network.Teach = network.OriTeach = targetsOf(data);
    for (double& target : network.Teach) target = scaledTarget(network, target);
    network.Time0 = cputime() - network.TrainTime;
}

void measureTraining(EfunnNetwork& network) {
    network.abserr = network.Out - network.OriTeach;
    RunningErrors running = runningErrors(network.abserr, network.OriTeach, !(network.NdeiDisp > 0));
    network.rmse = std::move(running.rmse);
    network.ndei = std::move(running.ndei);
    network.Abse = arma::abs(network.abserr);
    network.Rmse = rmse(network.abserr);
    network.Ndei = ndei(network.abserr, network.OriTeach);
    network.Oriy = network.Out;
    constexpr double clockTick = 1e-6;
    network.TrainTime = std::max(cputime() - network.Time0, clockTick);
}

void reportTraining(const EfunnNetwork& network) {
    const auto line = [](std::string_view label, const auto& value) {
        return fmt::format("{:<27}{}", label, value);
    };
    std::vector<std::string> lines{line("Rule nodes:", network.rn),
                                   line("Created nodes:", network.nrn),
                                   line("Pruned nodes:", network.prn.n_rows),
                                   line("Aggregated nodes:", network.arn.n_rows),
                                   line("Epochs:", network.Epochs),
                                   line("Training time (CPU-time):", withDecimals(network.TrainTime, 1)),
                                   line("RMSE:", withDecimals(network.rmse.back(), 3))};
    if (network.NdeiDisp > 0) lines.push_back(line("NDEI:", withDecimals(network.ndei.back(), 3)));
    printReport(network, "Training Results", lines);
}

}  // namespace

EfunnNetwork efunn(const arma::mat& data, const EfunnParameters& parameters, Progress& progress) {
    if (data.n_cols < 2) throw Refusal("The dataset needs samples with inputs and a target.");
    EfunnNetwork network{.Ine = data.n_cols - 1};
    setParameter(network.MF, parameters.mf, 2, 11);
    setParameter(network.Recurrent, parameters.recurrent, -arma::datum::inf, 1);
    setParameter(network.Version, parameters.version, 1, 3);
    network.w3 = arma::regspace<arma::rowvec>(0, static_cast<double>(network.MF - 1)) /
                 static_cast<double>(network.MF - 1);
    return efunn(data, std::move(network), parameters, progress);
}

EfunnNetwork efunn(const arma::mat& data, EfunnNetwork network, const EfunnParameters& parameters,
                   Progress& progress) {
    applyParameters(network, parameters);
    efunnf3_pre(network, data);
    TrainingNodes nodes(network);
    if (!network.ExtRn.is_empty()) {
        nodes.efunnf3_regular(arma::conv_to<arma::uvec>::from(network.ExtRn - 1),
                              network.Version == EfunnVersion::SelfTuning);
        network.ExtRn.reset();
    }
    Steps steps(progress, static_cast<double>(network.Epochs * network.Nd),
                network.DispMode != 0
                    ? std::optional<std::string_view>("EFuNN model is being created. Please wait...")
                    : std::nullopt);
    for (arma::uword epoch = 0; epoch < network.Epochs; ++epoch)
        Pass(network, nodes, progress).run(steps, epoch);
    nodes.storeIn(network);
    measureTraining(network);
    if (network.DispMode == 1) reportTraining(network);
    return network;
}

}  // namespace brevak::ecos
