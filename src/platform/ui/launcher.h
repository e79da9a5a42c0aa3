#pragma once

#include <filesystem>

// Brevak's own files, and programs outside it. Nothing here passes through a shell.

namespace brevak {

/// A picture, icon or page: in the working folder if it is there, else in the resource folder.
std::filesystem::path resourcePath(const std::filesystem::path& name);

/// Opens a page such as "doc/About.htm" in the desktop's viewer, without waiting.
void openPage(const std::filesystem::path& name);

/// Starts a program of the working folder and leaves it running. False when it is not there or cannot start.
[[nodiscard]] bool startProgram(const std::filesystem::path& name);

}  // namespace brevak
