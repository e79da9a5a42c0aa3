#pragma once

#include "shell/frame/workspace.h"

// Each opens its window, or brings it forward.

namespace brevak::learners {

Window& mlrreg(Workspace& workspace);
Window& mlrclass(Workspace& workspace);
Window& logreg(Workspace& workspace);
Window& knnreg(Workspace& workspace);
Window& svmclassgui(Workspace& workspace);

}  // namespace brevak::learners
