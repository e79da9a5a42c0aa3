#pragma once

#include <optional>
#include <string>
#include <vector>

#include "crossval/parameters.h"
#include "platform/ui/window.h"

namespace brevak::crossval {

/// Shows the items from the top down and waits for Okay; other windows stay usable meanwhile. Gives the text
/// of each item, unchecked, or nothing when the dialog is closed.
std::optional<std::vector<std::string>> paramfig(Window& owner, const QString& title,
                                                 const std::vector<ParamItem>& param);

}  // namespace brevak::crossval
