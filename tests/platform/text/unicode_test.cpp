#include "platform/text/unicode.h"

#include "support/fixtures.h"

namespace brevak {
namespace {

TEST(Unicode, EncodesEveryPlaneAndMarksAnUnpairedSurrogate) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"abc", "abc"},
        {u"\u00e9\u20ac", "\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {{char16_t(0xD83D), u'a'}, "?a"},
        {{u'a', char16_t(0xDE00)}, "a?"},
        {{char16_t(0xD83D)}, "?"},
    };
    for (const auto& [utf16, utf8] : cases) {
        EXPECT_EQ(toUtf8(utf16), utf8);
        if (utf8.find('?') == std::string::npos) {
            EXPECT_EQ(toUtf16(utf8), utf16) << utf8;
        }
    }
}

TEST(Unicode, MarksEachByteThatBeginsNoWellFormedCharacter) {
    // A lone continuation, an overlong form, an encoded surrogate, beyond the last plane, and cut short.
    const std::pair<std::string, std::u16string> cases[] = {
        {"a\x80"
         "b",
         u"a?b"},
        {"\xC0\xAF", u"??"},
        {"\xED\xA0\x80", u"???"},
        {"\xF4\x90\x80\x80", u"????"},
        {"x\xE2\x82", u"x??"},
    };
    for (const auto& [utf8, utf16] : cases) EXPECT_EQ(toUtf16(utf8), utf16) << utf8;
}

}  // namespace
}  // namespace brevak
