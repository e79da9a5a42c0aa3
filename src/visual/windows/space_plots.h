#pragma once

#include <array>

#include "platform/plot/plot.h"

namespace brevak::visual {

/// The variables on the x, y and z axis, from 1.
using AxisVariables = std::array<arma::uword, 3>;

/// The colour of class `index`, from 0, of `count`: seven fixed colours while they suffice, else hues.
Colour scatterColour(std::size_t index, std::size_t count);

/// A box with grids and no items.
Plot emptySpacePlot();

/// The samples as points, and then their numbers, hidden. `byClass` gives each label of the last column its
/// own markers, in ascending order. Throws when `data` lacks one of the variables.
Plot scatterPlot(const arma::mat& data, const AxisVariables& variables, bool byClass);

/// Samples along x, the columns of `values` along y.
Plot surfacePlot(const arma::mat& values);

}  // namespace brevak::visual
