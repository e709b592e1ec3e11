#include "device/device_address.h"

#include <gtest/gtest.h>

namespace lantrov::device {
namespace {

TEST(Device_Address, ReadsEachFieldAsDecimalEvenWithLeadingZeros)
{
    struct Case {
        const char* text;
        std::uint32_t address;
    };
    for (const Case& c : {Case{"192.168.002.205", 0xC0A802CD}, Case{"192.168.010.020", 0xC0A80A14},
                          Case{"010.000.000.008", 0x0A000008}, Case{"127.0.0.1", 0x7F000001},
                          Case{"255.255.255.255", 0xFFFFFFFF}, Case{"0.0.0.0", 0}}) {
        EXPECT_EQ(Parse_Device_Address(c.text), c.address) << c.text;
    }
}

TEST(Device_Address, RefusesAnythingButFourDecimalFields)
{
    for (const char* text : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.a", "0001.2.3.4", " 1.2.3.4",
                             "1.2.3.4 ", "1..2.3", "-1.2.3.4", "0x10.1.1.1", "1.2.3.", "localhost", "1,2,3,4"}) {
        EXPECT_FALSE(Parse_Device_Address(text)) << '"' << text << '"';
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
