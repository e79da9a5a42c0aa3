#pragma once

#include "crossval/session.h"

namespace brevak::crossval {

enum class Measure {
    Overall,  ///< the fraction of test samples classified correctly
    Average,  ///< the mean of that fraction over those of the classes 1 to `classes` that have test samples
    Rmse,
    Ndei,
    Mae
};

/// Scores the outputs of a session that has been run.
double accuracy(Measure mode, const CvSession& session);

}  // namespace brevak::crossval
