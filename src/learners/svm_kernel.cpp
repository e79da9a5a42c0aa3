#include "learners/svm_kernel.h"

namespace brevak::learners {

arma::mat svmkernel(const arma::mat& samples, const arma::mat& columns, Kernel kernel, Progress& progress) {
    if (samples.n_cols != columns.n_rows) throw std::invalid_argument("non-compatible sizes");
    if (kernel.code != KernelCode::Polynomial && kernel.code != KernelCode::Gaussian) {
        throw std::invalid_argument("The kernel must be polynomial or Gaussian.");
    }
    arma::mat values(samples.n_rows, columns.n_cols, arma::fill::zeros);
    for (arma::uword column = 0; column < columns.n_cols; ++column) {
        progress.pulse();
        auto sums = values.col(column);
        for (arma::uword feature = 0; feature < samples.n_cols; ++feature) {
            if (kernel.code == KernelCode::Gaussian) {
                sums += arma::square(samples.col(feature) - columns(feature, column));
            } else {
                sums += arma::pow(samples.col(feature) * columns(feature, column) + 1, kernel.mu);
            }
        }
        if (kernel.code == KernelCode::Gaussian) sums = arma::exp(-kernel.mu * sums);
    }
    return values;
}

ReducedKernel bvak_svmkernel(const arma::mat& samples, double fraction, Kernel kernel, Random& random,
                             Progress& progress) {
    const auto count = static_cast<arma::uword>(fraction * static_cast<double>(samples.n_rows));
    const arma::uvec drawn = random.randperm(samples.n_rows).head(count);
    arma::mat reducedSet = samples.rows(drawn).t();
    return {svmkernel(samples, reducedSet, kernel, progress), std::move(reducedSet)};
}

}  // namespace brevak::learners
