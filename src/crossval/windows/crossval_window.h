#pragma once

#include "shell/frame/workspace.h"

namespace brevak::crossval {

/// Opens the cross-validation window, or brings it forward with its sessions.
Window& cvgui(Workspace& workspace);

}  // namespace brevak::crossval
