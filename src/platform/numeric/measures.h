#pragma once

#include <armadillo>

namespace brevak {

/// Normalised by N - 1; 0 for a single value and NaN for none.
double standardDeviation(const arma::mat& values);

/// The mean of each column; NaN without rows. A constant column gets exactly its value, whatever the rounding
/// of its sum, so that it centres to exact zeros.
arma::rowvec columnMeans(const arma::mat& values);

/// The mean absolute error.
double mae(const arma::mat& errors);

/// The norm of the errors over the square root of their number.
double rmse(const arma::mat& errors);

/// The non-dimensional error index: the RMSE over the standard deviation of the targets.
double ndei(const arma::mat& errors, const arma::mat& targets);

}  // namespace brevak
