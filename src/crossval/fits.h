#pragma once

#include "crossval/model.h"
#include "crossval/parameters.h"

// Each learner, set up from the answers to its items in the table of methods.

namespace brevak::crossval {

Fit linearPredictor(const Answers& answers);
Fit powerLawPredictor(const Answers& answers);
Fit neighbourPredictor(const Answers& answers);
Fit mlpPredictor(const Answers& answers);
Fit rbfPredictor(const Answers& answers);
Fit denfisPredictor(const Answers& answers);
Fit efunnPredictor(const Answers& answers);

Fit linearClassifier(const Answers& answers);
Fit svmClassifier(const Answers& answers);
Fit mlpClassifier(const Answers& answers);
Fit rbfClassifier(const Answers& answers);
Fit ecfClassifier(const Answers& answers);
Fit ecmcClassifier(const Answers& answers);

}  // namespace brevak::crossval
