#pragma once

#include "crossval/model.h"
#include "learners/regression.h"
#include "learners/svm.h"

// A session keeps its model until Save Network asks for it, for thousands of sessions at once. A learner that
// gives the same model again is kept as its recipe (fits.cpp); one that draws afresh is kept as its record,
// less what the data that it learned give back exactly, which the session holds once, as rows of its dataset.
// The value saved is the same.

namespace brevak::crossval {

Saver keptModel(const learners::SvmModel& machine, const arma::mat& training);
/// Keeps the fitted law, and gives back its outputs and errors on the data it learned through the learner's
/// own recall: the fit is the one threaded step, so it is not done again.
Saver keptModel(const learners::LogRegModel& law, const arma::mat& training);

}  // namespace brevak::crossval
