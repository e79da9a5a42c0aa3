#pragma once

#include "ecos/denfis/model.h"
#include "platform/numeric/random.h"

// Between data units and the model's scaled units.

namespace brevak::ecos {

/// Fixes a new model's ranges, with their margins, and finds its two-valued inputs.
void fixRanges(DenfisModel& model, const arma::mat& data);

/// A two-valued input becomes 0.1 or 0.9, with a jitter that keeps the rules' fits regular.
arma::mat scaledInputs(const DenfisModel& model, const arma::mat& inputs, Random& random);

/// Makes `data` the model's data of this run. Throws when they are empty or have other columns.
void takeData(DenfisModel& model, const arma::mat& data, Random& random);

arma::rowvec inTargetUnits(const DenfisModel& model, const arma::rowvec& outputs);

/// Fills the model's centres and widths in data units.
void backScaleRules(DenfisModel& model);

}  // namespace brevak::ecos
