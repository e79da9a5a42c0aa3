#pragma once

#include <cstddef>
#include <string_view>

namespace brevak {

/// Walks the bytes of a MAT-file and gives the number of its variables. All must lie within the file, and
/// the first `thoroughly` of them must be of kinds that a Value can hold, with every length, dimension and
/// compressed stream in agreement. Throws std::runtime_error otherwise.
///
/// matio trusts what a file claims: it returns values for truncated files and can hang on damaged sizes. It
/// is only ever asked for variables that have passed here.
std::size_t checkMatFile(std::string_view bytes, std::size_t thoroughly);

}  // namespace brevak
