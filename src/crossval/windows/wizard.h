#pragma once

#include <optional>

#include "crossval/session.h"
#include "platform/ui/window.h"

namespace brevak::crossval {

/// Asks, dialog by dialog, how `data` are to be validated; nothing when the user gives up.
std::optional<CvSettings> askSettings(Window& owner, const arma::mat& data);

}  // namespace brevak::crossval
