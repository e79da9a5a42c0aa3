#pragma once

#include "ecos/clustering/clusters.h"
#include "platform/plot/plot.h"

namespace brevak::ecos {

/// In the order of the windows' popup.
enum class ClusterView { PrincipalComponents, FirstTwoVariables };

/// Samples of at least two variables, coloured by cluster, under their centres. `radii` are Euclidean, and
/// may be empty. A single sample has no principal components, and is shown on its first two variables.
Plot clusterPlot(const Clusters& clusters, const arma::vec& radii, ClusterView view,
                 Progress& progress = Progress::none());

}  // namespace brevak::ecos
