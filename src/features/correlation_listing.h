#pragma once

#include <armadillo>
#include <string>
#include <vector>

#include "features/correlation.h"

// The lines of the correlation window's lists, laid out for a font of fixed width.

namespace brevak::features {

std::string matrixLine(const arma::mat& matrix, arma::uword row);

/// The variable and its p-value.
std::string probabilityLine(const CorrelationCell& cell);

/// A selection by correlation. Each line gives the variable, or both of a pair, then r and p.
struct CorrelationListing {
    std::vector<CorrelationCell> cells;
    bool ofPairs = false;

    std::string line(std::size_t index) const;
    /// A row per line, holding its numbers as they are shown.
    arma::mat numbers() const;
};

}  // namespace brevak::features
