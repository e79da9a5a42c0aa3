#include "optimise/classifier/run_data.h"

#include "ecos/classifiers/preparation.h"
#include "platform/numeric/refusal.h"
#include "shell/data/samples.h"

namespace brevak::optimise {
namespace {

Parts splitParts(const arma::mat& data, double ratio, Random& random) {
    auto [test, training] = split(data, ratio, random);
    if (test.is_empty() || training.is_empty()) {
        throw Refusal("This percentage leaves no samples for training or none for testing.");
    }
    return {std::move(training), std::move(test)};
}

bool hasSeveralClasses(const arma::mat& data) {
    return arma::range(targetsOf(data)) > 0;
}

}  // namespace

RunData::RunData(const arma::mat& data, const Splitting& splitting, Random& random)
    : data0_(data), splitting_(splitting) {
    ecos::requireColumns(data);
    if (!splitting.crossvalidate) fixed_ = splitParts(data, splitting.ratio, random);
}

RunData::RunData(const arma::mat& training, const arma::mat& test, const Splitting& splitting)
    : splitting_(splitting) {
    ecos::requireColumns(training);
    ecos::requireColumns(test);
    if (training.n_cols != test.n_cols) {
        throw Refusal("The training and the test dataset must have the same variables.");
    }
    data0_ = arma::join_cols(training, test);
    if (!splitting.crossvalidate) fixed_ = Parts{training, test};
}

double RunData::classes() const {
    return arma::range(targetsOf(fixed_ ? fixed_->training : data0_)) + 1;
}

bool RunData::isClassification() const {
    return !ecos::classcheck(data0_);
}

Parts RunData::parts(int attempts, Random& random) const {
    if (fixed_) return *fixed_;
    while (true) {
        Parts drawn = splitParts(data0_, splitting_.ratio, random);
        if (--attempts <= 0 || (hasSeveralClasses(drawn.training) && hasSeveralClasses(drawn.test)))
            return drawn;
    }
}

}  // namespace brevak::optimise
