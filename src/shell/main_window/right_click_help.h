#pragma once

#include "platform/ui/window.h"

namespace brevak {

/// Makes a right click on each of the main window's dataset controls say what the control does.
void connectRightClickHelp(Window& mainWindow);

}  // namespace brevak
