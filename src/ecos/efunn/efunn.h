#pragma once

#include <string>
#include <vector>

#include "ecos/efunn/network.h"
#include "platform/numeric/progress.h"

// The evolving fuzzy neural network. The last column of `data` holds the targets, and data for a trained
// network must have its columns.

namespace brevak::ecos {

/// Trains a new network.
EfunnNetwork efunn(const arma::mat& data, const EfunnParameters& parameters,
                   Progress& progress = Progress::none());
/// Goes on training `network`. Its ranges widen to take in the new data, without rescaling its nodes.
EfunnNetwork efunn(const arma::mat& data, EfunnNetwork network, const EfunnParameters& parameters,
                   Progress& progress = Progress::none());

/// Recalls. A recurrent network starts a series from its first target, which then counts as the first output;
/// for a single sample it feeds back its own last output instead.
EfunnResult efunns(const arma::mat& data, const EfunnNetwork& network, Progress& progress = Progress::none());

/// The nodes as rules, line by line.
std::vector<std::string> efunnf3_extractRules(const EfunnNetwork& network);

}  // namespace brevak::ecos
