#pragma once

#include "platform/ui/window.h"
#include "shell/data/normdata.h"

namespace brevak {

/// Shows the messages that are due after normdata, and waits for the one about zero range.
void showNormalisationMessages(Window& owner, const NormalisationNotices& notices);

}  // namespace brevak
