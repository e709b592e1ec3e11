/*
 * Tests Load_Par_Gen and Save_Par_Gen, which read and write a TPar_Gen record as XML, with one
 * element per key under a root followed by a version comment. Load_Text and In_Root build such a
 * file in a temporary directory, so each test only states its keys. Loading uses the record's
 * defaults when there is no file, and Key_Missing_Par_Gen for keys absent from an existing file;
 * the two differ only in MODBUS_SLAVE_READ_INPUT_REGISTER. Save tests pin the exact bytes written
 * and check that a saved record loads back equal.
 */
#include "params/par_gen_file.h"

#include "common/error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>

namespace lantrov::params {
namespace {

using test::Read_Bytes;
using test::Temp_Dir;
using test::Write_Bytes;

// Writes the text to ParGen.xml in a new temporary directory and loads it; an Error from
// Load_Par_Gen reaches the caller, which NotXmlIsAnErrorWithTheParsersMessage relies on.
TPar_Gen Load_Text(const std::string& xml_text)
{
    Temp_Dir dir;
    Write_Bytes(dir / "ParGen.xml", xml_text);
    return Load_Par_Gen(dir / "ParGen.xml");
}

std::string In_Root(const std::string& keys)
{
    // Appends the trailing comment as Save_Par_Gen writes it, so a test file has the same shape as
    // a saved one.
    return "<Par_Gen>" + keys + "</Par_Gen><!--SW_VERSION = 1.001-->";
}

TEST(Load_Par_Gen, NoFileGivesTheNoFileColumn)
{
    Temp_Dir dir;
    const TPar_Gen p = Load_Par_Gen(dir / "ParGen.xml");
    EXPECT_EQ(p.OPC_UA_Client_IP1 + "." + p.OPC_UA_Client_IP2 + "." + p.OPC_UA_Client_IP3 + "." + p.OPC_UA_Client_IP4,
              "192.168.0.5");
    EXPECT_EQ(p.OPC_UA_Client_SM1 + "." + p.OPC_UA_Client_SM2 + "." + p.OPC_UA_Client_SM3 + "." + p.OPC_UA_Client_SM4,
              "255.255.255.0");
    EXPECT_EQ(p.OPC_UA_Client_GAT1 + "." + p.OPC_UA_Client_GAT2 + "." + p.OPC_UA_Client_GAT3 + "." +
                  p.OPC_UA_Client_GAT4,
              "192.168.0.1");
    EXPECT_FALSE(p.OPC_UA_Client_EN_GAT);
    EXPECT_FALSE(p.Eth_Conn_Enable_DNS);
    EXPECT_EQ(p.Eth_Conn_Primary_DNS1 + "." + p.Eth_Conn_Primary_DNS2 + "." + p.Eth_Conn_Primary_DNS3 + "." +
                  p.Eth_Conn_Primary_DNS4,
              "8.8.8.8");
    EXPECT_EQ(p.Eth_Conn_Secondary_DNS1 + "." + p.Eth_Conn_Secondary_DNS2 + "." + p.Eth_Conn_Secondary_DNS3 + "." +
                  p.Eth_Conn_Secondary_DNS4,
              "8.8.4.4");
    EXPECT_EQ(p.MODBUS_SLAVE_SERIAL, 0);
    // 7 is an index into the baud rate list, not a rate.
    EXPECT_EQ(p.MODBUS_SLAVE_BAUDRATE, 7);
    EXPECT_EQ(p.MODBUS_SLAVE_PARITY, 0);
    EXPECT_EQ(p.MODBUS_SLAVE_STOPBITS, 0);
    EXPECT_EQ(p.MODBUS_SLAVE_IDDEVICE, "10");
    EXPECT_FALSE(p.MODBUS_SLAVE_READ_INPUT_REGISTER);
    EXPECT_FALSE(p.NTP_Server_URL.empty());
    EXPECT_EQ(p.NTP_Poll_Time, "1000");
    EXPECT_EQ(p, TPar_Gen{});
}

TEST(Load_Par_Gen, RootWithoutKeysGivesTheKeyMissingColumn)
{
    // The root is present but empty, so every key takes its key-missing value, which differs from
    // the no-file record only in the input register flag.
    const TPar_Gen p = Load_Text(In_Root(""));
    EXPECT_TRUE(p.MODBUS_SLAVE_READ_INPUT_REGISTER);
    TPar_Gen expected;
    expected.MODBUS_SLAVE_READ_INPUT_REGISTER = true;
    EXPECT_EQ(p, expected);
    EXPECT_EQ(Key_Missing_Par_Gen(), expected);
}

TEST(Load_Par_Gen, FirstNodeIsTheRootWhateverItIs)
{
    const std::string keys = "<OPC_UA_Client_IP1>10</OPC_UA_Client_IP1>";
    // The root's name is not compared, so keys under any first element are read.
    EXPECT_EQ(Load_Text("<Other>" + keys + "</Other>").OPC_UA_Client_IP1, "10") << "the name is not checked";
    // A declaration or comment that comes first is taken as the root; it has no key children, so
    // every field takes its key-missing value and IP1 is not read.
    EXPECT_EQ(Load_Text("<?xml version=\"1.0\"?>" + In_Root(keys)), Key_Missing_Par_Gen()) << "declaration first";
    EXPECT_EQ(Load_Text("<!-- c -->" + In_Root(keys)), Key_Missing_Par_Gen()) << "comment first";
}

// A label for failure output, the keys placed inside the root, and a predicate the loaded record
// must satisfy.
struct Key_Case {
    const char* name;
    std::string keys;
    std::function<bool(const TPar_Gen&)> holds;
};

TEST(Load_Par_Gen, EachKeyOnItsOwn)
{
    const std::string long_name(10000, 'N');
    // The first of two equal keys wins, unknown names are skipped and names match with case. Only
    // the exact text 1 sets a flag. An index that is not an int, or is too large for one, takes
    // its list default; a number outside the list is kept. Texts stay as written. A key holding
    // elements or a comment counts as missing. Entities are decoded.
    const Key_Case cases[] = {
        {"any order, first of two wins, other names ignored",
         "<NTP_Poll_Time>5</NTP_Poll_Time><Unknown>x</Unknown><OPC_UA_Client_IP4>7</OPC_UA_Client_IP4>"
         "<NTP_Poll_Time>6</NTP_Poll_Time>",
         [](const TPar_Gen& p) { return p.NTP_Poll_Time == "5" && p.OPC_UA_Client_IP4 == "7"; }},
        {"names compare with case", "<ntp_poll_time>5</ntp_poll_time>",
         [](const TPar_Gen& p) { return p.NTP_Poll_Time == "1000"; }},
        {"flag \"1\"", "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>",
         [](const TPar_Gen& p) { return p.Eth_Conn_Enable_DNS; }},
        {"flags other than \"1\" are false",
         "<Eth_Conn_Enable_DNS>true</Eth_Conn_Enable_DNS><OPC_UA_Client_EN_GAT>01</OPC_UA_Client_EN_GAT>"
         "<Eth_Conn_DHCP_Cable> 1</Eth_Conn_DHCP_Cable><Eth_Conn_DHCP_WiFi>TRUE</Eth_Conn_DHCP_WiFi>"
         "<MODBUS_SLAVE_READ_INPUT_REGISTER>yes</MODBUS_SLAVE_READ_INPUT_REGISTER>",
         [](const TPar_Gen& p) {
             return !p.Eth_Conn_Enable_DNS && !p.OPC_UA_Client_EN_GAT && !p.Eth_Conn_DHCP_Cable &&
                    !p.Eth_Conn_DHCP_WiFi && !p.MODBUS_SLAVE_READ_INPUT_REGISTER;
         }},
        {"index not a number takes the list default",
         "<MODBUS_SLAVE_BAUDRATE>abc</MODBUS_SLAVE_BAUDRATE><MODBUS_SLAVE_SERIAL></MODBUS_SLAVE_SERIAL>"
         "<MODBUS_SLAVE_PARITY>99999999999</MODBUS_SLAVE_PARITY>",
         [](const TPar_Gen& p) {
             return p.MODBUS_SLAVE_BAUDRATE == 7 && p.MODBUS_SLAVE_SERIAL == 0 && p.MODBUS_SLAVE_PARITY == 0;
         }},
        {"index outside its list is kept",
         "<MODBUS_SLAVE_BAUDRATE>9</MODBUS_SLAVE_BAUDRATE><MODBUS_SLAVE_PARITY>-1</MODBUS_SLAVE_PARITY>"
         "<MODBUS_SLAVE_STOPBITS>$A</MODBUS_SLAVE_STOPBITS>",
         [](const TPar_Gen& p) {
             // $A is read as hexadecimal 10 and stored as it is.
             return p.MODBUS_SLAVE_BAUDRATE == 9 && p.MODBUS_SLAVE_PARITY == -1 && p.MODBUS_SLAVE_STOPBITS == 10;
         }},
        {"empty texts stay empty", "<NTP_Server_URL></NTP_Server_URL><Eth_Conn_Device_Name/>",
         [](const TPar_Gen& p) { return p.NTP_Server_URL.empty() && p.Eth_Conn_Device_Name.empty(); }},
        {"texts are kept as typed", "<OPC_UA_Client_IP1>010</OPC_UA_Client_IP1><NTP_Poll_Time> 7 </NTP_Poll_Time>",
         [](const TPar_Gen& p) { return p.OPC_UA_Client_IP1 == "010" && p.NTP_Poll_Time == " 7 "; }},
        {"a key with child elements is missing",
         "<OPC_UA_Client_IP1><v>10</v></OPC_UA_Client_IP1>"
         "<MODBUS_SLAVE_READ_INPUT_REGISTER><x/></MODBUS_SLAVE_READ_INPUT_REGISTER>",
         [](const TPar_Gen& p) { return p.OPC_UA_Client_IP1 == "192" && p.MODBUS_SLAVE_READ_INPUT_REGISTER; }},
        {"a key with mixed content is missing", "<OPC_UA_Client_IP2>1<!--c-->2</OPC_UA_Client_IP2>",
         [](const TPar_Gen& p) { return p.OPC_UA_Client_IP2 == "168"; }},
        {"a 10,000-character name is kept whole", "<Eth_Conn_Device_Name>" + long_name + "</Eth_Conn_Device_Name>",
         [&](const TPar_Gen& p) { return p.Eth_Conn_Device_Name == long_name; }},
        {"escaped characters", "<Eth_Conn_Device_Name>a&lt;b&amp;c</Eth_Conn_Device_Name>",
         [](const TPar_Gen& p) { return p.Eth_Conn_Device_Name == "a<b&c"; }},
    };
    for (const Key_Case& c : cases) {
        // Each case loads its own file, so one case's keys cannot affect another.
        EXPECT_TRUE(c.holds(Load_Text(In_Root(c.keys)))) << c.name;
    }
}

TEST(Load_Par_Gen, NotXmlIsAnErrorWithTheParsersMessage)
{
    for (const std::string& text : {std::string("<Par_Gen><OPC_UA_Client_IP1>1</Par_Gen>"),
                                    std::string("\x00\x01\xFF\xFEjunk", 8), std::string("")}) {
        try {
            Load_Text(text);
            // Reached only if loading returned normally.
            ADD_FAILURE() << "no error for " << text.size() << " bytes";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find("ParGen.xml"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("line 1"), std::string::npos) << error.what();
        }
    }
}

TEST(Save_Par_Gen, WritesEveryKeyInOrderWithTheVersionComment)
{
    Temp_Dir dir;
    // A leading zero, a set flag, an empty name and an index outside its list, to pin how each is
    // written.
    TPar_Gen p;
    p.OPC_UA_Client_IP1 = "010";
    p.OPC_UA_Client_EN_GAT = true;
    p.Eth_Conn_Device_Name = "";
    p.MODBUS_SLAVE_PARITY = -1;
    p.NTP_Server_URL = "ntp.example";
    Save_Par_Gen(p, dir / "ParGen.xml");
    // Two-space indent, one key per line in the record's order, flags as 0 or 1, indexes in
    // decimal, empty text as a self-closing element, then the comment after the root, every line
    // ending in a newline.
    EXPECT_EQ(Read_Bytes(dir / "ParGen.xml"),
              "<Par_Gen>\n"
              "  <OPC_UA_Client_IP1>010</OPC_UA_Client_IP1>\n"
              "  <OPC_UA_Client_IP2>168</OPC_UA_Client_IP2>\n"
              "  <OPC_UA_Client_IP3>0</OPC_UA_Client_IP3>\n"
              "  <OPC_UA_Client_IP4>5</OPC_UA_Client_IP4>\n"
              "  <OPC_UA_Client_SM1>255</OPC_UA_Client_SM1>\n"
              "  <OPC_UA_Client_SM2>255</OPC_UA_Client_SM2>\n"
              "  <OPC_UA_Client_SM3>255</OPC_UA_Client_SM3>\n"
              "  <OPC_UA_Client_SM4>0</OPC_UA_Client_SM4>\n"
              "  <OPC_UA_Client_GAT1>192</OPC_UA_Client_GAT1>\n"
              "  <OPC_UA_Client_GAT2>168</OPC_UA_Client_GAT2>\n"
              "  <OPC_UA_Client_GAT3>0</OPC_UA_Client_GAT3>\n"
              "  <OPC_UA_Client_GAT4>1</OPC_UA_Client_GAT4>\n"
              "  <OPC_UA_Client_EN_GAT>1</OPC_UA_Client_EN_GAT>\n"
              "  <Eth_Conn_Device_Name />\n"
              "  <Eth_Conn_DHCP_Cable>0</Eth_Conn_DHCP_Cable>\n"
              "  <Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>\n"
              "  <Eth_Conn_Enable_DNS>0</Eth_Conn_Enable_DNS>\n"
              "  <Eth_Conn_Primary_DNS1>8</Eth_Conn_Primary_DNS1>\n"
              "  <Eth_Conn_Primary_DNS2>8</Eth_Conn_Primary_DNS2>\n"
              "  <Eth_Conn_Primary_DNS3>8</Eth_Conn_Primary_DNS3>\n"
              "  <Eth_Conn_Primary_DNS4>8</Eth_Conn_Primary_DNS4>\n"
              "  <Eth_Conn_Secondary_DNS1>8</Eth_Conn_Secondary_DNS1>\n"
              "  <Eth_Conn_Secondary_DNS2>8</Eth_Conn_Secondary_DNS2>\n"
              "  <Eth_Conn_Secondary_DNS3>4</Eth_Conn_Secondary_DNS3>\n"
              "  <Eth_Conn_Secondary_DNS4>4</Eth_Conn_Secondary_DNS4>\n"
              "  <MODBUS_SLAVE_SERIAL>0</MODBUS_SLAVE_SERIAL>\n"
              "  <MODBUS_SLAVE_BAUDRATE>7</MODBUS_SLAVE_BAUDRATE>\n"
              "  <MODBUS_SLAVE_PARITY>-1</MODBUS_SLAVE_PARITY>\n"
              "  <MODBUS_SLAVE_STOPBITS>0</MODBUS_SLAVE_STOPBITS>\n"
              "  <MODBUS_SLAVE_IDDEVICE>10</MODBUS_SLAVE_IDDEVICE>\n"
              "  <MODBUS_SLAVE_READ_INPUT_REGISTER>0</MODBUS_SLAVE_READ_INPUT_REGISTER>\n"
              "  <NTP_Server_URL>ntp.example</NTP_Server_URL>\n"
              "  <NTP_Poll_Time>1000</NTP_Poll_Time>\n"
              "</Par_Gen>\n"
              "<!--SW_VERSION = 1.001-->\n");
}

// Every key with a value of its own, unlike its defaults and every other key's,
// so that a field written to or read from another key's element shows.
TEST(Save_Par_Gen, EveryKeyHasItsOwnElement)
{
    TPar_Gen p;
    p.OPC_UA_Client_IP1 = "11";
    p.OPC_UA_Client_IP2 = "12";
    p.OPC_UA_Client_IP3 = "13";
    p.OPC_UA_Client_IP4 = "14";
    p.OPC_UA_Client_SM1 = "21";
    p.OPC_UA_Client_SM2 = "22";
    p.OPC_UA_Client_SM3 = "23";
    p.OPC_UA_Client_SM4 = "24";
    p.OPC_UA_Client_GAT1 = "31";
    p.OPC_UA_Client_GAT2 = "32";
    p.OPC_UA_Client_GAT3 = "33";
    p.OPC_UA_Client_GAT4 = "34";
    p.OPC_UA_Client_EN_GAT = true;
    p.Eth_Conn_Device_Name = "Q7";
    p.Eth_Conn_DHCP_Cable = false;
    p.Eth_Conn_DHCP_WiFi = true;
    p.Eth_Conn_Enable_DNS = false;
    p.Eth_Conn_Primary_DNS1 = "41";
    p.Eth_Conn_Primary_DNS2 = "42";
    p.Eth_Conn_Primary_DNS3 = "43";
    p.Eth_Conn_Primary_DNS4 = "44";
    p.Eth_Conn_Secondary_DNS1 = "51";
    p.Eth_Conn_Secondary_DNS2 = "52";
    p.Eth_Conn_Secondary_DNS3 = "53";
    p.Eth_Conn_Secondary_DNS4 = "54";
    p.MODBUS_SLAVE_SERIAL = 1;
    p.MODBUS_SLAVE_BAUDRATE = 4;
    p.MODBUS_SLAVE_PARITY = 2;
    p.MODBUS_SLAVE_STOPBITS = 3;
    p.MODBUS_SLAVE_IDDEVICE = "17";
    p.MODBUS_SLAVE_READ_INPUT_REGISTER = true;
    p.NTP_Server_URL = "ntp.lan";
    p.NTP_Poll_Time = "600";
    // The bytes Save_Par_Gen must write for p; this text is also loaded back below, so both
    // directions are checked against it.
    const std::string file =
        "<Par_Gen>\n"
        "  <OPC_UA_Client_IP1>11</OPC_UA_Client_IP1>\n"
        "  <OPC_UA_Client_IP2>12</OPC_UA_Client_IP2>\n"
        "  <OPC_UA_Client_IP3>13</OPC_UA_Client_IP3>\n"
        "  <OPC_UA_Client_IP4>14</OPC_UA_Client_IP4>\n"
        "  <OPC_UA_Client_SM1>21</OPC_UA_Client_SM1>\n"
        "  <OPC_UA_Client_SM2>22</OPC_UA_Client_SM2>\n"
        "  <OPC_UA_Client_SM3>23</OPC_UA_Client_SM3>\n"
        "  <OPC_UA_Client_SM4>24</OPC_UA_Client_SM4>\n"
        "  <OPC_UA_Client_GAT1>31</OPC_UA_Client_GAT1>\n"
        "  <OPC_UA_Client_GAT2>32</OPC_UA_Client_GAT2>\n"
        "  <OPC_UA_Client_GAT3>33</OPC_UA_Client_GAT3>\n"
        "  <OPC_UA_Client_GAT4>34</OPC_UA_Client_GAT4>\n"
        "  <OPC_UA_Client_EN_GAT>1</OPC_UA_Client_EN_GAT>\n"
        "  <Eth_Conn_Device_Name>Q7</Eth_Conn_Device_Name>\n"
        "  <Eth_Conn_DHCP_Cable>0</Eth_Conn_DHCP_Cable>\n"
        "  <Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>\n"
        "  <Eth_Conn_Enable_DNS>0</Eth_Conn_Enable_DNS>\n"
        "  <Eth_Conn_Primary_DNS1>41</Eth_Conn_Primary_DNS1>\n"
        "  <Eth_Conn_Primary_DNS2>42</Eth_Conn_Primary_DNS2>\n"
        "  <Eth_Conn_Primary_DNS3>43</Eth_Conn_Primary_DNS3>\n"
        "  <Eth_Conn_Primary_DNS4>44</Eth_Conn_Primary_DNS4>\n"
        "  <Eth_Conn_Secondary_DNS1>51</Eth_Conn_Secondary_DNS1>\n"
        "  <Eth_Conn_Secondary_DNS2>52</Eth_Conn_Secondary_DNS2>\n"
        "  <Eth_Conn_Secondary_DNS3>53</Eth_Conn_Secondary_DNS3>\n"
        "  <Eth_Conn_Secondary_DNS4>54</Eth_Conn_Secondary_DNS4>\n"
        "  <MODBUS_SLAVE_SERIAL>1</MODBUS_SLAVE_SERIAL>\n"
        "  <MODBUS_SLAVE_BAUDRATE>4</MODBUS_SLAVE_BAUDRATE>\n"
        "  <MODBUS_SLAVE_PARITY>2</MODBUS_SLAVE_PARITY>\n"
        "  <MODBUS_SLAVE_STOPBITS>3</MODBUS_SLAVE_STOPBITS>\n"
        "  <MODBUS_SLAVE_IDDEVICE>17</MODBUS_SLAVE_IDDEVICE>\n"
        "  <MODBUS_SLAVE_READ_INPUT_REGISTER>1</MODBUS_SLAVE_READ_INPUT_REGISTER>\n"
        "  <NTP_Server_URL>ntp.lan</NTP_Server_URL>\n"
        "  <NTP_Poll_Time>600</NTP_Poll_Time>\n"
        "</Par_Gen>\n"
        "<!--SW_VERSION = 1.001-->\n";

    Temp_Dir dir;
    Save_Par_Gen(p, dir / "ParGen.xml");
    EXPECT_EQ(Read_Bytes(dir / "ParGen.xml"), file);
    // Loading the exact saved text gives p back, so no key is read into another key's field.
    EXPECT_EQ(Load_Text(file), p);

    // The flags the record above leaves at their defaults, read the other way round.
    const TPar_Gen flipped = Load_Text(In_Root(
        "<OPC_UA_Client_EN_GAT>0</OPC_UA_Client_EN_GAT><Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable>"
        "<Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi><Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>"
        "<MODBUS_SLAVE_READ_INPUT_REGISTER>0</MODBUS_SLAVE_READ_INPUT_REGISTER>"));
    // Each flag here is the opposite of p's, so a flag read from another key's element would show.
    EXPECT_FALSE(flipped.OPC_UA_Client_EN_GAT);
    EXPECT_TRUE(flipped.Eth_Conn_DHCP_Cable);
    EXPECT_FALSE(flipped.Eth_Conn_DHCP_WiFi);
    EXPECT_TRUE(flipped.Eth_Conn_Enable_DNS);
    EXPECT_FALSE(flipped.MODBUS_SLAVE_READ_INPUT_REGISTER);
}

TEST(Save_Par_Gen, LoadAfterSaveGivesTheSameRecord)
{
    Temp_Dir dir;
    TPar_Gen p;
    // Values the checks would reject, text needing escapes, a non-ASCII character and a blank-only
    // poll time must all survive a save and load, since the loader keeps texts as written.
    p.OPC_UA_Client_IP1 = "0x1F";
    p.OPC_UA_Client_GAT3 = "999";
    p.Eth_Conn_Device_Name = " Pump & <Valve> \u00E8 ";
    p.Eth_Conn_DHCP_Cable = p.Eth_Conn_DHCP_WiFi = p.Eth_Conn_Enable_DNS = true;
    p.Eth_Conn_Secondary_DNS4 = "";
    p.MODBUS_SLAVE_SERIAL = 1;
    p.MODBUS_SLAVE_BAUDRATE = 12;
    p.MODBUS_SLAVE_STOPBITS = 1;
    p.MODBUS_SLAVE_READ_INPUT_REGISTER = true;
    p.NTP_Poll_Time = "  ";
    Save_Par_Gen(p, dir / "ParGen.xml");
    EXPECT_EQ(Load_Par_Gen(dir / "ParGen.xml"), p);
}

TEST(Save_Par_Gen, FailureIsReportedWithThePath)
{
    Temp_Dir dir;
    try {
        // The subdirectory does not exist, so the write must fail and the Error message must
        // contain the full path.
        Save_Par_Gen(TPar_Gen{}, dir / "missing/ParGen.xml");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(dir / "missing/ParGen.xml"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace lantrov::params
