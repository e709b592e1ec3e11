#include "image/bank_dump.h"

#include "image/compile_state.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace lantrov::image {
namespace {

std::string Image_Of(const std::vector<std::uint8_t>& buffer, std::size_t length)
{
    return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
}

void Expect_Line(const std::string& listing, const std::string& line)
{
    EXPECT_NE(listing.find(line + "\n"), std::string::npos) << "no line \"" << line << "\" in:\n" << listing;
}

TEST(Bank_Dump, ListsBothBanksWithAddressesResolved)
{
    test::Temp_Dir dir;
    test::Write_Bytes(dir / "ParGen.xml",
                      "<Par_Gen><Eth_Conn_Device_Name>Pump\u00E8</Eth_Conn_Device_Name>"
                      "<NTP_Server_URL>10.1.2.3</NTP_Server_URL><MODBUS_SLAVE_SERIAL>0</MODBUS_SLAVE_SERIAL></Par_Gen>");
    test::Write_Bytes(
        dir / "OPC_UA_Client.xml",
        "<OPC_UA_Client><OPC_UA_Server_List><OPC_UA_Server Enable=\"1\" ServerAddress=\"S1\" "
        "Authorization=\"Anonymous\" UserName=\"\" Password=\"\" Certificate=\"\" PrivateKey=\"\" "
        "SecurityType=\"None\" SecurityPolicy=\"None\" Mnemonic=\"\"><OPC_UA_Variables><OPC_UA_Read_Var>"
        "<Variable Enable=\"1\" DisplayName=\"v\" NodeType=\"String\" NodeID=\"abc\" VarType=\"Int16\" "
        "NameSpaceIndex=\"1\" Time=\"1000\" Position=\"4\" Mnemonic=\"\"/></OPC_UA_Read_Var>"
        "<OPC_UA_Write_Var/></OPC_UA_Variables></OPC_UA_Server></OPC_UA_Server_List></OPC_UA_Client>");
    TCompile_State state;
    Compile_Banks(state, dir / "ParGen.xml", dir / "OPC_UA_Client.xml");

    const std::string bank1 = Image_Of(state.bank1_buffer, state.bank1_length);
    ASSERT_TRUE(Looks_Like_Bank1(bank1));
    const std::string listing1 = Dump_Bank1(bank1);
    Expect_Line(listing1, "    40  ip_address            192.168.0.10");
    Expect_Line(listing1, "    97  serial_flags          0x1 (RS232)");
    Expect_Line(listing1, "  1300  device_name           \"Pump\u00E8\"");
    Expect_Line(listing1, "  1572  opcua_table_address   0x80000");

    const std::string bank2 = Image_Of(state.bank2_buffer, state.bank2_length);
    EXPECT_FALSE(Looks_Like_Bank1(bank2));
    const std::string listing2 = Dump_Bank2(bank2, 0x80000);
    Expect_Line(listing2, "     8  ntp_address_add       0x8005D \"10.1.2.3\"");
    Expect_Line(listing2, "    16  server_address_add    0x80066 \"S1\"");
    Expect_Line(listing2, "    24  username_add          0x8005C \"\"");
    Expect_Line(listing2, "    60    Astring             0x80069 \"abc\"");
    Expect_Line(listing2, "    86    options             0x4 (on timer)");
}

TEST(Bank_Dump, DamagedImagesAreListedAsFarAsTheyGo)
{
    // A header claiming a server whose record is cut off.
    std::string short_image("\x01\0\0\0\xE8\x03\0\0\x10\0\x08\0\x10\0\x08\0\0", 17);
    EXPECT_NE(Dump_Bank2(short_image, 0x80000).find("do not fit"), std::string::npos);
    EXPECT_NE(Dump_Bank2("abc", 0x80000).find("shorter than its 16-byte header"), std::string::npos);

    // A text address outside the image, and a variable list pointing nowhere.
    std::string image(57, '\0');
    image[0] = 1;
    image[8] = '\xFF';
    image[16 + 32] = 5;  // num_requests
    image[16 + 36] = '\x10';
    image[16 + 39] = '\x7F';
    const std::string listing = Dump_Bank2(image, 0x80000);
    EXPECT_NE(listing.find("(outside the image)"), std::string::npos) << listing;
    EXPECT_NE(listing.find("lies outside the image"), std::string::npos) << listing;

    std::string bank1(2048, '\0');
    bank1[0] = 1;
    EXPECT_FALSE(Looks_Like_Bank1(bank1));
    EXPECT_NE(Dump_Bank1(bank1).find("(wrong: the bytes sum to 1)"), std::string::npos);
}

}  // namespace
}  // namespace lantrov::image
