#pragma once

#include "shell/frame/workspace.h"

// Each opens its window, or brings it forward.

namespace brevak::ecos {

Window& denfisguiexe(Workspace& workspace);
Window& efunnreg(Workspace& workspace);

}  // namespace brevak::ecos
