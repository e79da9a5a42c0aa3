#pragma once

#include "shell/frame/workspace.h"

namespace brevak::ecos {

enum class ClassifierType { Ecf, Ecmc };

/// Opens the one classification window for a type, or brings it forward. A change of type resets it.
Window& classcombo(Workspace& workspace, ClassifierType type);

}  // namespace brevak::ecos
