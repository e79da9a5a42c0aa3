#include "networks/distances.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/neural/vectorised.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"

namespace brevak::networks {

void requireSameDimension(const arma::mat& x, const arma::mat& c) {
    if (x.n_cols != c.n_cols) throw Refusal("Data dimension does not match dimension of centres");
}

arma::mat dist2(const arma::mat& x, const arma::mat& c) {
    return SquaredDistances(x).to(c);
}

arma::mat SquaredDistances::to(const arma::mat& c) const {
    requireSameDimension(x_, c);
    arma::mat d2(x_.n_rows, c.n_rows, arma::fill::none);
    // Blocks of centres, each a product of its own and the sums beside it; the product's entries are
    // summed as in one product of all the centres.
    const double work = static_cast<double>(d2.n_elem) * static_cast<double>(x_.n_cols + 2);
    inBlocksOfItems(c.n_rows, work, 16, Progress::none(), [&](arma::uword first, arma::uword count) {
        toBlock(c, first, count, d2.colptr(first));
    });
    return d2;
}

void SquaredDistances::toBlock(const arma::mat& c, arma::uword first, arma::uword count, double* out) const {
    requireSameDimension(x_, c);
    if (count == 0) return;
    const arma::mat centres = c.rows(first, first + count - 1);
    const arma::vec centreNorms = arma::sum(arma::square(centres), 1);
    arma::mat block(out, x_.n_rows, count, false, true);
    block = x_ * centres.t();
    double* entry = block.memptr();
    for (const double centreNorm : centreNorms) {
        for (const double pointNorm : squaredNorms_) {
            *entry = std::max(pointNorm + centreNorm - 2 * *entry, 0.0);
            ++entry;
        }
    }
}

arma::rowvec nearestCentreDistances(const arma::mat& centres) {
    arma::mat between = dist2(centres, centres);
    between.diag().fill(std::numeric_limits<double>::max());
    return columnMinima(between);
}

arma::mat gaussianKernel(arma::mat d2, const arma::rowvec& variances) {
    return gaussianKernel(std::move(d2), variances, arma::ones<arma::rowvec>(variances.n_elem));
}

arma::mat gaussianKernel(arma::mat d2, const arma::rowvec& variances, const arma::rowvec& factors) {
    // About as long as a product of a score of terms, a value.
    constexpr double workOfValue = 20;
    const bool scaled = arma::any(factors != 1);
    inBlocksOfItems(d2.n_cols, workOfValue * static_cast<double>(d2.n_elem), 16, Progress::none(),
                    [&](arma::uword first, arma::uword count) {
                        arma::mat block(d2.colptr(first), d2.n_rows, count, false, true);
                        for (arma::uword j = 0; j < count; ++j) {
                            // A finite factor keeps 0 from becoming NaN.
                            block.col(j) *=
                                -std::min(1 / (2 * variances(first + j)), std::numeric_limits<double>::max());
                        }
                        applyExp(block);
                        if (!scaled) return;
                        for (arma::uword j = 0; j < count; ++j) block.col(j) *= factors(first + j);
                    });
    return d2;
}

}  // namespace brevak::networks
