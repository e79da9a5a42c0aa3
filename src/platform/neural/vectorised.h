#pragma once

#include <armadillo>

// The two functions that training spends its time in. They are within a few units in the last place of the
// library's and many times faster, with the same bits on every processor.

namespace brevak {

/// Replaces each value by the hyperbolic tangent of the value plus its column's bias.
void applyTanh(arma::mat& values, const arma::rowvec& biases);

/// Replaces each value by its exponential.
void applyExp(arma::mat& values);

}  // namespace brevak
