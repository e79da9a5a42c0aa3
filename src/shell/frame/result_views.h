#pragma once

#include <armadillo>

#include "platform/plot/plot.h"

// The plots in which the method windows show data and results. Samples and classes are numbered from 1.

namespace brevak {

/// Nothing, not even ticks.
Plot blankView();

/// A dataset's last column, with a twentieth of its range to spare above and below.
Plot lastColumnView(const arma::mat& data);

/// Targets as red points under the outputs as a blue line.
Plot outputsView(const arma::vec& targets, const arma::vec& outputs);
Plot errorsView(const arma::vec& errors);
/// The error of each training cycle.
Plot errorLogView(const arma::vec& errorlog);

Plot recalledValuesView(const arma::vec& outputs);
/// One bar per sample, as high as its class.
Plot recalledClassesView(const arma::vec& classes, arma::uword noclass);

/// The counts of confmat, whose rows are the actual classes, in square cells: actual classes from the left,
/// predicted ones from the top.
Plot confusionGrid(const arma::mat& counts);

/// For each class, the percentage of its row of `counts` that lies on the diagonal; no bar for an empty row.
Plot classAccuracyBars(const arma::mat& counts);

}  // namespace brevak
