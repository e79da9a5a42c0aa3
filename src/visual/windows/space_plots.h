#pragma once

#include <array>

#include "platform/plot/plot.h"
#include "shell/data/label_groups.h"

namespace brevak::visual {

/// The variables on the x, y and z axis, from 1.
using AxisVariables = std::array<arma::uword, 3>;

/// A colour per class: seven fixed colours in turn while they suffice, else the hues of the labels that every
/// window shares.
std::vector<Colour> scatterColours(const std::vector<LabelGroup>& classes);

/// A box with grids and no items.
Plot emptySpacePlot();

/// The samples as points, and then their numbers, hidden. `byClass` gives each label of the last column its
/// own markers, in ascending order. Throws when `data` lacks one of the variables.
Plot scatterPlot(const arma::mat& data, const AxisVariables& variables, bool byClass);

/// Samples along x, the columns of `values` along y.
Plot surfacePlot(const arma::mat& values);

}  // namespace brevak::visual
