#pragma once

#include <vector>

#include "networks/mixture.h"
#include "networks/training_options.h"
#include "platform/numeric/progress.h"

namespace brevak::networks {

/// Places the centres by k-means from random samples, and takes priors and covariances from the clusters.
GaussianMixture gmminit(GaussianMixture mix, const arma::mat& x, TrainingOptions options, Random& random,
                        Progress& progress = Progress::none());
/// Counts a step for each cycle of the k-means.
GaussianMixture gmminit(GaussianMixture mix, const arma::mat& x, TrainingOptions options, Random& random,
                        Steps& steps);

struct FittedMixture {
    GaussianMixture mix;
    TrainingOptions options;     ///< with the final error
    std::vector<double> errlog;  ///< per cycle run, the negative log-likelihood at its start
};

/// Expectation-maximisation, until the error changes by less than the error precision. A covariance that
/// collapses gets back the value it came in with. When the density underflows at every sample there is
/// nothing to learn from, and the fit ends with the mixture it has.
FittedMixture gmmem(GaussianMixture mix, const arma::mat& x, TrainingOptions options,
                    Progress& progress = Progress::none());
/// Counts a step for each cycle.
FittedMixture gmmem(GaussianMixture mix, const arma::mat& x, TrainingOptions options, Steps& steps);

}  // namespace brevak::networks
