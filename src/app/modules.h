#pragma once

#include <vector>

#include "shell/main_window/main_window.h"

namespace brevak {

/// Every module window, by the tag of its menu item.
std::vector<Module> modules();

}  // namespace brevak
