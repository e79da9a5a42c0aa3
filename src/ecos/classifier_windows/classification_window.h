#pragma once

#include "shell/frame/workspace.h"

namespace brevak::ecos {

enum class ClassifierType { Ecf, Ecmc };

/// Opens the one classification window for a type, or brings it forward. Each type keeps its own model and
/// results, and shows them again when the window is opened for it.
Window& classcombo(Workspace& workspace, ClassifierType type);

}  // namespace brevak::ecos
