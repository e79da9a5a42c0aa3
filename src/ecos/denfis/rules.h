#pragma once

#include "ecos/denfis/model.h"
#include "platform/numeric/progress.h"

// Where rules and their functions come from. Both work on the model's own Input and Teach.

namespace brevak::ecos {

/// Makes the rules of a new model in one pass, and fits each one's function to the samples nearest to it.
/// Counts as two passes over the samples. Refuses at once, with std::bad_alloc, rules whose functions' fits
/// could not fit in the memory that the system has available.
void denfis1_partition(DenfisModel& model, Steps& steps);

/// Lets one sample found a new rule, or else update the functions of the rules within reach, by weighted
/// recursive least squares. A new rule that could not fit in the memory available is refused with
/// std::bad_alloc.
void evolveRules(DenfisModel& model, arma::uword sample);

}  // namespace brevak::ecos
