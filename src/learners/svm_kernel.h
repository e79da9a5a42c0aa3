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
/// Made in blocks of columns, on a thread per free core, with the same figures on any count of threads.
arma::mat svmkernel(const arma::mat& samples, const arma::mat& columns, Kernel kernel, Progress& progress);

/// The kernel of the rows of `samples` with `columns`, times `weights`, a value per sample: in blocks of rows
/// on a thread per free core, each block's kernel in a matrix of its own, with the figures of the kernel
/// times the weights as one call of the library makes them, on any count of threads.
arma::vec svmdecisions(const arma::mat& samples, const arma::mat& columns, Kernel kernel,
                       const arma::vec& weights, Progress& progress);

struct ReducedKernel {
    arma::mat K;         ///< samples x (reduced set + 1): the kernel, and a last column left for the solver
    arma::mat Abar;      ///< the reduced set: samples as columns, in the order drawn
    bool finite = true;  ///< whether every value of the kernel is finite, as each block of it was made
};

/// Draws `fraction` of the rows of `samples`, rounded down, and gives the kernel of all rows with those, with
/// a column more whose values are not set. The kernel's figures are the same on any count of threads.
ReducedKernel bvak_svmkernel(const arma::mat& samples, double fraction, Kernel kernel, Random& random,
                             Progress& progress);

/// The rows of the reduced set that `bvak_svmkernel` draws, of `samples` in all.
arma::uvec reducedRows(arma::uword samples, double fraction, Random& random);
/// The kernel of `bvak_svmkernel` with the reduced set of the rows `drawn`.
ReducedKernel reducedKernel(const arma::mat& samples, const arma::uvec& drawn, Kernel kernel,
                            Progress& progress);

}  // namespace brevak::learners
