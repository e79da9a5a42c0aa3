#pragma once

#include <armadillo>

#include "platform/numeric/progress.h"
#include "platform/numeric/random.h"

namespace brevak::learners {

/// As model files store it.
enum class KernelCode { Linear = 0, Polynomial = 1, Gaussian = 2 };

struct Kernel {
    KernelCode code = KernelCode::Linear;
    double mu = 0;  ///< the polynomial's exponent or the Gaussian's factor
};

/// The kernel of every row of `samples` with every column of `columns`: exp(-mu |a - b|^2), or the sum over
/// the features of (a b + 1)^mu. The linear kernel has no matrix: its callers use the samples themselves.
arma::mat svmkernel(const arma::mat& samples, const arma::mat& columns, Kernel kernel, Progress& progress);

struct ReducedKernel {
    arma::mat K;     ///< samples x reduced set
    arma::mat Abar;  ///< the reduced set: samples as columns, in the order drawn
};

/// Draws `fraction` of the rows of `samples`, rounded down, and gives the kernel of all rows with those.
ReducedKernel bvak_svmkernel(const arma::mat& samples, double fraction, Kernel kernel, Random& random,
                             Progress& progress);

}  // namespace brevak::learners
