#include <fmt/format.h>

#include "ecos/efunn/efunn.h"
#include "ecos/efunn/nodes.h"
#include "platform/numeric/cputime.h"
#include "platform/numeric/measures.h"
#include "platform/numeric/memberships.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/parameters.h"
#include "platform/text/numbers.h"
#include "shell/data/samples.h"

namespace brevak::ecos {
namespace {

void append(arma::rowvec& values, double value) {
    values.resize(values.n_elem + 1);
    values.back() = value;
}

/// Drops all nodes but `kept`.
void efunnf3_regular(EfunnNetwork& network, const arma::uvec& kept) {
    for (arma::mat* rows : {&network.w1, &network.w2, &network.cw1, &network.crn})
        *rows = rows->rows(kept).eval();
    const auto keep = [&](std::initializer_list<arma::rowvec*> lists) {
        for (arma::rowvec* values : lists) *values = values->cols(kept).eval();
    };
    keep({&network.taa1, &network.age});
    if (network.Version == EfunnVersion::SelfTuning)
        keep({&network.lrate, &network.exAccomBy, &network.sthr, &network.maxRadius});
    network.rn = kept.n_elem;
}

/// One pass of a network over its own Input and Teach.
class Pass {
public:
    Pass(EfunnNetwork& network, Progress& progress)
        : network_(network),
          progress_(progress),
          outputBefore_(network.Out.is_empty() ? 0 : network.Out.back()) {}

    void run() {
        std::optional<Waitbar> waitbar;
        if (network_.DispMode != 0)
            waitbar.emplace(progress_, "EFuNN model is being created. Please wait...");
        network_.Out.zeros(network_.Nd);
        for (arma::uword sample = network_.rn == 0 ? startNetwork() : 0; sample < network_.Nd; ++sample) {
            waitbar ? waitbar->update(sample + 1, network_.Nd) : progress_.pulse();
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

    /// Makes the first node, and gives the sample at which the main loop starts.
    arma::uword startNetwork() {
        outputBefore_ = network_.Out[0] = network_.OriTeach[0];
        fuzzify(0);
        createNode(0);
        network_.taa1[0] = 0;
        return takagiSugeno() ? std::max<arma::uword>(efunn_train31(), 1) : 1;
    }

    /// Learns until there are enough nodes for a local function, then answers those samples. Gives the last
    /// of them, which the main loop learns again.
    arma::uword efunn_train31() {
        arma::uword last = 0;
        while (network_.rn < network_.Ine + 4 && last + 1 < network_.Nd) {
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
        match_.measure(network_, true);
    }

    double output() const {
        return inTargetUnits(network_, takagiSugeno() ? match_.localFunctionOutput(network_)
                                                      : satlin(match_.winnerOutput(network_)));
    }

    void learn(arma::uword sample) {
        network_.taa1 += match_.A1.t();
        const auto [activation, winner] = maximum(match_.A1);
        const arma::rowvec A2 = network_.w2.row(winner) * activation;
        const arma::rowvec error = A2 - TE_;
        const arma::uword strongest = maximum(A2).index;
        const double threshold = selfTuning() ? network_.sthr(winner) : network_.Sthr;
        if (activation < threshold || strongest != maximum(TE_).index ||
            std::abs(error[strongest]) > network_.Errthr) {
            createNode(sample);
        } else {
            adapt(winner, error, activation);
        }
        network_.age += 1;
    }

    void createNode(arma::uword sample) {
        const arma::uword node = network_.rn++;
        network_.w1.insert_rows(node, match_.EX);
        network_.w2.insert_rows(node, TE_);
        network_.cw1.insert_rows(node, network_.Input.row(sample));
        network_.crn.insert_rows(node, arma::rowvec{1, static_cast<double>(sample + 1 + network_.TrainSap),
                                                    static_cast<double>(++network_.nrn)});
        append(network_.taa1, 1);
        append(network_.age, 0);
        if (node > 0 && !selfTuning()) return;
        append(network_.lrate, 1);
        append(network_.exAccomBy, 1);
        append(network_.sthr, network_.Sthr);
        append(network_.maxRadius, 1 - network_.Sthr);
    }

    void adapt(arma::uword node, const arma::rowvec& error, double activation) {
        double inputRate = network_.Lr1;
        double outputRate = network_.Lr2;
        if (selfTuning()) {
            inputRate = outputRate = network_.lrate(node) = 1 / ++network_.exAccomBy(node);
            network_.maxRadius(node) = std::min(network_.maxRadius(node), network_.MaxField);
            network_.sthr(node) = 1 - network_.maxRadius(node);
        }
        network_.w1.row(node) += inputRate * (match_.EX - network_.w1.row(node));
        updateCrispCentre(node);
        // The step goes along output minus target; stored networks and their figures depend on this sign.
        network_.w2.row(node) += outputRate * error * activation;
    }

    void updateCrispCentre(arma::uword node) {
        for (arma::uword i = 0; i < network_.Ine; ++i) {
            network_.cw1(node, i) = satlin(defuzzified(network_, network_.w1, node, i * network_.MF));
        }
    }

    /// Drops old nodes of low mean activation, the earliest first, while more than five remain.
    void prune() {
        constexpr arma::uword fewestNodes = 5;
        arma::uword active = network_.rn;
        for (arma::uword node = 0; node < network_.rn && active > fewestNodes; ++node) {
            const double age = network_.age[node];
            if (!(age > network_.NodeAge && network_.taa1[node] < network_.Pruning * age)) continue;
            network_.prn = arma::join_cols(network_.prn, network_.crn.row(node).tail(2));
            network_.crn(node, 0) = 0;
            --active;
        }
        if (active < network_.rn) efunnf3_regular(network_, arma::find(network_.crn.col(0)));
        for (arma::uword node = 0; node < network_.rn; ++node) updateCrispCentre(node);
    }

    EfunnNetwork& network_;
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
    if (data.n_rows == 0) throw std::invalid_argument("The dataset is empty.");
    if (data.n_cols != network.Ine + 1)
        throw std::invalid_argument("The data do not have the network's inputs.");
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
    if (data.n_cols < 2) throw std::invalid_argument("The dataset needs samples with inputs and a target.");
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
    if (!network.ExtRn.is_empty()) {
        efunnf3_regular(network, arma::conv_to<arma::uvec>::from(network.ExtRn - 1));
        network.ExtRn.reset();
    }
    for (arma::uword epoch = 0; epoch < network.Epochs; ++epoch) Pass(network, progress).run();
    measureTraining(network);
    if (network.DispMode == 1) reportTraining(network);
    return network;
}

}  // namespace brevak::ecos
