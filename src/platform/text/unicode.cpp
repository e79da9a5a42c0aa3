#include "platform/text/unicode.h"

#include <locale>

namespace brevak {
namespace {

/// The standard converter between the two encodings, which every locale holds alike.
const auto& converter() {
    return std::use_facet<std::codecvt<char16_t, char8_t, std::mbstate_t>>(std::locale::classic());
}

/// Runs `convert` over the whole of `from`, stepping over each unit that it stops at.
template <class To, class From>
std::basic_string<To> converted(std::basic_string_view<From> from, std::size_t longest, auto convert) {
    std::basic_string<To> to(longest, To{});
    const From* next = from.data();
    const From* const end = next + from.size();
    To* written = to.data();
    while (next != end) {
        std::mbstate_t state{};
        (converter().*convert)(state, next, end, next, written, to.data() + to.size(), written);
        if (next == end) break;
        *written++ = '?';
        ++next;
    }
    to.resize(written - to.data());
    return to;
}

using Converter = std::remove_cvref_t<decltype(converter())>;

}  // namespace

std::u16string toUtf16(std::string_view utf8) {
    const std::u8string bytes(utf8.begin(), utf8.end());
    return converted<char16_t, char8_t>(bytes, bytes.size(), &Converter::in);
}

std::string toUtf8(std::u16string_view utf16) {
    constexpr std::size_t mostBytesPerUnit = 3;
    const std::u8string bytes = converted<char8_t>(utf16, mostBytesPerUnit * utf16.size(), &Converter::out);
    return {bytes.begin(), bytes.end()};
}

}  // namespace brevak
