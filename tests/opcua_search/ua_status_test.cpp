#include "opcua_search/ua_status.h"

#include <gtest/gtest.h>

namespace lantrov::opcua_search {
namespace {

TEST(Status_Text, NamesTheSubCodeAndShowsTheWholeNumber)
{
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {status::Good, "Good (0x00000000)"},
        {status::BadTimeout, "BadTimeout (0x800A0000)"},
        {status::BadProtocolVersionUnsupported, "BadProtocolVersionUnsupported (0x80BE0000)"},
        {status::BadNoContinuationPoints | 0x0000040Fu, "BadNoContinuationPoints (0x804B040F)"},
        {0x80000000u, "Bad (0x80000000)"},
        {0x80FF0000u, "0x80FF0000"},
        {0x40000000u, "0x40000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(Status_Text(c.code), c.text) << std::hex << c.code;
}

}  // namespace
}  // namespace lantrov::opcua_search
