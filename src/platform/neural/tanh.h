#pragma once

#include <armadillo>

namespace brevak {

/// Replaces each value by the hyperbolic tangent of the value plus its column's bias. Within a few units in
/// the last place of std::tanh and many times faster, with the same bits on every processor.
void applyTanh(arma::mat& values, const arma::rowvec& biases);

}  // namespace brevak
