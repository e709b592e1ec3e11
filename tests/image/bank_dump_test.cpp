/*
 * Tests the text listings of the two compiled memory banks. The first test writes a ParGen.xml and
 * an OPC_UA_Client.xml into a temporary folder and compiles both with Compile_Banks into one
 * TCompile_State. It then compares Dump_Bank1 and Dump_Bank2, run on the filled part of each
 * buffer, with the exact expected text of offsets, values and decoded flags. The second test
 * builds broken images by hand and checks that the listings name the fault instead of failing.
 * Looks_Like_Bank1 must accept the compiled first bank and refuse both the OPC UA table and a
 * block whose checksum is wrong.
 */
#include "image/bank_dump.h"

#include "image/compile_state.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace lantrov::image {
namespace {

// Copies the first `length` bytes of the buffer into a string, the form the dump functions take;
// `length` must not exceed buffer.size().
std::string Image_Of(const std::vector<std::uint8_t>& buffer, std::size_t length)
{
    return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
}

// A variable element with every attribute the reader needs; `attributes` adds the rest.
std::string Var(const std::string& attributes)
{
    // Every variable built here is enabled, so each one reaches the table; the caller's attributes
    // follow the fixed ones inside the same element.
    return "<Variable Enable=\"1\" DisplayName=\"v\" Mnemonic=\"\" " + attributes + "/>";
}

// Fields the ParGen text does not set, such as the IP address and the DNS servers, are still
// listed with the values the compiler fills in.
TEST(Bank_Dump, ListsEveryFieldOfBothBanks)
{
    test::Temp_Dir dir;
    // The non-ASCII device name must come out unchanged in the listing. The codes are listed as
    // decoded: baud-rate code 4 as 19200, stop-bits code 1 as two stop bits, and serial 0 as RS232
    // in serial_flags 0x41.
    test::Write_Bytes(dir / "ParGen.xml",
                      "<Par_Gen><Eth_Conn_Device_Name>Pump\u00E8</Eth_Conn_Device_Name>"
                      "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable><Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>"
                      "<OPC_UA_Client_EN_GAT>1</OPC_UA_Client_EN_GAT><NTP_Server_URL>10.1.2.3</NTP_Server_URL>"
                      "<MODBUS_SLAVE_SERIAL>0</MODBUS_SLAVE_SERIAL><MODBUS_SLAVE_BAUDRATE>4</MODBUS_SLAVE_BAUDRATE>"
                      "<MODBUS_SLAVE_PARITY>2</MODBUS_SLAVE_PARITY><MODBUS_SLAVE_STOPBITS>1</MODBUS_SLAVE_STOPBITS>"
                      "<MODBUS_SLAVE_IDDEVICE>7</MODBUS_SLAVE_IDDEVICE>"
                      "<MODBUS_SLAVE_READ_INPUT_REGISTER>0</MODBUS_SLAVE_READ_INPUT_REGISTER></Par_Gen>");
    // One server with every kind of identifier; each field holds a value no neighbour holds.
    test::Write_Bytes(
        dir / "OPC_UA_Client.xml",
        "<OPC_UA_Client><OPC_UA_Server_List><OPC_UA_Server Enable=\"1\" ServerAddress=\"S1\" "
        "Authorization=\"Username and Password\" UserName=\"op\" Password=\"pw\" Certificate=\"\" PrivateKey=\"K\" "
        "SecurityType=\"Sign\" SecurityPolicy=\"Basic 256\" Mnemonic=\"\"><OPC_UA_Variables><OPC_UA_Read_Var>" +
            Var("NodeType=\"Numeric\" NodeID=\"77\" VarType=\"Int32\" NameSpaceIndex=\"3\" VarArray=\"Array\" "
                "Start=\"1\" Length=\"2\" Time=\"100\" Position=\"7\" StartBit=\"1\" Swap=\"1\"") +
            Var("NodeType=\"String\" NodeID=\"abc\" VarType=\"Int16\" NameSpaceIndex=\"1\" Time=\"1000\" "
                "Position=\"4\"") +
            Var("NodeType=\"Guid\" NodeID=\"01234567-89AB-CDEF-0123-456789ABCDEF\" VarType=\"Guid\" "
                "NameSpaceIndex=\"2\" Time=\"200\" Position=\"9\" Swap_All=\"1\"") +
            "</OPC_UA_Read_Var><OPC_UA_Write_Var>" +
            Var("NodeType=\"ByteString\" NodeID=\"AQID\" VarType=\"ByteString\" NameSpaceIndex=\"5\" Time=\"300\" "
                "Position=\"10\" StartBit=\"6\" OnChange=\"1\" OnCMD=\"1\"") +
            "</OPC_UA_Write_Var></OPC_UA_Variables></OPC_UA_Server></OPC_UA_Server_List></OPC_UA_Client>");
    // One call compiles both files and fills both bank buffers and their lengths in the state.
    TCompile_State state;
    Compile_Banks(state, dir / "ParGen.xml", dir / "OPC_UA_Client.xml");

    const std::string bank1 = Image_Of(state.bank1_buffer, state.bank1_length);
    // ASSERT rather than EXPECT, so the listing is only compared for an image that passes the
    // bank-1 check; its checksum line then reads "(ok)".
    ASSERT_TRUE(Looks_Like_Bank1(bank1));
    EXPECT_EQ(Dump_Bank1(bank1), "bank 1: parameter block, 2048 bytes\n"
                                 "     0  fixed                 250000\n"
                                 "     4  fixed                 250000\n"
                                 "    12  fixed                 9600\n"
                                 "    24  modbus_id             7\n"
                                 "    40  ip_address            192.168.0.10\n"
                                 "    44  subnet_mask           255.255.255.255\n"
                                 "    48  gateway               192.168.0.1\n"
                                 "    52  fixed                 10000\n"
                                 "    54  fixed                 10001\n"
                                 "    56  fixed                 10001\n"
                                 "    97  serial_flags          0x41 (RS232, input register reading off)\n"
                                 "   400  baud_rate             19200\n"
                                 "   424  parity                2\n"
                                 "   430  stop_bits             2 (two)\n"
                                 "   436  data_bits             8\n"
                                 "  1256  dhcp_flags            0x1 (cable, no Wi-Fi)\n"
                                 "  1300  device_name           \"Pump\u00E8\"\n"
                                 "  1340  dns_secondary         8.8.4.4\n"
                                 "  1420  dns_primary           8.8.8.8\n"
                                 "  1572  opcua_table_address   0x80000\n"
                                 "  2044  checksum              3723 (ok)\n");

    // Records up to 200 (E, 0x800C8), then the texts: the NTP name at 0x800C9,
    // S1, op, pw, K, then abc and AQID without terminators.
    const std::string bank2 = Image_Of(state.bank2_buffer, state.bank2_length);
    // The OPC UA table must not be taken for a parameter block.
    EXPECT_FALSE(Looks_Like_Bank1(bank2));
    EXPECT_EQ(Dump_Bank2(bank2, 0x80000), "bank 2: OPC UA table at 0x80000, 228 bytes\n"
                                          "     0  server_number         1\n"
                                          "     4  ntp_poll              1000\n"
                                          "     8  ntp_address_add       0x800C9 \"10.1.2.3\"\n"
                                          "    12  opcua_server_add      0x80010\n"
                                          "server 1\n"
                                          "    16  server_address_add    0x800D2 \"S1\"\n"
                                          "    20  user_pass_auth_flag   1\n"
                                          "    24  username_add          0x800D5 \"op\"\n"
                                          "    28  password_add          0x800D8 \"pw\"\n"
                                          "    32  cert_add              0x800C8 \"\"\n"
                                          "    36  priv_key_add          0x800DB \"K\"\n"
                                          "    40  security_type         2\n"
                                          "    44  security_policy       2\n"
                                          "    48  num_requests          4\n"
                                          "    52  requests_add          0x80038\n"
                                          "  variable 1 (read)\n"
                                          "    56    namespaceIndex      3\n"
                                          "    58    identifierType      0 (numeric)\n"
                                          "    60    numeric             77\n"
                                          "    76    position            7\n"
                                          "    80    time                100\n"
                                          "    84    Atype               5\n"
                                          "    85    is_read             1\n"
                                          "    86    options             0x14 (on timer, swap)\n"
                                          "    87    StartBit            1\n"
                                          "    88    Start               4\n"
                                          "    90    Tot                 8\n"
                                          "  variable 2 (read)\n"
                                          "    92    namespaceIndex      1\n"
                                          "    94    identifierType      3 (string)\n"
                                          "    96    Astring             0x800DD \"abc\"\n"
                                          "   112    position            4\n"
                                          "   116    time                1000\n"
                                          "   120    Atype               3\n"
                                          "   121    is_read             1\n"
                                          "   122    options             0x4 (on timer)\n"
                                          "   123    StartBit            0\n"
                                          "   124    Start               0\n"
                                          "   126    Tot                 2\n"
                                          "  variable 3 (read)\n"
                                          "   128    namespaceIndex      2\n"
                                          "   130    identifierType      4 (GUID)\n"
                                          "   132    Guid                01234567-89AB-CDEF-0123-456789ABCDEF\n"
                                          "   148    position            9\n"
                                          "   152    time                200\n"
                                          "   156    Atype               13\n"
                                          "   157    is_read             1\n"
                                          "   158    options             0x44 (on timer, swap all)\n"
                                          "   159    StartBit            0\n"
                                          "   160    Start               0\n"
                                          "   162    Tot                 16\n"
                                          "  variable 4 (write)\n"
                                          "   164    namespaceIndex      5\n"
                                          "   166    identifierType      5 (byte string)\n"
                                          "   168    byteString          0x800E0 \"AQID\"\n"
                                          "   184    position            10\n"
                                          "   188    time                300\n"
                                          "   192    Atype               14\n"
                                          "   193    is_read             0\n"
                                          "   194    options             0x3 (on change, on command)\n"
                                          "   195    StartBit            6\n"
                                          "   196    Start               0\n"
                                          "   198    Tot                 0\n");
}

// Each broken image must still give a listing that says where it stops making sense.
TEST(Bank_Dump, DamagedImagesAreListedAsFarAsTheyGo)
{
    // A header claiming a server whose record is cut off.
    std::string short_image("\x01\0\0\0\xE8\x03\0\0\x10\0\x08\0\x10\0\x08\0\0", 17);
    // Seventeen bytes hold the header, which claims one server, and a single byte of its 40-byte
    // record.
    EXPECT_NE(Dump_Bank2(short_image, 0x80000).find("do not fit"), std::string::npos);
    // Three bytes cannot even hold the 16-byte header.
    EXPECT_NE(Dump_Bank2("abc", 0x80000).find("shorter than its 16-byte header"), std::string::npos);

    // A text address outside the image, and a variable list pointing nowhere.
    std::string image(57, '\0');
    image[0] = 1;
    // An NTP address of 0xFF lies below the base 0x80000, so its text cannot be looked up.
    image[8] = '\xFF';
    // Five requests are claimed at requests_add 0x7F000010, far past the end of the image.
    image[16 + 32] = 5;  // num_requests
    image[16 + 36] = '\x10';
    image[16 + 39] = '\x7F';
    const std::string listing = Dump_Bank2(image, 0x80000);
    EXPECT_NE(listing.find("(outside the image)"), std::string::npos) << listing;
    EXPECT_NE(listing.find("lies outside the image"), std::string::npos) << listing;

    // Every byte is zero but the first, so the bytes sum to 1 and the zero checksum at offset 2044
    // cannot match.
    std::string bank1(2048, '\0');
    bank1[0] = 1;
    EXPECT_FALSE(Looks_Like_Bank1(bank1));
    EXPECT_NE(Dump_Bank1(bank1).find("(wrong: the bytes sum to 1)"), std::string::npos);
}

}  // namespace
}  // namespace lantrov::image
