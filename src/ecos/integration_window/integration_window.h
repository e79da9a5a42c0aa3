#pragma once

#include "shell/frame/workspace.h"

namespace brevak::ecos {

/// Opens the window that combines two ECF networks, or brings it forward.
Window& integrategui(Workspace& workspace);

}  // namespace brevak::ecos
