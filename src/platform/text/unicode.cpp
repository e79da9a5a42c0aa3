#include "platform/text/unicode.h"

namespace brevak {

void Utf8Writer::put(char32_t code) {
    const auto add = [&](char32_t bits) { text_ += static_cast<char>(bits); };
    if (code < 0x80) {
        add(code);
    } else if (code < 0x800) {
        add(0xC0 | code >> 6U);
        add(0x80 | (code & 0x3FU));
    } else if (code < 0x10000) {
        add(0xE0 | code >> 12U);
        add(0x80 | (code >> 6U & 0x3FU));
        add(0x80 | (code & 0x3FU));
    } else {
        add(0xF0 | code >> 18U);
        add(0x80 | (code >> 12U & 0x3FU));
        add(0x80 | (code >> 6U & 0x3FU));
        add(0x80 | (code & 0x3FU));
    }
}

std::u16string toUtf16(std::string_view utf8) {
    std::size_t length = 0;
    forEachUtf16Unit(utf8, [&](char16_t) { ++length; });
    std::u16string utf16;
    utf16.reserve(length);
    forEachUtf16Unit(utf8, [&](char16_t unit) { utf16 += unit; });
    return utf16;
}

std::string toUtf8(std::u16string_view utf16) {
    Utf8Writer writer;
    for (const char16_t unit : utf16) writer.add(unit);
    return writer.finish();
}

}  // namespace brevak
