#pragma once

#include <filesystem>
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
/// variable is read.
std::vector<Variable> readMatFile(const std::filesystem::path& path, Progress& progress = Progress::none());

/// The first variable alone, whatever kinds the others are. Throws when there is none.
Variable readFirstMatVariable(const std::filesystem::path& path, Progress& progress = Progress::none());

/// Writes the file whole or not at all. A column of texts of one length is stored as a text of several rows.
void writeMatFile(const std::filesystem::path& path, const std::vector<Variable>& variables);

}  // namespace brevak
