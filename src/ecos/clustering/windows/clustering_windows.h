#pragma once

#include "shell/frame/workspace.h"

// Each opens its window, or brings it forward.

namespace brevak::ecos {

Window& ecmgui(Workspace& workspace);
Window& kmeansgui(Workspace& workspace);

}  // namespace brevak::ecos
