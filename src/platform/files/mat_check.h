#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/files/mat_file.h"
#include "platform/numeric/progress.h"

namespace brevak {

/// Walks the bytes of a MAT-file and gives the number of its variables. All must lie within the file, and
/// the first `thoroughly` of them must be of kinds that a Value can hold, with every length, dimension and
/// compressed stream in agreement. Throws std::runtime_error otherwise.
std::size_t checkMatFile(std::string_view bytes, std::size_t thoroughly);

/// The same walk, which also reads the first `most` variables. A compressed variable is inflated as a
/// stream and checked as it comes: a tag or a size that no valid element has is refused before more is
/// inflated, and memory grows with what the variable really holds, never with what a size claims. Pulses
/// `progress` while a large variable is read.
std::vector<Variable> readMatVariables(std::string_view bytes, std::size_t most, Progress& progress);

}  // namespace brevak
