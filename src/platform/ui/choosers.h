#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/ui/window.h"

// File choosers. Each gives nothing when it is cancelled, and labels the files it lists by their names, never
// by reading them. Extensions are written with their point: ".mat".

namespace brevak {

struct FileFilter {
    QString label;
    QString patterns;  ///< separated by blanks
};

std::optional<std::filesystem::path> uigetfile(Window& owner, const QString& title,
                                               const std::vector<FileFilter>& filters,
                                               const std::filesystem::path& startFolder);
std::optional<std::filesystem::path> uigetfile(Window& owner, const QString& title, const QString& extension);

struct SaveOptions {
    QString suggestedName;
    bool addExtension = true;  ///< to a file name without a point
};

/// Asks before an existing file is replaced, also one that only the added extension names.
std::optional<std::filesystem::path> uiputfile(Window& owner, const QString& title, const QString& extension,
                                               const SaveOptions& options = {});

}  // namespace brevak
