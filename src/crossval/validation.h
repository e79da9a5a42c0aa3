#pragma once

#include "crossval/session.h"

namespace brevak::crossval {

/// Trains the session's method and tests it: one model for all test samples or, transductively, one for each
/// on its nearest training samples. Replaces `model` and `poutput`; whatever is thrown leaves neither.
/// A model is kept only if it can be saved.
void validatenetwork(CvSession& session, Random& random, Progress& progress = Progress::none());

/// The value that Save Network writes of the session's kept model. Throws when it keeps none.
Value savedModel(const CvSession& session);

}  // namespace brevak::crossval
