#pragma once

#include "crossval/session.h"

namespace brevak::crossval {

/// Trains the session's method and tests it: one model for all test samples or, transductively, one for each
/// on its nearest training samples. Replaces `model` and `poutput`; whatever is thrown leaves neither.
/// A model is kept only if it can be saved.
void validatenetwork(CvSession& session, Random& random, Progress& progress = Progress::none());

/// The value that Save Network writes of the session's kept model, which may train it again on the session's
/// rows: `progress` shows that training, and can stop it. Throws when the session keeps no model.
Value savedModel(const CvSession& session, Progress& progress = Progress::none());

}  // namespace brevak::crossval
