#pragma once

#include <string>
#include <string_view>

// Our texts are UTF-8; MAT-files count theirs in UTF-16 units. What is malformed becomes "?".

namespace brevak {

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

}  // namespace brevak
