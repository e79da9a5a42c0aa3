#pragma once

#include "ecos/denfis/model.h"
#include "platform/numeric/progress.h"
#include "platform/numeric/random.h"

// The dynamic evolving neuro-fuzzy inference system. The last column of `data` holds the targets, and data
// for a trained model must have its columns. `random` jitters the inputs that have only two values.

namespace brevak::ecos {

/// Trains a new model.
DenfisModel denfis1(const arma::mat& data, const DenfisParameters& parameters, Random& random,
                    Progress& progress = Progress::none());
/// Goes on training `model`, within its stored ranges.
DenfisModel denfis1(const arma::mat& data, DenfisModel model, const DenfisParameters& parameters,
                    Random& random, Progress& progress = Progress::none());
/// The same in place, leaving the rule texts as they are: for learning one sample after another.
void denfis1_retrain(const arma::mat& data, DenfisModel& model, Random& random, Progress& progress);

/// Recalls: `model` with the data and results of this run.
DenfisModel denfis1s(const arma::mat& data, DenfisModel model, Random& random,
                     Progress& progress = Progress::none());
/// Only the outputs, in data units, for rows of inputs.
arma::vec denfisOutputs(const arma::mat& inputs, const DenfisModel& model, Random& random,
                        Progress& progress);

/// Writes the model's three rule texts, pulsing `progress` between rules.
void denfis1_extractRules(DenfisModel& model, Progress& progress = Progress::none());

}  // namespace brevak::ecos
