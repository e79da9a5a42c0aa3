#pragma once

#include <armadillo>

namespace brevak {

/// Turns each column of `values` into `mf` (2 or more) columns: its degrees in evenly spaced triangles. These
/// span [0, 1], or as much more as all the values given need. NaN has the degree 0 in each.
void fuzzify(const arma::mat& values, arma::uword mf, arma::mat& degrees);

}  // namespace brevak
