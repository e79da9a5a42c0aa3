#pragma once

#include "ecos/clustering/clusters.h"
#include "platform/numeric/random.h"

namespace brevak::ecos {

/// k-means from `k` random samples, until no centre moves or for 100 cycles. The distances are plain
/// Euclidean ones. Throws for data that are not finite, or unless `k` is from 1 to the number of samples.
Clusters kmc1(const arma::mat& data, arma::uword k, Random& random, Progress& progress = Progress::none());

}  // namespace brevak::ecos
