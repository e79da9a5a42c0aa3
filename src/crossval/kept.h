#pragma once

#include "crossval/model.h"
#include "ecos/classifiers/ecf.h"
#include "ecos/classifiers/ecmc.h"
#include "ecos/denfis/model.h"
#include "learners/regression.h"
#include "learners/svm.h"

// A session keeps its model until Save Network asks for it, for thousands of sessions at once. Much of a
// model's bulk repeats the data that it learned: scaled copies of the inputs, the samples behind each node,
// its outputs for them. The session holds those data once, as rows of its dataset, so a kept model leaves out
// whatever they give back exactly, and rebuilds it when it is saved. The value saved is the same.

namespace brevak::crossval {

Saver keptModel(const ecos::EcfNetwork& network, const arma::mat& training);
Saver keptModel(const ecos::EcmcNetwork& network, const arma::mat& training);
Saver keptModel(const ecos::DenfisModel& model, const arma::mat& training);
Saver keptModel(const learners::SvmModel& machine, const arma::mat& training);
Saver keptModel(const learners::LogRegModel& law, const arma::mat& training);

}  // namespace brevak::crossval
