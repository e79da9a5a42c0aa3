#pragma once

#include <armadillo>

#include "platform/numeric/progress.h"

namespace brevak {

/// The covariances of the columns of `data`, normalised by N - 1. Exactly 0 in the row and column of a
/// constant variable, and so everywhere for a single sample.
arma::mat covariance(const arma::mat& data, Progress& progress = Progress::none());

}  // namespace brevak
