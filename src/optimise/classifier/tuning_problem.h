#pragma once

#include <memory>

#include "ecos/classifiers/ecf.h"
#include "optimise/classifier/run_data.h"
#include "optimise/classifier/tuning_genome.h"
#include "optimise/evolution/search.h"

namespace brevak::optimise {

using SharedNetwork = std::shared_ptr<const ecos::EcfNetwork>;

/// The share of each class's samples that is predicted correctly, averaged over the classes among `labels`:
/// in percent, cut to two decimals.
double meanClassAccuracy(const arma::vec& labels, const arma::vec& predicted);

/// The search for the ECF parameters, and the inputs, that classify held-out data best.
class TuningProblem {
public:
    enum class Stage { Training, Testing };

    /// Every candidate goes on training `loaded`, or trains a new network if that is null.
    TuningProblem(RunData data, const Tuned& tuned, Coding coding, SharedNetwork loaded = nullptr)
        : data_(std::move(data)), genome_(tuned, coding, data_.inputs()), loaded_(std::move(loaded)) {}

    const RunData& data() const { return data_; }
    const TuningGenome& genome() const { return genome_; }
    const SharedNetwork& loaded() const { return loaded_; }

    /// What the evaluation under way is doing, and whether any has tested a network yet.
    Stage stage() const { return stage_; }
    bool hasTested() const { return hasTested_; }

    /// The score is the sum over the data's repeats, and the model the SharedNetwork of the last one. A mask
    /// that keeps no input, or not those of the loaded network, scores 0 with a null network.
    void evaluate(Individual& individual, Random& random, Progress& progress);

private:
    struct Trial {
        double fitness = 0;
        SharedNetwork net;
    };

    Trial rga2_ObjFunc(const Candidate& candidate, Random& random, Progress& progress);

    RunData data_;
    TuningGenome genome_;
    SharedNetwork loaded_;
    Stage stage_ = Stage::Training;
    bool hasTested_ = false;
};

}  // namespace brevak::optimise
