#pragma once

#include <string_view>
#include <vector>

#include "networks/training_options.h"
#include "platform/neural/mlp.h"
#include "platform/numeric/progress.h"

namespace brevak::networks {

struct TrainedMlp {
    MlpNetwork net;
    TrainingOptions options;  ///< with the final error and the counts of evaluations
    std::vector<double> errorlog;
};

/// Trains the weights of `net` that its mask marks, by "scg" or "quasinew"; any other `alg` trains nothing.
/// Throws when the data do not fit the network, or when they or the result are not finite.
TrainedMlp netoptcompile(const MlpNetwork& net, const TrainingOptions& options, const arma::mat& x,
                         const arma::mat& t, std::string_view alg, Progress& progress = Progress::none());

}  // namespace brevak::networks
