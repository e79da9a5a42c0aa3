#pragma once

#include "shell/frame/workspace.h"

namespace brevak {

/// Asks for a name and puts a result into the Available Dataset List, unless the user cancels or leaves the
/// name blank.
void adddata(Window& owner, Workspace& workspace, arma::mat result);

}  // namespace brevak
