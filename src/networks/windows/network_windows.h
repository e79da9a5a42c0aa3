#pragma once

#include "shell/frame/workspace.h"

// Each opens its window, or brings it forward.

namespace brevak::networks {

Window& mlpclass(Workspace& workspace);
Window& mlpreg(Workspace& workspace);
Window& rbfclass(Workspace& workspace);
Window& rbfreg(Workspace& workspace);

}  // namespace brevak::networks
