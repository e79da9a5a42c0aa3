#pragma once

#include <vector>

#include "networks/training_options.h"
#include "platform/numeric/progress.h"
#include "platform/numeric/random.h"

namespace brevak::networks {

struct KMeansResult {
    arma::mat centres;
    TrainingOptions options;     ///< with the final error
    arma::mat post;              ///< one-of-k: each point's nearest centre at the start of the last cycle
    std::vector<double> errlog;  ///< per cycle run, the sum of the squared distances to those centres
};

/// Batch k-means on points in rows, from the given centres or, with `options.randomStart`, from as many
/// distinct random points. Ties go to the first centre, and a centre without points stays where it is. Throws
/// when the dimensions differ or are 0, or there are more centres than points.
KMeansResult kmeans1(arma::mat centres, const arma::mat& data, TrainingOptions options, Random& random,
                     Progress& progress = Progress::none());
/// Counts one step a cycle, and pulses within a cycle.
KMeansResult kmeans1(arma::mat centres, const arma::mat& data, TrainingOptions options, Random& random,
                     Steps& steps);

}  // namespace brevak::networks
