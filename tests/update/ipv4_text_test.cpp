#include "update/ipv4_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace lantrov::update {
namespace {

using Octets = std::array<std::string, 4>;

struct Split_Case {
    const char* text;
    std::optional<Octets> octets;
};

TEST(Split_Device_IP, FillsTheFourFieldsOnlyFromAnAddressOfFourOctets)
{
    const Split_Case cases[] = {
        {"192.168.2.205", Octets{"192", "168", "2", "205"}},
        {"  10 . 0 .1. 255  ", Octets{"10", "0", "1", "255"}},
        {"192.168.002.205", Octets{"192", "168", "002", "205"}},
        {"0.0.0.0", Octets{"0", "0", "0", "0"}},
        {"192.168.2.256", std::nullopt},
        {"192.168.2", std::nullopt},
        {"192.168.2.205.7", std::nullopt},  // octet 4 is "205.7"
        {"", std::nullopt},
        {"a.b.c.d", std::nullopt},
        {"1..2.3", std::nullopt},
        {"-1.2.3.4", std::nullopt},
    };
    for (const Split_Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Split_Device_IP(c.text), c.octets);
    }
}

struct Parse_Case {
    const char* text;
    std::optional<std::array<std::uint8_t, 4>> address;
};

TEST(Parse_IPv4, ReadsEveryFieldAsDecimalAndNothingElse)
{
    using A = std::array<std::uint8_t, 4>;
    const Parse_Case cases[] = {
        {"127.0.0.1", A{127, 0, 0, 1}},
        {"192.168.010.020", A{192, 168, 10, 20}},  // never octal
        {"192.168.002.205", A{192, 168, 2, 205}},
        {"0000255.0.0.0", A{255, 0, 0, 0}},
        {" 10 .0.0. 1 ", A{10, 0, 0, 1}},
        {"192.168.2.256", std::nullopt},
        {"192.168.2", std::nullopt},
        {"192.168.2.1.", std::nullopt},
        {"192.168..1", std::nullopt},
        {"192.168.2.a", std::nullopt},
        {"0x7f.0.0.1", std::nullopt},
        {"localhost", std::nullopt},
        {"2130706433", std::nullopt},
        {"99999999999999999999.0.0.1", std::nullopt},
        {"+1.2.3.4", std::nullopt},
        {"-1.2.3.4", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"", std::nullopt},
    };
    for (const Parse_Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parse_IPv4(c.text), c.address);
    }
}

}  // namespace
}  // namespace lantrov::update
