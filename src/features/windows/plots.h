#pragma once

#include <armadillo>
#include <vector>

#include "features/bicluster.h"
#include "features/snr.h"
#include "platform/plot/plot.h"
#include "shell/data/label_groups.h"

namespace brevak::features {

/// A bar per ranked variable, labelled with its number.
Plot rankingPlot(const SnrRanking& ranking);

/// A square cell per coefficient, row 1 at the top.
Plot correlationPlot(const arma::mat& corr);

/// One plot per column of `values`, all on one vertical scale, with a strip of dots per class.
std::vector<Plot> distributionPlots(const arma::mat& values, const std::vector<LabelGroup>& classes);

/// A line per sample of the step, across its variables.
Plot profilePlot(const arma::mat& data, const BiclusterStep& step);

/// A cell per value of the step, its first sample at the bottom.
Plot heatMap(const arma::mat& data, const BiclusterStep& step);

}  // namespace brevak::features
