#pragma once

#include <armadillo>
#include <string>

#include "platform/numeric/progress.h"

// Nearest-neighbour learners. The training matrix is the model; both matrices end with a target column, and
// must have the same columns. Of equally near rows the earlier is nearer.

namespace brevak::learners {

struct KnnResult {
    std::string Name = "WKNN0 ";
    double K = 0;  ///< k, at most the number of training rows
    arma::vec Out;
    arma::vec Errs;  ///< output minus target
    double MAE = 0, RMSE = 0;
};

/// Predicts each query as the mean target of its `k` nearest training rows, weighted by closeness. Inputs are
/// scaled to [0, 1] over the training rows and that one query. A fractional `k` counts as its whole part.
KnnResult wknn0(const arma::mat& training, const arma::mat& queries, double k = 12,
                Progress& progress = Progress::none());

struct KnnClassResult {
    arma::vec Out;
    arma::vec Teach;         ///< the queries' own labels
    double CorrectRate = 0;  ///< percent
};

/// The most frequent of the labels (from 1) of the `k` references nearest to `query`; the lowest on a tie.
double knn(const arma::rowvec& query, const arma::mat& references, const arma::vec& labels, arma::uword k);

/// Classifies each query by `knn`, on the unscaled inputs.
KnnClassResult knnc3(const arma::mat& queries, const arma::mat& training, arma::uword k);

/// Classifies by the weighted mean of the `k` nearest labels, on inputs scaled over both matrices. The mean
/// is rounded up when its fraction reaches `threshold`, else down.
KnnClassResult wknnc(const arma::mat& queries, const arma::mat& training, arma::uword k, double threshold);

}  // namespace brevak::learners
