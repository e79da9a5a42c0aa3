#pragma once

#include <armadillo>

// Points are rows.

namespace brevak::networks {

/// Throws unless the points and the centres have the same number of columns.
void requireSameDimension(const arma::mat& x, const arma::mat& c);

/// Entry (n, j) is the squared distance from point n of `x` to point j of `c`. Never negative, but equal
/// points can come out a rounding error apart. Throws when the dimensions differ.
arma::mat dist2(const arma::mat& x, const arma::mat& c);

/// `dist2` from one set of points to many sets of centres, without the work that they have in common.
class SquaredDistances {
public:
    /// `x` must outlive this object.
    explicit SquaredDistances(const arma::mat& x) : x_(x), squaredNorms_(arma::sum(arma::square(x), 1)) {}
    arma::mat to(const arma::mat& c) const;
    /// The columns `first` to `first + count - 1` of `to(c)`, written into `out` (points x count), as `to`
    /// gives them.
    void toBlock(const arma::mat& c, arma::uword first, arma::uword count, double* out) const;

private:
    const arma::mat& x_;
    arma::vec squaredNorms_;
};

/// For each centre, the squared distance to the nearest other one; the largest double when there is none.
arma::rowvec nearestCentreDistances(const arma::mat& centres);

/// exp(-d2 / (2 variance)) with one variance per column. It is 1 at distance 0, whatever the variance.
arma::mat gaussianKernel(arma::mat d2, const arma::rowvec& variances);
/// The same, each column then times its factor, in the same pass.
arma::mat gaussianKernel(arma::mat d2, const arma::rowvec& variances, const arma::rowvec& factors);

}  // namespace brevak::networks
