#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// Our texts are UTF-8; MAT-files count theirs in UTF-16 units. What is malformed becomes "?".

namespace brevak {

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

/// Hands `use` the UTF-16 units of a UTF-8 text, one by one: a "?" for each byte that begins no well-formed
/// character, two units for a character beyond the first plane.
void forEachUtf16Unit(std::string_view utf8, const auto& use) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned lead = byte(i);
        if (lead < 0x80U) {
            use(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        // The length that the lead byte gives, its bits, and the range of the byte after it, which excludes
        // overlong forms, surrogates and what lies beyond the last plane.
        std::size_t length = 0;
        char32_t code = 0;
        unsigned lowest = 0x80U, highest = 0xBFU;
        if (lead >= 0xC2U && lead <= 0xDFU) {
            length = 2;
            code = lead & 0x1FU;
        } else if (lead >= 0xE0U && lead <= 0xEFU) {
            length = 3;
            code = lead & 0x0FU;
            if (lead == 0xE0U) lowest = 0xA0U;
            if (lead == 0xEDU) highest = 0x9FU;
        } else if (lead >= 0xF0U && lead <= 0xF4U) {
            length = 4;
            code = lead & 0x07U;
            if (lead == 0xF0U) lowest = 0x90U;
            if (lead == 0xF4U) highest = 0x8FU;
        }
        bool formed =
            length != 0 && i + length <= utf8.size() && byte(i + 1) >= lowest && byte(i + 1) <= highest;
        for (std::size_t k = 1; formed && k < length; ++k) {
            formed = (byte(i + k) & 0xC0U) == 0x80U;
            code = code << 6U | (byte(i + k) & 0x3FU);
        }
        if (!formed) {
            use(u'?');
            ++i;
            continue;
        }
        if (code < 0x10000) {
            use(static_cast<char16_t>(code));
        } else {
            use(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10U)));
            use(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FFU)));
        }
        i += length;
    }
}

/// The length of the start of `utf8` that ends with no character cut short: what follows it is the start of a
/// character that more bytes may complete.
inline std::size_t wholeUtf8Prefix(std::string_view utf8) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, utf8.size()); ++back) {
        const auto byte = static_cast<unsigned char>(utf8[utf8.size() - back]);
        if ((byte & 0xC0U) == 0x80U) continue;
        const std::size_t length = byte >= 0xF0U ? 4 : byte >= 0xE0U ? 3 : byte >= 0xC0U ? 2 : 1;
        return length > back ? utf8.size() - back : utf8.size();
    }
    return utf8.size();
}

/// Builds a UTF-8 text of UTF-16 units given one by one; a surrogate without its partner becomes "?".
class Utf8Writer {
public:
    void add(char16_t unit) {
        if (unit < 0x80 && pending_ == 0) {
            text_ += static_cast<char>(unit);
            return;
        }
        if (pending_ != 0) {
            if (unit >= 0xDC00 && unit < 0xE000) {
                put(0x10000 + ((static_cast<char32_t>(pending_) - 0xD800) << 10U) + (unit - 0xDC00));
                pending_ = 0;
                return;
            }
            put(U'?');
            pending_ = 0;
        }
        if (unit >= 0xD800 && unit < 0xDC00) {
            pending_ = unit;
        } else {
            put(unit >= 0xDC00 && unit < 0xE000 ? U'?' : unit);
        }
    }
    /// The text, once every unit has been added.
    std::string finish() {
        if (std::exchange(pending_, 0) != 0) put(U'?');
        return std::move(text_);
    }

private:
    void put(char32_t code);

    std::string text_;
    char16_t pending_ = 0;
};

}  // namespace brevak
