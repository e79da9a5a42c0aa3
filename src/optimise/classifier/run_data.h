#pragma once

#include <armadillo>
#include <optional>

#include "platform/numeric/random.h"

namespace brevak::optimise {

/// How data are split to score a candidate.
struct Splitting {
    double ratio = 30;           ///< percent of the samples for testing
    bool crossvalidate = false;  ///< every candidate gets splits of its own, not one for the whole search
    std::size_t crosstimes = 1;  ///< how many

    std::size_t repeats() const { return crossvalidate ? crosstimes : 1; }
};

/// Matrices with the class label in their last column.
struct Parts {
    arma::mat training;
    arma::mat test;
};

/// The data of one search.
class RunData {
public:
    /// One dataset. Without cross-validation it is split here, once.
    RunData(const arma::mat& data, const Splitting& splitting, Random& random);
    /// A training and a test dataset, which cross-validation joins. Throws when their columns differ.
    RunData(const arma::mat& training, const arma::mat& test, const Splitting& splitting);

    std::size_t inputs() const { return data0_.n_cols - 1; }
    std::size_t repeats() const { return splitting_.repeats(); }
    /// The span of the labels that can be trained on.
    double classes() const;
    bool isClassification() const;

    /// The parts for one training and test. A fresh split is drawn up to `attempts` times, until both parts
    /// hold more than one class.
    Parts parts(int attempts, Random& random) const;

private:
    arma::mat data0_;  ///< all samples
    Splitting splitting_;
    std::optional<Parts> fixed_;
};

}  // namespace brevak::optimise
