#include "networks/distances.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/neural/vectorised.h"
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
    const arma::vec centreNorms = arma::sum(arma::square(c), 1);
    arma::mat d2 = x_ * c.t();
    double* entry = d2.memptr();
    for (const double centreNorm : centreNorms) {
        for (const double pointNorm : squaredNorms_) {
            *entry = std::max(pointNorm + centreNorm - 2 * *entry, 0.0);
            ++entry;
        }
    }
    return d2;
}

arma::rowvec nearestCentreDistances(const arma::mat& centres) {
    arma::mat between = dist2(centres, centres);
    between.diag().fill(std::numeric_limits<double>::max());
    return columnMinima(between);
}

arma::mat gaussianKernel(arma::mat d2, const arma::rowvec& variances) {
    for (arma::uword j = 0; j < d2.n_cols; ++j) {
        // A finite factor keeps 0 from becoming NaN.
        d2.col(j) *= -std::min(1 / (2 * variances(j)), std::numeric_limits<double>::max());
    }
    applyExp(d2);
    return d2;
}

}  // namespace brevak::networks
