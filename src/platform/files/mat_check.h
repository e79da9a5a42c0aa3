#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/files/mat_file.h"
#include "platform/numeric/progress.h"

namespace brevak {

/// Walks the bytes of a MAT-file as `readMatVariables` does, keeping nothing, and gives the number of its
/// variables. Throws std::runtime_error where that would.
std::size_t checkMatFile(std::string_view bytes);

/// Walks the bytes of a MAT-file and reads every variable, checking each as it comes: its kind must be one
/// that a Value can hold, and every length, dimension and compressed stream must agree. A compressed variable
/// is inflated as a stream: a tag or a size that no valid element has is refused before more is inflated,
/// and memory grows with what the variable really holds, never with what a size claims. Throws
/// std::runtime_error otherwise. Pulses `progress`, and shows its progress window over the bytes.
std::vector<Variable> readMatVariables(std::string_view bytes, Progress& progress);

/// The same walk for the variable `name` alone, or the first variable for an empty name. The others are
/// passed over by the sizes in their tags, unread and not inflated beyond their names, whatever they hold.
std::optional<Value> readMatVariable(std::string_view bytes, std::string_view name, Wanted wanted,
                                     Progress& progress);

}  // namespace brevak
