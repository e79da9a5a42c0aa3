#pragma once

#include <optional>

#include "networks/rbf.h"
#include "networks/training_options.h"
#include "platform/numeric/progress.h"

namespace brevak::networks {

struct TrainedRbf {
    RbfNetwork net;
    TrainingOptions options;  ///< fit to be used again
};

/// Places the basis functions with `rbfsetbf`, under `setbfoptions` if they are given, then trains the output
/// layer: by least squares towards the targets `t` or, for "neuroscale", so that the outputs lie at the
/// distances `t` from each other (those of the samples when `t` is empty).
/// Throws when the data do not fit the network, or when they or the result are not finite.
TrainedRbf rbftrain(RbfNetwork net, TrainingOptions options, const arma::mat& x, const arma::mat& t,
                    Random& random, Progress& progress = Progress::none(),
                    const std::optional<TrainingOptions>& setbfoptions = std::nullopt);

/// Takes the centres from a spherical Gaussian mixture fitted to `x`, and sets the widths.
RbfNetwork rbfsetbf(RbfNetwork net, const TrainingOptions& options, const arma::mat& x, Random& random,
                    Progress& progress = Progress::none());

/// Gives all Gaussian units one squared width: `scale` times the mean squared distance from a centre to the
/// nearest other one or, unless `scale` is positive, the largest squared distance between two centres.
RbfNetwork rbfsetfw(RbfNetwork net, double scale);

}  // namespace brevak::networks
