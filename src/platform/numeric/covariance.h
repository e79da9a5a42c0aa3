#pragma once

#include <armadillo>

#include "platform/numeric/progress.h"

namespace brevak {

/// The covariances of the columns of `data`, normalised by N - 1. Exactly 0 in the row and column of a
/// constant variable, and so everywhere for a single sample.
arma::mat covariance(const arma::mat& data, Progress& progress = Progress::none());

/// Adds `weight` B'B to the upper triangle of the square `sum`, without a temporary and with the cores for a
/// large block, through `progress` when it is long; the lower triangle is left as it was.
void addCrossProducts(const arma::mat& block, double weight, arma::mat& sum,
                      Progress& progress = Progress::none());
/// The same for the `count` rows of `rows` from `first`, read where they lie: the same figures as of a block
/// that holds a copy of them.
void addCrossProducts(const arma::mat& rows, arma::uword first, arma::uword count, double weight,
                      arma::mat& sum, Progress& progress = Progress::none());

}  // namespace brevak
