#pragma once

#include "shell/frame/workspace.h"

namespace brevak {

/// Shows lines of text, which the user can save, in the one rule window. The caller may retitle it.
Window& disprules(Workspace& workspace, std::vector<std::string> lines);

}  // namespace brevak
