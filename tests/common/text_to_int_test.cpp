#include "common/text_to_int.h"

#include <gtest/gtest.h>

#include <string>

namespace lantrov {
namespace {

struct Conversion_Case {
    const char* name;
    std::string text;
    std::int32_t expected;  // with default -1
};

class Text_To_Int_Def_Test : public ::testing::TestWithParam<Conversion_Case> {};

TEST_P(Text_To_Int_Def_Test, Converts)
{
    EXPECT_EQ(Text_To_Int_Def(GetParam().text, -1), GetParam().expected) << "text: \"" << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, Text_To_Int_Def_Test,
    ::testing::Values(
        Conversion_Case{"zero", "0", 0},
        Conversion_Case{"leading_zeros_stay_decimal", "010", 10},
        Conversion_Case{"leading_blanks", "   42", 42},
        Conversion_Case{"plus_sign", "+7", 7},
        Conversion_Case{"minus_sign", "-1", -1},
        Conversion_Case{"int32_max", "2147483647", 2147483647},
        Conversion_Case{"int32_min", "-2147483648", INT32_MIN},
        Conversion_Case{"many_leading_zeros", "000000000000000000000123", 123},
        Conversion_Case{"dollar_hex", "$FF", 255},
        Conversion_Case{"x_hex", "x1a", 26},
        Conversion_Case{"X_hex", "X1A", 26},
        Conversion_Case{"0x_hex", "0x10", 16},
        Conversion_Case{"0X_hex", "0X10", 16},
        Conversion_Case{"hex_after_blanks", "  $10", 16},
        Conversion_Case{"eight_hex_digits_are_a_bit_pattern", "$FFFFFFFF", -1},
        Conversion_Case{"hex_high_bit", "0x80000000", INT32_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Refused, Text_To_Int_Def_Test,
    ::testing::Values(
        Conversion_Case{"empty", "", -1},
        Conversion_Case{"only_blanks", "   ", -1},
        Conversion_Case{"lone_sign", "-", -1},
        Conversion_Case{"two_signs", "--1", -1},
        Conversion_Case{"lone_dollar", "$", -1},
        Conversion_Case{"lone_0x", "0x", -1},
        Conversion_Case{"trailing_blank", "5 ", -1},
        Conversion_Case{"decimal_point", "1.2", -1},
        Conversion_Case{"letters", "abc", -1},
        Conversion_Case{"blank_after_sign", "- 1", -1},
        Conversion_Case{"tab_before", "\t1", -1},
        Conversion_Case{"just_above_int32_max", "2147483648", -1},
        Conversion_Case{"just_below_int32_min", "-2147483649", -1},
        Conversion_Case{"huge_decimal", std::string(10000, '9'), -1},
        Conversion_Case{"nine_hex_digits", "$100000000", -1},
        Conversion_Case{"bad_hex_digit", "$1G", -1},
        Conversion_Case{"signed_hex", "-$10", -1},
        Conversion_Case{"embedded_nul", std::string("1\0" "2", 3), -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Text_To_Int_Def, GivesTheCallersDefault)
{
    EXPECT_EQ(Text_To_Int_Def("junk", 1234), 1234);
    EXPECT_EQ(Text_To_Int_Def("-1", 1234), -1);
}

TEST(Text_To_Int, TellsZeroFromNotANumber)
{
    EXPECT_EQ(Text_To_Int("0"), 0);
    EXPECT_EQ(Text_To_Int("$0"), 0);
    EXPECT_EQ(Text_To_Int(" -12"), -12);
    EXPECT_EQ(Text_To_Int(""), std::nullopt);
    EXPECT_EQ(Text_To_Int("0 "), std::nullopt);
}

TEST(Text_To_Int64_Def, SixtyFourBitBounds)
{
    EXPECT_EQ(Text_To_Int64_Def("4294967295", -7), 4294967295LL);
    EXPECT_EQ(Text_To_Int64_Def("9223372036854775807", -7), INT64_MAX);
    EXPECT_EQ(Text_To_Int64_Def("-9223372036854775808", -7), INT64_MIN);
    EXPECT_EQ(Text_To_Int64_Def("9223372036854775808", -7), -7);
    EXPECT_EQ(Text_To_Int64_Def("$FFFFFFFFFFFFFFFF", -7), -1);
    EXPECT_EQ(Text_To_Int64_Def("$10000000000000000", -7), -7);
    EXPECT_EQ(Text_To_Int64_Def(" -5", -7), -5);
    EXPECT_EQ(Text_To_Int64_Def("5 ", -7), -7);
}

}  // namespace
}  // namespace lantrov
