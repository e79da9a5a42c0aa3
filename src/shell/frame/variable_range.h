#pragma once

#include <armadillo>

#include "platform/ui/window.h"

namespace brevak {

/// The first and last column to analyse, as typed. They count from 1.
struct VariableRange {
    double first;
    double last;

    /// Whether the range runs backwards, is a single column or reaches past `data`. If so, the user has been
    /// warned.
    bool refuse(Window& window, const arma::mat& data) const;

    /// Throws unless both ends are column numbers.
    arma::mat columnsOf(const arma::mat& data) const;
};

}  // namespace brevak
