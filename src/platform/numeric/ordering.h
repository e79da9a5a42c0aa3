#pragma once

#include <armadillo>
#include <cmath>

// Sorting and extremes with one rule for NaN and for ties. A matrix argument is read as one list of values.

namespace brevak {

/// Ascending order with NaN after every number.
inline bool sortsBefore(double a, double b) {
    return a < b || (std::isnan(b) && !std::isnan(a));
}

enum class SortDirection { Ascending, Descending };

/// The positions, from 0, that sort `values`. Equal values keep their order; NaN comes last either way.
arma::uvec sortOrder(const arma::mat& values, SortDirection direction = SortDirection::Ascending);

/// The first `count` positions of sortOrder(values), found without sorting the rest.
arma::uvec smallestFirst(const arma::mat& values, arma::uword count);

struct Extreme {
    double value;
    arma::uword index;  ///< from 0
};

/// The first smallest or largest value, skipping NaN; NaN at index 0 when there is nothing else.
/// Throws when `values` is empty.
Extreme minimum(const arma::mat& values);
Extreme maximum(const arma::mat& values);

/// The extremes of each column, skipping NaN. Throws when there are columns but no rows.
arma::rowvec columnMinima(const arma::mat& values);
arma::rowvec columnMaxima(const arma::mat& values);

/// For each row, the column (from 0) of its first largest value, skipping NaN.
arma::uvec rowMaximumIndices(const arma::mat& values);
/// For each row, the column (from 0) of its first smallest value, skipping NaN.
arma::uvec rowMinimumIndices(const arma::mat& values);

}  // namespace brevak
