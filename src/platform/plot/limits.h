#pragma once

#include "platform/plot/plot.h"

namespace brevak {

/// The smallest and largest of the finite values seen.
struct Extent {
    double lowest = arma::datum::inf;
    double highest = -arma::datum::inf;

    void include(double value) {
        if (!std::isfinite(value)) return;
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    void include(const arma::mat& values) {
        for (const double value : values) include(value);
    }
};

/// What a plot's axes and colour map really span: never empty, and narrow enough to compute with.
struct Limits {
    Range x, y, z, colour;
    bool wholeX = false;  ///< x counts samples or bars, so its ticks are whole numbers
};

Limits limitsOf(const Plot& plot);

/// Coordinate `index` of a vector that stands for 1, 2, 3, ... when it is empty.
inline double coordinate(const arma::vec& values, arma::uword index) {
    if (values.is_empty()) return static_cast<double>(index + 1);
    return index < values.n_elem ? values[index] : arma::datum::nan;
}

}  // namespace brevak
