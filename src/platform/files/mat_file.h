#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/value.h"
#include "platform/numeric/progress.h"

// Level 5 MAT-files. Every failure throws a std::runtime_error that names the file.

namespace brevak {

struct Variable {
    std::string name;
    Value value;
};

/// The variables in the order of the file, compressed or not. Numbers of every class become doubles, and a
/// text of several rows becomes a list of its rows. Refuses a damaged file, and what a Value cannot hold:
/// sparse, complex or more than two-dimensional arrays, and objects. Pulses `progress` while a large
/// variable is read, and shows its progress window over the bytes of the file; closing it stops the reading.
std::vector<Variable> readMatFile(const std::filesystem::path& path, Progress& progress = Progress::none());

/// What a reader takes of one variable. It refuses another kind from the variable's class and dimensions,
/// before any of its content is read.
enum class Wanted {
    Anything,
    NumericMatrix,  ///< numbers of any class, or logical
    SingleRecord,   ///< a single record, or an empty value of any kind; otherwise throws Misfit
};

/// The value of the variable `name` alone, or of the first variable for an empty name, whatever the others
/// hold: they are passed over by their sizes, unread. Nothing when there is no such variable.
std::optional<Value> readMatVariable(const std::filesystem::path& path, std::string_view name,
                                     Wanted wanted = Wanted::Anything, Progress& progress = Progress::none());

/// Writes the file whole or not at all. A column of texts of one length is stored as a text of several rows.
/// The writing is one long call of `progress` (`runLong`), which a window's Progress runs on a worker while
/// the windows repaint; when the window or its progress window is closed meanwhile, no file is left.
void writeMatFile(const std::filesystem::path& path, const std::vector<Variable>& variables,
                  Progress& progress = Progress::none());

}  // namespace brevak
