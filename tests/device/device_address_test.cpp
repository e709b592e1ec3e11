#include "device/device_address.h"

#include <gtest/gtest.h>

namespace lantrov::device {
namespace {

TEST(Device_Address, ReadsEachFieldAsDecimalInHostByteOrder)
{
    struct Case {
        const char* text;
        std::optional<std::uint32_t> address;
    };
    for (const Case& c : {Case{"192.168.002.205", 0xC0A802CD}, Case{"192.168.010.020", 0xC0A80A14},
                          Case{"010.000.000.008", 0x0A000008}, Case{"127.0.0.1", 0x7F000001},
                          Case{"255.255.255.255", 0xFFFFFFFF}, Case{"0.0.0.0", 0}, Case{"1.2.3.a", std::nullopt},
                          Case{"localhost", std::nullopt}}) {
        EXPECT_EQ(Device_Address(c.text), c.address) << c.text;
    }
}

TEST(Device_Address, WritesAddressesWithoutLeadingZeros)
{
    EXPECT_EQ(Address_Text(0xC0A802CD), "192.168.2.205");
    EXPECT_EQ(Hex_Address(0x07A00), "0x07A00");
    EXPECT_EQ(Hex_Address(0x80000), "0x80000");
}

}  // namespace
}  // namespace lantrov::device
