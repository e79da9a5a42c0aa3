#pragma once

#include "shell/frame/workspace.h"

namespace brevak {

/// Reads a data file into the Available Dataset List, asking about constant columns and a name already taken,
/// and treating missing values. False when the file cannot be read, which is reported.
bool loaddata(Window& owner, Workspace& workspace, const std::filesystem::path& file);

/// The same for a file that the user chooses; also false when the chooser is cancelled.
bool loaddata(Window& owner, Workspace& workspace);

}  // namespace brevak
