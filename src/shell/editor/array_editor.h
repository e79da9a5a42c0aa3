#pragma once

#include "shell/frame/workspace.h"

namespace brevak {

/// Opens one more editor window on `dataset`, which need not be in the list, and returns at once. Changes
/// leave the window only through its Save and Save As. An empty matrix gets a warning over `owner` instead.
void arrayeditor(Window& owner, Workspace& workspace, const Dataset& dataset);

}  // namespace brevak
