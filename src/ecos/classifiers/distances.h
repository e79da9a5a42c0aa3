#pragma once

#include <armadillo>
#include <span>
#include <vector>

#include "platform/numeric/point_blocks.h"

namespace brevak::ecos {

/// Points laid out to measure one sample against all of them at once.
///
/// A distance is sqrt|a.a + b.b - 2 a.b| / divisor, each sum taken in the order of the coordinates. A radius
/// that grew to a sample is later compared with that sample's distance, so a pair must always give the same
/// bits, whatever else the table holds and whatever the processor.
class PointTable {
public:
    PointTable(arma::uword dimension, double divisor) : points_(dimension), divisor_(divisor) {}

    void add(std::span<const double> point);
    /// One distance per point, valid until the next call.
    std::span<const double> distancesTo(std::span<const double> sample);

private:
    PointBlocks points_;
    double divisor_;
    std::vector<double> squaredLengths_;
    std::vector<double> distances_;
};

inline std::span<const double> columnOf(const arma::mat& matrix, arma::uword column) {
    return {matrix.colptr(column), matrix.n_rows};
}

/// The Euclidean distances between the rows of `a` (result rows) and of `b` (result columns). One of the two
/// must be a single row, or both of one size.
arma::mat euc(const arma::mat& a, const arma::mat& b);

enum class Distance { Euclidean, Manhattan };

/// The distance of `sample` to each row of `data`.
arma::vec ndist(const arma::mat& data, const arma::rowvec& sample, Distance type);

}  // namespace brevak::ecos
