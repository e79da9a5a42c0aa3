#include "optimise/classifier/tuning_problem.h"

#include "shell/data/samples.h"

namespace brevak::optimise {
namespace {

/// How often the evolution strategy tries for a split with several classes in each part.
constexpr int strategySplitAttempts = 30;

ecos::EcfParameters trainingParameters(const Candidate& candidate) {
    const auto [minfield, maxfield, mf, mofn] = candidate.params;
    return {.maxfield = maxfield,
            .minfield = minfield,
            .epochs = 2,
            .mofn = std::round(mofn),
            .mf = std::round(mf),
            .dispmode = 0};
}

}  // namespace

double meanClassAccuracy(const arma::vec& labels, const arma::vec& predicted) {
    const arma::vec classes = arma::unique(labels);
    double shares = 0;
    for (const double label : classes) {
        const auto correct = static_cast<double>(arma::accu(labels == label && predicted == label));
        shares += correct / static_cast<double>(arma::accu(labels == label));
    }
    return std::floor(shares / static_cast<double>(classes.n_elem) * 10000) / 100;
}

void TuningProblem::evaluate(Individual& individual, Random& random, Progress& progress) {
    const Candidate candidate = genome_.decode(individual.genes);
    individual.score = 0;
    for (std::size_t repeat = 0; repeat < data_.repeats(); ++repeat) {
        progress.pulse();
        const Trial trial = rga2_ObjFunc(candidate, random, progress);
        individual.score += trial.fitness;
        individual.model = trial.net;
    }
}

TuningProblem::Trial TuningProblem::rga2_ObjFunc(const Candidate& candidate, Random& random,
                                                 Progress& progress) {
    const std::size_t inputs = candidate.mask ? arma::accu(*candidate.mask == 1) : data_.inputs();
    if (inputs == 0 || (loaded_ && inputs != loaded_->Ine)) return {};

    auto [training, test] =
        data_.parts(genome_.coding() == Coding::Genes ? strategySplitAttempts : 1, random);
    if (candidate.mask) {
        training = ammend_data(training, *candidate.mask);
        test = ammend_data(test, *candidate.mask);
    }

    stage_ = Stage::Training;
    const ecos::EcfParameters parameters = trainingParameters(candidate);
    const auto net = std::make_shared<const ecos::EcfNetwork>(
        loaded_ ? ecos::ecf41(training, *loaded_, parameters, progress)
                : ecos::ecf41(training, parameters, progress));

    stage_ = Stage::Testing;
    const arma::vec classNumbers = targetsOf(ecos::ecfOutputs(inputsOf(test), *net, progress));
    hasTested_ = true;
    return {meanClassAccuracy(targetsOf(test), classNumbers + net->MinOutput - 1), net};
}

}  // namespace brevak::optimise
