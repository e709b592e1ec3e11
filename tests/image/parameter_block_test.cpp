/*
 * Tests the compile of the 2048-byte parameter block. Each test may write a ParGen.xml into a
 * temporary directory, then resets a TParameterBlock, reads the keys into it and into a
 * TOPC_UA_Main table, closes the block into a byte buffer and compares the bytes with a hand-built
 * preset image. The helpers write and read little-endian integers and dotted addresses at the
 * offsets the block uses. The last four bytes hold the sum of the 2044 bytes before them, so every
 * expected image also carries its recomputed checksum.
 */
#include "image/parameter_block.h"

#include "common/error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>

namespace lantrov::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low `size` bytes of value, least significant first, so Put(image, 52, 10000, 2)
// writes 0x10 then 0x27.
void Put(Bytes& image, std::size_t offset, std::uint32_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) image[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Reverses Put by joining `size` bytes least significant first, so the bytes 0x90 0xD0 0x03 0x00
// read back as 250000.
std::uint32_t Get(const Bytes& image, std::size_t offset, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(image[offset + i]) << (8 * i);
    return value;
}

void Put_Octets(Bytes& image, std::size_t offset, std::initializer_list<std::uint8_t> octets)
{
    for (std::uint8_t octet : octets) image[offset++] = octet;
}

std::string Octets_At(const Bytes& image, std::size_t offset)
{
    return std::to_string(image[offset]) + "." + std::to_string(image[offset + 1]) + "." +
           std::to_string(image[offset + 2]) + "." + std::to_string(image[offset + 3]);
}

// The preset image, written out from the layout: what every compile starts from.
Bytes Preset_Image()
{
    // The checksum at 2044 stays zero here, and each test writes the one its changes give. For the
    // plain preset that is 3466: 355 for each 250000, 165 for 9600, 567 + 765 + 1020 for the three
    // addresses, 55 + 56 + 56 for the three 16-bit values, 64 for the eight bytes of 8, and 8 for
    // 0x80000.
    Bytes image(2048, 0);
    Put(image, 0, 250000, 4);
    Put(image, 4, 250000, 4);
    Put(image, 12, 9600, 4);
    Put_Octets(image, 40, {192, 168, 2, 205});
    Put_Octets(image, 44, {255, 255, 255, 0});
    Put_Octets(image, 48, {255, 255, 255, 255});
    Put(image, 52, 10000, 2);
    Put(image, 54, 10001, 2);
    Put(image, 56, 10001, 2);
    for (std::size_t offset = 436; offset < 444; ++offset) image[offset] = 8;
    Put(image, 1572, 0x80000, 4);
    return image;
}

// Compiles bank 1 as a compile does; without `par_gen` there is no ParGen.xml.
Bytes Compile(const std::optional<std::string>& par_gen, TOPC_UA_Main& table)
{
    test::Temp_Dir dir;
    // The path is passed even when no file was written; the tests without ParGen.xml expect the
    // preset image and an untouched table from this call.
    if (par_gen) test::Write_Bytes(dir / "ParGen.xml", *par_gen);
    TParameterBlock block;
    Reset_Parameter_Block(block);
    Read_Parameter_Keys(block, table, dir / "ParGen.xml");
    // Set after the keys are read and before closing, so its byte 0x08 enters the checksum;
    // CloseWritesAtThePosition skips it and gets a sum 8 lower.
    block.opcua_table_address = 0x80000;
    Bytes buffer;
    // Closing at position 0 of an empty buffer must grow it to exactly one block and return that
    // end position.
    EXPECT_EQ(Close_Parameter_Block(block, buffer, 0), 2048u);
    return buffer;
}

// For tests that look only at the image and not at the table.
Bytes Compile(const std::optional<std::string>& par_gen)
{
    TOPC_UA_Main table;
    return Compile(par_gen, table);
}

std::string In_Root(const std::string& keys)
{
    return "<Par_Gen>" + keys + "</Par_Gen>";
}

TEST(Parameter_Block, WithoutParGenTheImageIsThePreset)
{
    Bytes expected = Preset_Image();
    // Only the checksum differs from the preset image when no ParGen.xml exists.
    Put_Octets(expected, 2044, {0x8A, 0x0D, 0x00, 0x00});  // 3466
    EXPECT_EQ(Compile(std::nullopt), expected);
}

TEST(Parameter_Block, EmptyParGenGivesTheKeyFallbacks)
{
    Bytes expected = Preset_Image();
    Put_Octets(expected, 40, {192, 168, 0, 10});
    Put_Octets(expected, 44, {255, 255, 255, 255});
    Put(expected, 400, 115200, 4);
    Put(expected, 24, 10, 4);
    Put_Octets(expected, 2044, {0x91, 0x0E, 0x00, 0x00});  // 3729

    TOPC_UA_Main table;
    // A stale value shows that reading an existing file clears the NTP address even when its key
    // is absent, and the poll time falls back to 1000.
    table.ntp_address = "left from before";
    EXPECT_EQ(Compile(In_Root(""), table), expected);
    EXPECT_EQ(table.ntp_address, "");
    EXPECT_EQ(table.ntp_poll, 1000u);
}

TEST(Parameter_Block, EveryKeyLandsInItsOwnBytes)
{
    // Each key holds a value of its own, unlike its fallback and every other
    // key's, so a key read into the wrong field shows in the image.
    const std::string par_gen = In_Root(
        "<OPC_UA_Client_IP1>11</OPC_UA_Client_IP1><OPC_UA_Client_IP2>12</OPC_UA_Client_IP2>"
        "<OPC_UA_Client_IP3>13</OPC_UA_Client_IP3><OPC_UA_Client_IP4>14</OPC_UA_Client_IP4>"
        "<OPC_UA_Client_SM1>21</OPC_UA_Client_SM1><OPC_UA_Client_SM2>22</OPC_UA_Client_SM2>"
        "<OPC_UA_Client_SM3>23</OPC_UA_Client_SM3><OPC_UA_Client_SM4>24</OPC_UA_Client_SM4>"
        "<OPC_UA_Client_GAT1>31</OPC_UA_Client_GAT1><OPC_UA_Client_GAT2>32</OPC_UA_Client_GAT2>"
        "<OPC_UA_Client_GAT3>33</OPC_UA_Client_GAT3><OPC_UA_Client_GAT4>34</OPC_UA_Client_GAT4>"
        "<OPC_UA_Client_EN_GAT>1</OPC_UA_Client_EN_GAT>"
        "<Eth_Conn_Device_Name>Q7</Eth_Conn_Device_Name>"
        "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable><Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>"
        "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>"
        "<Eth_Conn_Primary_DNS1>41</Eth_Conn_Primary_DNS1><Eth_Conn_Primary_DNS2>42</Eth_Conn_Primary_DNS2>"
        "<Eth_Conn_Primary_DNS3>43</Eth_Conn_Primary_DNS3><Eth_Conn_Primary_DNS4>44</Eth_Conn_Primary_DNS4>"
        "<Eth_Conn_Secondary_DNS1>51</Eth_Conn_Secondary_DNS1><Eth_Conn_Secondary_DNS2>52</Eth_Conn_Secondary_DNS2>"
        "<Eth_Conn_Secondary_DNS3>53</Eth_Conn_Secondary_DNS3><Eth_Conn_Secondary_DNS4>54</Eth_Conn_Secondary_DNS4>"
        "<MODBUS_SLAVE_SERIAL>0</MODBUS_SLAVE_SERIAL><MODBUS_SLAVE_BAUDRATE>5</MODBUS_SLAVE_BAUDRATE>"
        "<MODBUS_SLAVE_PARITY>1</MODBUS_SLAVE_PARITY><MODBUS_SLAVE_STOPBITS>1</MODBUS_SLAVE_STOPBITS>"
        "<MODBUS_SLAVE_IDDEVICE>17</MODBUS_SLAVE_IDDEVICE>"
        "<MODBUS_SLAVE_READ_INPUT_REGISTER>0</MODBUS_SLAVE_READ_INPUT_REGISTER>"
        "<NTP_Server_URL>ntp.lan</NTP_Server_URL><NTP_Poll_Time>600</NTP_Poll_Time>");

    Bytes expected = Preset_Image();
    // The slave address takes a full 4-byte field at 24.
    Put_Octets(expected, 24, {17, 0, 0, 0});
    Put_Octets(expected, 40, {11, 12, 13, 14});
    Put_Octets(expected, 44, {21, 22, 23, 24});
    Put_Octets(expected, 48, {31, 32, 33, 34});
    Put_Octets(expected, 97, {0x41});                   // RS232, input register off
    // Baud index 5 of the rate list gives 38400, which is 0x9600.
    Put_Octets(expected, 400, {0x00, 0x96, 0x00, 0x00});  // 38400
    Put_Octets(expected, 424, {1});                      // odd parity
    Put_Octets(expected, 430, {2});                      // two stop bits
    Put_Octets(expected, 1256, {0x01, 0x00});            // DHCP on the cable only
    Put_Octets(expected, 1300, {'Q', '7'});
    // The secondary DNS lies before the primary in the image, at 1340 against 1420.
    Put_Octets(expected, 1340, {51, 52, 53, 54});
    Put_Octets(expected, 1420, {41, 42, 43, 44});
    // 3466 of the preset, less its address, mask and gateway (567 + 765 + 1020),
    // plus 50 + 90 + 130 + 170 + 210 + 136 (Q7) + 1 + 65 + 150 + 1 + 2 + 17.
    Put_Octets(expected, 2044, {0x58, 0x08, 0x00, 0x00});  // 2136

    TOPC_UA_Main table;
    EXPECT_EQ(Compile(par_gen, table), expected);
    EXPECT_EQ(table.ntp_address, "ntp.lan");
    EXPECT_EQ(table.ntp_poll, 600u);
}

TEST(Parameter_Block, EveryBaudRateOfTheList)
{
    // Index i of MODBUS_SLAVE_BAUDRATE selects rates[i]; indices outside 0..7 are covered in
    // KeysIntoFields.
    const std::uint32_t rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (std::size_t index = 0; index < std::size(rates); ++index) {
        const Bytes image =
            Compile(In_Root("<MODBUS_SLAVE_BAUDRATE>" + std::to_string(index) + "</MODBUS_SLAVE_BAUDRATE>"));
        EXPECT_EQ(Get(image, 400, 4), rates[index]) << "index " << index;
    }
}

// Each case is checked either as an integer of `size` bytes at `offset`, or, when `octets` is set,
// as the dotted form of the four bytes there.
struct Key_Case {
    const char* name;
    std::string keys;
    std::size_t offset;
    std::size_t size;        // 4 with `octets` compares a dotted address
    std::uint32_t expected;  // for integers
    const char* octets;      // for addresses, else nullptr
};

TEST(Parameter_Block, KeysIntoFields)
{
    // Values are read as integers, with $ for hexadecimal, and then cut to their field: 300 keeps
    // its low byte 44, $14 is 20 and -1 is 255. An out-of-range baud index gives the preset 9600,
    // while text that is no number gives the fallback 115200. The RS232 bit 0x01 is set only for
    // the exact text 0, and DNS is on only for the exact text 1. Stop bits are stored as 2 when
    // their low byte is 1, so 257 also gives 2.
    const Key_Case cases[] = {
        {"IP4 300 stored as 44", "<OPC_UA_Client_IP4>300</OPC_UA_Client_IP4>", 40, 4, 0, "192.168.0.44"},
        {"address from the file", "<OPC_UA_Client_IP1>10</OPC_UA_Client_IP1><OPC_UA_Client_IP2>$14</OPC_UA_Client_IP2>"
                                  "<OPC_UA_Client_IP3>x</OPC_UA_Client_IP3><OPC_UA_Client_IP4>-1</OPC_UA_Client_IP4>",
         40, 4, 0, "10.20.0.255"},
        {"mask from the file", "<OPC_UA_Client_SM4>0</OPC_UA_Client_SM4>", 44, 4, 0, "255.255.255.0"},
        {"gateway off", "<OPC_UA_Client_EN_GAT>0</OPC_UA_Client_EN_GAT><OPC_UA_Client_GAT1>10</OPC_UA_Client_GAT1>"
                        "<OPC_UA_Client_GAT2>0</OPC_UA_Client_GAT2><OPC_UA_Client_GAT3>0</OPC_UA_Client_GAT3>"
                        "<OPC_UA_Client_GAT4>1</OPC_UA_Client_GAT4>",
         48, 4, 0, "255.255.255.255"},
        {"gateway on", "<OPC_UA_Client_EN_GAT>1</OPC_UA_Client_EN_GAT><OPC_UA_Client_GAT1>10</OPC_UA_Client_GAT1>",
         48, 4, 0, "10.168.0.1"},
        {"DNS on", "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS><Eth_Conn_Primary_DNS1>1</Eth_Conn_Primary_DNS1>",
         1420, 4, 0, "1.8.8.8"},
        {"DNS on, secondary fallbacks", "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>", 1340, 4, 0, "8.8.4.4"},
        {"DNS \"true\" is off", "<Eth_Conn_Enable_DNS>true</Eth_Conn_Enable_DNS>"
                                "<Eth_Conn_Primary_DNS1>1</Eth_Conn_Primary_DNS1>",
         1420, 4, 0, "0.0.0.0"},
        {"DNS \" 1\" is off", "<Eth_Conn_Enable_DNS> 1</Eth_Conn_Enable_DNS>", 1340, 4, 0, "0.0.0.0"},
        {"baud index 12", "<MODBUS_SLAVE_BAUDRATE>12</MODBUS_SLAVE_BAUDRATE>", 400, 4, 9600, nullptr},
        {"baud index -1", "<MODBUS_SLAVE_BAUDRATE>-1</MODBUS_SLAVE_BAUDRATE>", 400, 4, 9600, nullptr},
        {"baud not a number", "<MODBUS_SLAVE_BAUDRATE>fast</MODBUS_SLAVE_BAUDRATE>", 400, 4, 115200, nullptr},
        {"parity even", "<MODBUS_SLAVE_PARITY>2</MODBUS_SLAVE_PARITY>", 424, 1, 2, nullptr},
        {"parity low 8 bits", "<MODBUS_SLAVE_PARITY>258</MODBUS_SLAVE_PARITY>", 424, 1, 2, nullptr},
        {"two stop bits stored as 2", "<MODBUS_SLAVE_STOPBITS>1</MODBUS_SLAVE_STOPBITS>", 430, 1, 2, nullptr},
        {"one stop bit stored as 0", "<MODBUS_SLAVE_STOPBITS>0</MODBUS_SLAVE_STOPBITS>", 430, 1, 0, nullptr},
        {"stop bits 257 is byte 1, stored as 2", "<MODBUS_SLAVE_STOPBITS>257</MODBUS_SLAVE_STOPBITS>", 430, 1, 2,
         nullptr},
        {"slave address full 32 bits", "<MODBUS_SLAVE_IDDEVICE>70000</MODBUS_SLAVE_IDDEVICE>", 24, 4, 70000, nullptr},
        {"slave address -1", "<MODBUS_SLAVE_IDDEVICE>-1</MODBUS_SLAVE_IDDEVICE>", 24, 4, 0xFFFFFFFF, nullptr},
        {"RS485 with input register off", "<MODBUS_SLAVE_SERIAL>1</MODBUS_SLAVE_SERIAL>"
                                          "<MODBUS_SLAVE_READ_INPUT_REGISTER>0</MODBUS_SLAVE_READ_INPUT_REGISTER>",
         97, 1, 0x40, nullptr},
        {"RS232 with input register on", "<MODBUS_SLAVE_SERIAL>0</MODBUS_SLAVE_SERIAL>"
                                         "<MODBUS_SLAVE_READ_INPUT_REGISTER>1</MODBUS_SLAVE_READ_INPUT_REGISTER>",
         97, 1, 0x01, nullptr},
        {"serial \"00\" is not RS232", "<MODBUS_SLAVE_SERIAL>00</MODBUS_SLAVE_SERIAL>", 97, 1, 0, nullptr},
        {"DHCP cable and Wi-Fi", "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable><Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>",
         1256, 2, 3, nullptr},
        {"DHCP Wi-Fi only", "<Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>", 1256, 2, 2, nullptr},
    };
    for (const Key_Case& c : cases) {
        const Bytes image = Compile(In_Root(c.keys));
        if (c.octets) {
            EXPECT_EQ(Octets_At(image, c.offset), c.octets) << c.name;
        } else {
            EXPECT_EQ(Get(image, c.offset, c.size), c.expected) << c.name;
        }
        // Each case also recomputes the sum of bytes 0..2043 and compares it with the stored
        // checksum, so every changed field must be counted in it.
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < 2044; ++i) sum += image[i];
        EXPECT_EQ(Get(image, 2044, 4), sum) << c.name << ": checksum";
    }
}

TEST(Parameter_Block, DeviceNameKeepsItsFirst31Characters)
{
    // The 40 characters are cut to 31 at offsets 1300..1330, and byte 1331 stays zero after them.
    const Bytes image = Compile(In_Root("<Eth_Conn_Device_Name>" + std::string(40, 'A') + "</Eth_Conn_Device_Name>"));
    EXPECT_EQ(std::string(image.begin() + 1300, image.begin() + 1331), std::string(31, 'A'));
    EXPECT_EQ(image[1331], 0);

    // Each character is the low byte of its UTF-16 unit: e-grave 0xE8, euro sign U+20AC gives 0xAC.
    const Bytes accented = Compile(In_Root("<Eth_Conn_Device_Name>P\u00E8\u20AC</Eth_Conn_Device_Name>"));
    // P is 0x50 and the fourth byte is the zero after the name; read little-endian, the four bytes
    // make 0x00ACE850.
    EXPECT_EQ(Get(accented, 1300, 4), 0x00ACE850u);
}

TEST(Parameter_Block, NtpValuesGoToTheTable)
{
    TOPC_UA_Main table;
    // $10 is read as hexadecimal, so the poll time becomes 16.
    Compile(In_Root("<NTP_Server_URL>10.1.2.3</NTP_Server_URL><NTP_Poll_Time>$10</NTP_Poll_Time>"), table);
    EXPECT_EQ(table.ntp_address, "10.1.2.3");
    EXPECT_EQ(table.ntp_poll, 16u);

    // The name is kept as the device stores it: U+20AC gives its low byte 0xAC.
    Compile(In_Root("<NTP_Server_URL>n\u20AC</NTP_Server_URL>"), table);
    EXPECT_EQ(table.ntp_address, "n\xAC");

    // Without ParGen.xml the values are left as they were.
    table.ntp_poll = 77;
    table.ntp_address = "kept";
    Compile(std::nullopt, table);
    EXPECT_EQ(table.ntp_address, "kept");
    EXPECT_EQ(table.ntp_poll, 77u);
}

TEST(Parameter_Block, CloseWritesAtThePosition)
{
    TParameterBlock block;
    Reset_Parameter_Block(block);
    // The ten 0xEE bytes show that closing at position 4 keeps what lies before it and grows the
    // buffer to 4 + 2048 = 2052. The block was never given a table address, so its sum is the
    // preset's 3466 less 8.
    Bytes buffer(10, 0xEE);
    EXPECT_EQ(Close_Parameter_Block(block, buffer, 4), 2052u);
    ASSERT_EQ(buffer.size(), 2052u);
    EXPECT_EQ(buffer[3], 0xEE);
    EXPECT_EQ(Get(buffer, 4, 4), 250000u);
    EXPECT_EQ(Get(buffer, 4 + 2044, 4), 3458u) << "preset sum without the table address";
}

TEST(Parameter_Block, NotXmlStopsWithTheParsersMessage)
{
    test::Temp_Dir dir;
    // Bytes that are not XML make the read throw Error instead of falling back to the defaults.
    test::Write_Bytes(dir / "ParGen.xml", std::string("\x00\xFFjunk", 6));
    TParameterBlock block;
    TOPC_UA_Main table;
    Reset_Parameter_Block(block);
    EXPECT_THROW(Read_Parameter_Keys(block, table, dir / "ParGen.xml"), Error);
}

}  // namespace
}  // namespace lantrov::image
