#pragma once

#include <functional>

#include "ecos/classifiers/ecf.h"
#include "ecos/classifiers/ecmc.h"

// Runs that classify each sample with a network that has not seen it.

namespace brevak::ecos {

/// Classes are numbered over the whole dataset, also where a fold lacks the lowest.
struct LooResult {
    arma::uword NumC = 0;
    arma::vec Teach;
    arma::vec predicted;
    arma::mat Error;         ///< sample number, desired class, predicted class
    double AveRn = 0;        ///< the mean number of nodes of the folds' networks
    double CorrectRate = 0;  ///< a fraction, not a percentage
};

/// Leave-one-out.
LooResult ecoscloo(const arma::mat& data, const EcfParameters& parameters,
                   Progress& progress = Progress::none());
LooResult ecoscloo(const arma::mat& data, EcmcParameters parameters, Progress& progress = Progress::none());

/// Told after each step: the network so far, and the classes predicted so far for rows 2, 3, ...
using IncrementalStep = std::function<void(const EcfNetwork&, const std::vector<double>& predicted)>;

/// Learns each row but the last and then predicts the next. The network's results describe those predictions;
/// its Out is the one column of their classes.
EcfNetwork learnIncrementally(const arma::mat& data, EcfNetwork network, const IncrementalStep& onStep,
                              Progress& progress);

}  // namespace brevak::ecos
