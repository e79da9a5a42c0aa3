#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/modules.h"

namespace brevak {

/// The module whose menu item has the tag `tag`, from the one table that the program opens its windows by.
inline const Module& moduleOf(std::string_view tag) {
    static const std::vector<Module> all = modules();
    const auto found = std::ranges::find_if(all, [&](const Module& module) { return module.tag == tag; });
    if (found == all.end()) throw std::logic_error("There is no module " + std::string(tag) + ".");
    return *found;
}

}  // namespace brevak
