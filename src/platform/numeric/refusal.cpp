#include "platform/numeric/refusal.h"

#include <algorithm>

namespace brevak {

std::string quotedLine(std::string_view value) {
    const std::string_view line = value.substr(0, value.find_first_of("\r\n"));
    std::size_t end = 0;
    std::size_t characters = 0;
    // Whole characters of UTF-8: a byte that continues one is never the first that is left out.
    while (end < line.size() && characters < mostQuoted) {
        ++end;
        while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0U) == 0x80U) ++end;
        ++characters;
    }
    std::string quote(line.substr(0, end));
    if (end < value.size()) quote += "...";
    return quote;
}

}  // namespace brevak
