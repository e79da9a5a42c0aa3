#pragma once

#include "shell/frame/workspace.h"

// Each opens its window, or brings it forward.

namespace brevak::visual {

/// The two-dimensional plots. The window centres itself when it is created, and is not moved afterwards.
Window& v2d2(Workspace& workspace);
/// The three-dimensional scatter.
Window& v3d1(Workspace& workspace);
/// The surface plot.
Window& vsurf1(Workspace& workspace);

}  // namespace brevak::visual
