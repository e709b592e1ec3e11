#include "common/utf.h"

#include <gtest/gtest.h>

namespace lantrov {
namespace {

TEST(Utf, RoundTripsEveryPlane)
{
    const std::string text = "A\u00E9\u20AC\U0001F600";  // 1-, 2-, 3- and 4-byte sequences
    const std::u16string units = Utf8_To_Utf16(text);
    EXPECT_EQ(units, (std::u16string{u'A', 0x00E9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf16_To_Utf8(units), text);
    EXPECT_TRUE(Is_Valid_Utf8(text));
}

TEST(Utf, MalformedInputBecomesReplacementCharacters)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"lone continuation byte", "\x80"},
        {"truncated sequence", "\xE2\x82"},
        {"overlong slash", "\xC0\xAF"},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"invalid lead byte", "\xFF"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Is_Valid_Utf8(c.bytes)) << c.name;
        const std::u16string units = Utf8_To_Utf16("a" + c.bytes + "b");
        EXPECT_EQ(units.front(), u'a') << c.name;
        EXPECT_EQ(units.back(), u'b') << c.name;
        EXPECT_NE(units.find(char16_t{0xFFFD}), std::u16string::npos) << c.name;
    }
    EXPECT_EQ(Utf16_To_Utf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx") << "lone surrogate";
}

TEST(Utf, DecodesUtf16BytesAndWindows1252)
{
    EXPECT_EQ(Utf16_Bytes_To_Utf16(std::string("A\0\xAC\x20", 4), false), (std::u16string{u'A', 0x20AC}));
    EXPECT_EQ(Utf16_Bytes_To_Utf16(std::string("\0A\x20\xAC\x01", 5), true), (std::u16string{u'A', 0x20AC}));
    EXPECT_EQ(Windows1252_To_Utf16("\x80\x81\x9F\xE9"), (std::u16string{0x20AC, 0x0081, 0x0178, 0x00E9}));
}

TEST(Utf, LowBytesCountUtf16Units)
{
    EXPECT_EQ(Utf16_Low_Bytes("Pump\u00E9\u20AC", 31), "Pump\xE9\xAC");
    EXPECT_EQ(Utf16_Low_Bytes(std::string(40, 'n'), 31), std::string(31, 'n'));
    // A character outside the basic plane takes two units: both count against the limit.
    EXPECT_EQ(Utf16_Low_Bytes("ab\U0001F600c", 3), "ab\x3D");
}

}  // namespace
}  // namespace lantrov
