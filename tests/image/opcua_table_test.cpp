#include "image/opcua_table.h"

#include "common/error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace lantrov::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t Base = 0x80000;

// Attribute changes against the defaults: a value replaces, nullopt removes.
using Changes = std::vector<std::pair<std::string, std::optional<std::string>>>;

std::string Element(const std::string& name, Changes attributes, const Changes& changes, const std::string& content)
{
    for (const auto& [key, value] : changes) {
        auto it = std::find_if(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == key; });
        if (it == attributes.end()) {
            attributes.emplace_back(key, value);
        } else {
            it->second = value;
        }
    }
    std::string text = "<" + name;
    for (const auto& [key, value] : attributes) {
        if (value) text += " " + key + "=\"" + *value + "\"";
    }
    return content.empty() ? text + "/>" : text + ">" + content + "</" + name + ">";
}

// An enabled variable as the editor writes it: Int16, namespace 1, numeric 5, position 0, time 1000.
std::string Var(const Changes& changes = {})
{
    return Element("Variable",
                   {{"Enable", "1"},   {"DisplayName", "v"}, {"NodeType", "Numeric"}, {"NodeID", "5"},
                    {"VarType", "Int16"}, {"NameSpaceIndex", "1"}, {"VarArray", "Variable"}, {"Start", "0"},
                    {"Length", "0"}, {"OnChange", "0"}, {"OnCMD", "0"},   {"OnTimer", "0"},
                    {"Time", "1000"}, {"Position", "0"},   {"StartBit", "0"}, {"Swap", "0"},
                    {"Swap_Word", "0"}, {"Swap_All", "0"}, {"Mnemonic", ""}},
                   changes, "");
}

// An enabled anonymous server "S1" without security, holding `content`.
std::string Server_Element(const Changes& changes, const std::string& content)
{
    return Element("OPC_UA_Server",
                   {{"Enable", "1"}, {"ServerAddress", "S1"}, {"Authorization", "Anonymous"}, {"UserName", ""},
                    {"Password", ""}, {"Certificate", ""}, {"PrivateKey", ""}, {"SecurityType", "None"},
                    {"SecurityPolicy", "None"}, {"Mnemonic", ""}},
                   changes, content);
}

std::string Server(const Changes& changes, const std::string& read_vars, const std::string& write_vars)
{
    return Server_Element(changes, "<OPC_UA_Variables><OPC_UA_Read_Var>" + read_vars +
                                       "</OPC_UA_Read_Var><OPC_UA_Write_Var>" + write_vars +
                                       "</OPC_UA_Write_Var></OPC_UA_Variables>");
}

std::string Client_File(const std::string& servers)
{
    return "<OPC_UA_Client><OPC_UA_Server_List>" + servers + "</OPC_UA_Server_List></OPC_UA_Client>";
}

struct Compiled {
    TOPC_UA_Main table;
    Bytes image;
};

Compiled Compile(const std::string& file_text, const std::string& ntp_address = "", std::uint32_t ntp_poll = 1000)
{
    test::Temp_Dir dir;
    test::Write_Bytes(dir / "OPC_UA_Client.xml", file_text);
    Compiled out;
    out.table.ntp_address = ntp_address;
    out.table.ntp_poll = ntp_poll;
    Read_OPC_UA_Client(out.table, dir / "OPC_UA_Client.xml", Base);
    const std::size_t end = Write_OPC_UA_Table(out.table, out.image, 0);
    EXPECT_EQ(end, out.image.size());
    EXPECT_EQ(end, OPC_UA_Table_Size(out.table));
    return out;
}

const TOPC_UA_Var& Only_Var(const Compiled& compiled)
{
    return compiled.table.opcua_server.at(0).requests.at(0);
}

struct Image_Case {
    const char* name;
    std::string file;
    std::string ntp_address;
    Bytes expected;
};

TEST(OPC_UA_Table, ImagesByteForByte)
{
    const Image_Case cases[] = {
        {"no enabled server, NTP name 10.1.2.3 (the disabled server leaves nothing)",
         Client_File(Server({{"Enable", "0"}, {"UserName", "u"}}, Var(), Var())), "10.1.2.3",
         {0x00, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x11, 0x00, 0x08, 0x00, 0x10, 0x00, 0x08, 0x00,
          0x00, 0x31, 0x30, 0x2E, 0x31, 0x2E, 0x32, 0x2E, 0x33, 0x00}},
        {"one server S1 with one Int16 read variable",
         Client_File(Server({}, Var(), "")), "",
         {// header
          0x01, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x5C, 0x00, 0x08, 0x00, 0x10, 0x00, 0x08, 0x00,
          // server
          0x5D, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5C, 0x00, 0x08, 0x00, 0x5C, 0x00, 0x08, 0x00,
          0x5C, 0x00, 0x08, 0x00, 0x5C, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x01, 0x00, 0x00, 0x00, 0x38, 0x00, 0x08, 0x00,
          // variable
          0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x03, 0x01, 0x04, 0x00,
          0x00, 0x00, 0x02, 0x00,
          // empty text, "S1"
          0x00, 0x53, 0x31, 0x00}},
        {"server texts, codes, and characters above U+00FF keeping their low byte",
         Client_File(Server({{"ServerAddress", "\u00E9\u20AC"},
                             {"Authorization", "Username and Password"},
                             {"UserName", "u"},
                             {"Certificate", "C"},
                             {"SecurityType", "Sign and Encrypt"},
                             {"SecurityPolicy", "Basic 256"}},
                            "", "")),
         "n",
         {// header: E at 0x38, the NTP name at 0x39
          0x01, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x39, 0x00, 0x08, 0x00, 0x10, 0x00, 0x08, 0x00,
          // server: address 0x3B, auth 1, user 0x3E, password E, certificate 0x40, key E, type 3, policy 2, 0 at E
          0x3B, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x08, 0x00, 0x38, 0x00, 0x08, 0x00,
          0x40, 0x00, 0x08, 0x00, 0x38, 0x00, 0x08, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x38, 0x00, 0x08, 0x00,
          // E, "n", "\u00E9\u20AC" as E9 AC, "u", "C"
          0x00, 0x6E, 0x00, 0xE9, 0xAC, 0x00, 0x75, 0x00, 0x43, 0x00}},
        {"two servers, every server text its own, a string identifier each: the order of the texts shows",
         Client_File(Server({{"ServerAddress", "A"},
                             {"Authorization", "Username and Password"},
                             {"UserName", "u"},
                             {"Password", "pw"},
                             {"Certificate", "C"},
                             {"PrivateKey", "K"},
                             {"SecurityType", "Sign"},
                             {"SecurityPolicy", "Basic 128 RSA 15"}},
                            Var({{"NodeType", "String"}, {"NodeID", "ab"}}), "") +
                     Server({{"ServerAddress", "B"},
                             {"Authorization", "Certificate"},
                             {"Certificate", "CC"},
                             {"PrivateKey", "KK"},
                             {"SecurityType", "Sign and Encrypt"},
                             {"SecurityPolicy", "AES 128 SHA 256 RSA OAEP"}},
                            "", Var({{"NodeType", "String"}, {"NodeID", "xyz"}, {"OnChange", "1"}}))),
         "",
         {// header: two servers, E at 0xA8 for the empty NTP name
          0x02, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0xA8, 0x00, 0x08, 0x00, 0x10, 0x00, 0x08, 0x00,
          // server A: address 0xA9, auth 1, user 0xAB, password 0xAD, certificate 0xB0, key 0xB2,
          // type 2, policy 1, one variable at 0x60
          0xA9, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0xAB, 0x00, 0x08, 0x00, 0xAD, 0x00, 0x08, 0x00,
          0xB0, 0x00, 0x08, 0x00, 0xB2, 0x00, 0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
          0x01, 0x00, 0x00, 0x00, 0x60, 0x00, 0x08, 0x00,
          // server B: address 0xB4, auth 2, no user or password (E), certificate 0xB6, key 0xB9,
          // type 3, policy 4, one variable at 0x84
          0xB4, 0x00, 0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0xA8, 0x00, 0x08, 0x00, 0xA8, 0x00, 0x08, 0x00,
          0xB6, 0x00, 0x08, 0x00, 0xB9, 0x00, 0x08, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
          0x01, 0x00, 0x00, 0x00, 0x84, 0x00, 0x08, 0x00,
          // A's read variable: string "ab" at 0xBC
          0x01, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0xBC, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x03, 0x01, 0x04, 0x00,
          0x00, 0x00, 0x02, 0x00,
          // B's write variable: string "xyz" at 0xBE, on change
          0x01, 0x00, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00, 0xBE, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00,
          0x00, 0x00, 0x00, 0x00,
          // E, "A", "u", "pw", "C", "K", "B", "CC", "KK", then "ab" and "xyz" without terminators
          0x00, 0x41, 0x00, 0x75, 0x00, 0x70, 0x77, 0x00, 0x43, 0x00, 0x4B, 0x00, 0x42, 0x00, 0x43, 0x43,
          0x00, 0x4B, 0x4B, 0x00, 0x61, 0x62, 0x78, 0x79, 0x7A}},
    };
    for (const Image_Case& c : cases) EXPECT_EQ(Compile(c.file, c.ntp_address).image, c.expected) << c.name;
}

struct Identifier_Case {
    const char* name;
    const char* node_type;
    std::string node_id;
    std::uint16_t identifier_type;
    Bytes identifier;  // the 16 bytes of the record's identifier area
    Bytes text;        // the identifier's bytes at the end of the image
};

TEST(OPC_UA_Table, NodeIdentifiers)
{
    const Bytes no_text;
    // One server "S1" with one variable: the identifier area is at 60, the text at 96 (0x80060).
    const Identifier_Case cases[] = {
        {"numeric", "Numeric", "5", 0, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, no_text},
        {"numeric 2147483647", "Numeric", "2147483647", 0,
         {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, no_text},
        {"numeric 2147483648 keeps its unsigned value", "Numeric", "2147483648", 0,
         {0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, no_text},
        {"numeric 4294967295", "Numeric", "4294967295", 0,
         {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, no_text},
        {"numeric 4294967296 is out of range", "Numeric", "4294967296", 0,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, no_text},
        {"numeric -1 is out of range", "Numeric", "-1", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         no_text},
        {"numeric text that is no number", "Numeric", "12abc", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         no_text},
        {"numeric hexadecimal pattern", "Numeric", "$FFFFFFFE", 0,
         {0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, no_text},
        {"unknown node type is numeric", "Opaque", "9", 0, {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         no_text},
        {"string abc, no terminator", "String", "abc", 3,
         {3, 0, 0, 0, 0x60, 0x00, 0x08, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}, {0x61, 0x62, 0x63}},
        {"node type compared upper-cased", "STRING", "abc", 3,
         {3, 0, 0, 0, 0x60, 0x00, 0x08, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}, {0x61, 0x62, 0x63}},
        {"empty string takes no bytes", "String", "", 3, {0, 0, 0, 0, 0x60, 0x00, 0x08, 0x00, 0, 0, 0, 0, 0, 0, 0, 0},
         no_text},
        {"string counts UTF-16 code units, each stored as its low byte", "String", "a\u0141\U0001F600", 3,
         {4, 0, 0, 0, 0x60, 0x00, 0x08, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}, {0x61, 0x41, 0x3D, 0x00}},
        {"byte string", "ByteString", "AQID", 5, {4, 0, 0, 0, 0x60, 0x00, 0x08, 0x00, 0, 0, 0, 0, 0, 0, 0, 0},
         {0x41, 0x51, 0x49, 0x44}},
        {"GUID", "Guid", "01234567-89ab-CDEF-0123-456789ABCDEF", 4,
         {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, no_text},
        {"GUID shorter than 35 characters", "Guid", "01234567-89AB-CDEF-0123-456789ABCD", 4,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, no_text},
        {"GUID positions count characters, not UTF-8 bytes", "Guid", "0123456\u00E9-89AB-CDEF-0123-456789ABCDEF", 4,
         {0x00, 0x00, 0x00, 0x00, 0xAB, 0x89, 0xEF, 0xCD, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, no_text},
    };
    for (const Identifier_Case& c : cases) {
        const Bytes image =
            Compile(Client_File(Server({}, Var({{"NodeType", c.node_type}, {"NodeID", c.node_id}}), ""))).image;
        ASSERT_EQ(image.size(), 96 + c.text.size()) << c.name;
        EXPECT_EQ(image[58] | image[59] << 8, c.identifier_type) << c.name;
        EXPECT_EQ(Bytes(image.begin() + 60, image.begin() + 76), c.identifier) << c.name;
        EXPECT_EQ(Bytes(image.begin() + 93, image.begin() + 96), (Bytes{0x53, 0x31, 0x00})) << c.name;
        EXPECT_EQ(Bytes(image.begin() + 96, image.end()), c.text) << c.name;
    }
}

TEST(OPC_UA_Table, VariableRecordWithEveryFieldSet)
{
    // Each field holds bytes no other field holds, so a field out of place shows.
    const Bytes image = Compile(Client_File(Server(
        {}, Var({{"NodeType", "Guid"}, {"NodeID", "01234567-89AB-CDEF-0123-456789ABCDEF"}, {"NameSpaceIndex", "258"},
                 {"Position", "66051"}, {"Time", "67438087"}, {"VarType", "Float"}, {"StartBit", "9"},
                 {"VarArray", "Array"}, {"Start", "2"}, {"Length", "3"}, {"Swap_All", "1"}}),
        ""))).image;
    ASSERT_EQ(image.size(), 96u);
    EXPECT_EQ(Bytes(image.begin() + 56, image.begin() + 92),
              (Bytes{0x02, 0x01, 0x04, 0x00,                                   // namespaceIndex, identifierType
                     0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,           // data1, data2, data3
                     0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,           // data4
                     0x03, 0x02, 0x01, 0x00, 0x07, 0x06, 0x05, 0x04,           // position, time
                     0x09, 0x01, 0x44, 0x09, 0x08, 0x00, 0x0C, 0x00}));        // Atype to Tot
}

struct Field_Case {
    const char* name;
    bool is_read;
    Changes changes;
    std::function<std::uint32_t(const TOPC_UA_Var&)> field;
    std::uint32_t expected;
};

TEST(OPC_UA_Table, VariableFields)
{
    const auto start = [](const TOPC_UA_Var& v) -> std::uint32_t { return v.Start; };
    const auto tot = [](const TOPC_UA_Var& v) -> std::uint32_t { return v.Tot; };
    const auto options = [](const TOPC_UA_Var& v) -> std::uint32_t { return v.options; };
    const auto atype = [](const TOPC_UA_Var& v) -> std::uint32_t { return v.Atype; };
    const auto time = [](const TOPC_UA_Var& v) -> std::uint32_t { return v.time; };
    const auto start_bit = [](const TOPC_UA_Var& v) -> std::uint32_t { return v.StartBit; };
    const auto ns = [](const TOPC_UA_Var& v) -> std::uint32_t { return v.namespaceIndex; };
    const auto position = [](const TOPC_UA_Var& v) -> std::uint32_t { return v.position; };
    const Changes int32_array = {{"VarType", "Int32"}, {"VarArray", "Array"}, {"Start", "3"}, {"Length", "2"}};
    auto with = [](Changes changes, const Changes& more) {
        changes.insert(changes.end(), more.begin(), more.end());
        return changes;
    };

    const Field_Case cases[] = {
        {"Int32 array Start 3", true, int32_array, start, 12},
        {"Int32 array Length 2", true, int32_array, tot, 8},
        {"array Start missing: Start 0", true, with(int32_array, {{"Start", std::nullopt}}), start, 0},
        {"array Start missing: Tot is the size", true, with(int32_array, {{"Start", std::nullopt}}), tot, 4},
        {"array Length not an integer: Tot is the size", true, with(int32_array, {{"Length", "2.5"}}), tot, 4},
        {"array Start kept in 16 bits", true, with(int32_array, {{"Start", "20000"}}), start, 80000 & 0xFFFF},
        {"\"array\" is not \"Array\"", true, with(int32_array, {{"VarArray", "array"}}), start, 0},
        {"VarArray missing is a single variable", true, with(int32_array, {{"VarArray", std::nullopt}}), tot, 4},
        {"String, not an array: Start", true, {{"VarType", "String"}, {"Start", "0"}, {"Length", "20"}}, start, 0},
        {"String, not an array: Tot", true, {{"VarType", "String"}, {"Start", "0"}, {"Length", "20"}}, tot, 20},
        {"ByteString Start 2", true, {{"VarType", "bytestring"}, {"Start", "2"}, {"Length", "5"}}, start, 2},
        {"String without Length: Tot is the size 0", true, {{"VarType", "String"}, {"Length", std::nullopt}}, tot, 0},
        {"Boolean: Start", true, {{"VarType", "Boolean"}, {"Start", "3"}}, start, 0},
        {"Boolean: Tot", true, {{"VarType", "Boolean"}, {"Start", "3"}}, tot, 1},
        {"write array: Start", false, int32_array, start, 0},
        {"write array: Tot", false, int32_array, tot, 0},
        {"write OnCMD, OnTimer, Swap_Word", false, {{"OnCMD", "1"}, {"OnTimer", "1"}, {"Swap_Word", "1"}}, options,
         0x26},
        {"write OnChange, Swap, Swap_All", false, {{"OnChange", "1"}, {"Swap", "1"}, {"Swap_All", "1"}}, options, 0x51},
        {"write flags \"true\" and \"Y\" are not set", false, {{"OnChange", "true"}, {"Swap", "Y"}}, options, 0},
        {"read is timed and ignores the write triggers", true, {{"OnChange", "1"}, {"OnCMD", "1"}}, options, 0x04},
        {"read swaps", true, {{"Swap", "1"}, {"Swap_Word", "1"}}, options, 0x34},
        {"VarType compared upper-cased", true, {{"VarType", "double"}}, atype, 10},
        {"unknown VarType is Int8", true, {{"VarType", "Opaque"}}, atype, 1},
        {"unknown VarType takes one byte", true, {{"VarType", "Opaque"}}, tot, 1},
        {"read Time", true, {{"Time", "250"}}, time, 250},
        {"read Time -1 as its 32-bit pattern", true, {{"Time", "-1"}}, time, 0xFFFFFFFF},
        {"write Time not an integer is 0", false, {{"Time", "soon"}}, time, 0},
        {"StartBit low 8 bits", true, {{"StartBit", "259"}}, start_bit, 3},
        {"StartBit not an integer is 0", true, {{"StartBit", "b"}}, start_bit, 0},
        {"StartBit missing is 0", true, {{"StartBit", std::nullopt}}, start_bit, 0},
        {"NameSpaceIndex low 16 bits", true, {{"NameSpaceIndex", "65538"}}, ns, 2},
        {"Position hexadecimal", false, {{"Position", "$10"}}, position, 16},
    };
    for (const Field_Case& c : cases) {
        const std::string var = Var(c.changes);
        const Compiled compiled = Compile(Client_File(Server({}, c.is_read ? var : "", c.is_read ? "" : var)));
        EXPECT_EQ(Only_Var(compiled).is_read, c.is_read ? 1 : 0) << c.name;
        EXPECT_EQ(c.field(Only_Var(compiled)), c.expected) << c.name;
    }
}

TEST(OPC_UA_Table, ServersAndVariablesThatCount)
{
    const std::string disabled_var = "<Variable Enable=\"0\"/>";
    const std::string file = Client_File(
        // 1: its only variable is disabled
        Server({{"ServerAddress", "A"}}, disabled_var, "<!-- none -->") + "<!-- between --><?note servers?>" +
        // 2: disabled, and incomplete, which does not matter
        "<OPC_UA_Server Enable=\"0\"/>" +
        // 3: the write list written first still follows the read list
        Server_Element({{"ServerAddress", "C"}},
                       "<OPC_UA_Variables><OPC_UA_Write_Var>" + disabled_var + "<?pi?>" + Var({{"Position", "20"}}) +
                    "</OPC_UA_Write_Var><OPC_UA_Read_Var>" + Var({{"Position", "10"}}) +
                    "</OPC_UA_Read_Var></OPC_UA_Variables>") +
        // 4: no variables
        Server({{"ServerAddress", "D"}}, "", ""));

    const Compiled compiled = Compile(file);
    const TOPC_UA_Main& table = compiled.table;
    ASSERT_EQ(table.server_number, 3u);
    ASSERT_EQ(table.opcua_server.size(), 3u);
    const TOPC_UA_Server& a = table.opcua_server[0];
    const TOPC_UA_Server& c = table.opcua_server[1];
    const TOPC_UA_Server& d = table.opcua_server[2];
    EXPECT_EQ(a.server_address, "A");
    EXPECT_EQ(c.server_address, "C");
    EXPECT_EQ(d.server_address, "D");

    // Three server records from 16, two variable records from 136, E at 208.
    const std::uint32_t e = Base + 208;
    EXPECT_EQ(table.opcua_server_add, Base + 16);
    EXPECT_EQ(a.num_requests, 0u);
    EXPECT_EQ(a.requests_add, Base + 136) << "where the next server's variables begin";
    EXPECT_EQ(c.num_requests, 2u);
    EXPECT_EQ(c.requests_add, Base + 136);
    ASSERT_EQ(c.requests.size(), 2u);
    EXPECT_EQ(c.requests[0].is_read, 1);
    EXPECT_EQ(c.requests[0].position, 10u);
    EXPECT_EQ(c.requests[1].is_read, 0);
    EXPECT_EQ(c.requests[1].position, 20u);
    EXPECT_EQ(d.num_requests, 0u);
    EXPECT_EQ(d.requests_add, e) << "the last server points at E";
    EXPECT_EQ(table.ntp_address_add, e);
    EXPECT_EQ(a.server_address_add, e + 1);
    EXPECT_EQ(c.server_address_add, e + 3);
    EXPECT_EQ(d.server_address_add, e + 5);
    EXPECT_EQ(compiled.image.size(), 208u + 1 + 6);
}

TEST(OPC_UA_Table, MegabyteTextsKeepTheirLength)
{
    const std::size_t mega = 1 << 20;
    const std::string big(mega, 'k');
    const Compiled compiled = Compile(Client_File(
        Server({{"PrivateKey", big}}, Var({{"NodeType", "ByteString"}, {"NodeID", big}}), "")));
    // 92 bytes of records and E, "S1", the key and its zero, then the identifier.
    ASSERT_EQ(compiled.image.size(), 92 + 1 + 3 + mega + 1 + mega);
    EXPECT_EQ(Only_Var(compiled).byteString_add, Base + 96 + mega + 1);
    const std::uint32_t length = compiled.image[60] | compiled.image[61] << 8 | compiled.image[62] << 16 |
                                 static_cast<std::uint32_t>(compiled.image[63]) << 24;
    EXPECT_EQ(length, mega);
    EXPECT_EQ(compiled.image[96 + mega], 0);
    EXPECT_EQ(compiled.image.back(), 'k');
}

TEST(OPC_UA_Table, WithoutTheFileOnlyTheAddressesAreComputed)
{
    test::Temp_Dir dir;
    TOPC_UA_Main table;
    table.ntp_address = "pool";
    table.ntp_poll = 60;
    Read_OPC_UA_Client(table, dir / "OPC_UA_Client.xml", Base);
    Bytes image;
    EXPECT_EQ(Write_OPC_UA_Table(table, image, 0), 22u);
    EXPECT_EQ(image, (Bytes{0x00, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x11, 0x00, 0x08, 0x00,
                            0x10, 0x00, 0x08, 0x00, 0x00, 0x70, 0x6F, 0x6F, 0x6C, 0x00}));
}

// A comment after the document sends it through the full XML parser instead
// of the one-pass reader of the editor's form; both must read alike.
std::string Through_The_Parser(const std::string& file_text)
{
    return file_text + "<!-- c -->";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(OPC_UA_Table, EveryFormOfTheFileReadsAlike)
{
    const std::string kinds_of_variables =
        Var({{"NodeType", "String"}, {"NodeID", "ns=2;s=Tank.Level"}, {"VarType", "Float"}}) +
        Var({{"NodeType", "Guid"}, {"NodeID", "01234567-89AB-CDEF-0123-456789ABCDEF"}, {"VarArray", "Array"},
             {"Start", "1"}, {"Length", "2"}}) +
        Var({{"Enable", "0"}, {"NodeType", "String"}, {"NodeID", "skipped"}});
    const std::string canonical = Client_File(
        Server({{"UserName", "operator"}, {"Password", "secret"}}, kinds_of_variables,
               Var({{"NodeType", "ByteString"}, {"NodeID", "AQID"}, {"OnCMD", "1"}})) +
        Server({{"Enable", "0"}}, Var(), "") + Server({{"ServerAddress", "S3"}}, "", Var({{"Position", "9"}})));

    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"as the editor writes it", canonical},
        {"with a byte-order mark and a declaration",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + canonical},
        {"other attribute order, quotes and blanks",
         "<OPC_UA_Client >\n\t<OPC_UA_Server_List>\r\n"
         "<OPC_UA_Server Mnemonic='' SecurityPolicy = \"Basic 256\" SecurityType=\"Sign\" PrivateKey=\"\"\n"
         "  Certificate=\"\" Password='p\"w' UserName=\"u\" Authorization=\"Anonymous\" ServerAddress=\"h:4840\" "
         "Enable=\"1\" ><OPC_UA_Variables><OPC_UA_Write_Var>" +
             Var({{"Position", "5"}}) + "</OPC_UA_Write_Var ><OPC_UA_Read_Var>" +
             "<Variable Mnemonic=\"\" Position=\"3\" Time=\"100\" NameSpaceIndex=\"4\" VarType=\"Int32\" "
             "NodeID=\"77\" NodeType=\"Numeric\" DisplayName=\"d\" Enable=\"1\"/>" +
             "</OPC_UA_Read_Var></OPC_UA_Variables></OPC_UA_Server></OPC_UA_Server_List></OPC_UA_Client>\n"},
        {"references in values",
         Client_File(Server({{"ServerAddress", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
                             {"Certificate", "L1&#10;L2&#13;&#x20AC;&#8364;&#x1F600;"}},
                            Var({{"NodeType", "String"}, {"NodeID", "&#x41;&#66;"}}), ""))},
        {"only the first structure element of each name counts",
         "<OPC_UA_Client><Other><OPC_UA_Server_List/></Other><OPC_UA_Server_List>" +
             Server_Element({}, "<Note><OPC_UA_Variables/></Note><OPC_UA_Variables><OPC_UA_Read_Var>" +
                                    Var({{"Position", "1"}}) + "</OPC_UA_Read_Var><OPC_UA_Read_Var>" +
                                    Var({{"Position", "2"}}) + "</OPC_UA_Read_Var><OPC_UA_Write_Var/>"
                                    "</OPC_UA_Variables><OPC_UA_Variables><OPC_UA_Read_Var>" +
                                    Var({{"Position", "3"}}) +
                                    "</OPC_UA_Read_Var><OPC_UA_Write_Var/></OPC_UA_Variables>") +
             "</OPC_UA_Server_List><OPC_UA_Server_List>" + Server({}, Var(), "") +
             "</OPC_UA_Server_List></OPC_UA_Client>"},
        {"elements inside a variable are ignored",
         Client_File(Server({}, Replaced(Var(), "/>", "><Variable Enable=\"1\"/></Variable>"), ""))},
        {"of repeated attributes the first counts",
         Client_File(Server({}, Replaced(Var(), "Position=\"0\"", "Position=\"7\" Position=\"9\""), ""))},
        {"a disabled server may hold anything", Client_File("<OPC_UA_Server Enable=\"0\"><Junk/></OPC_UA_Server>" +
                                                            Server({}, Var(), ""))},
        {"texts beyond ASCII", Client_File(Server({{"ServerAddress", "Z\u00FCrich \u20AC"}},
                                                  Var({{"NodeType", "String"}, {"NodeID", "\u0141\u00F3d\u017A"}}),
                                                  ""))},
    };
    const Bytes canonical_image = Compile(canonical).image;
    for (const auto& c : cases) {
        const Compiled compiled = Compile(c.file);
        EXPECT_EQ(compiled.image, Compile(Through_The_Parser(c.file)).image) << c.name;
        if (c.file.ends_with(canonical)) {
            EXPECT_EQ(compiled.image, canonical_image) << c.name;
        }
    }

    // What the cases above read, checked once through the quicker reader.
    const Compiled canonical_table = Compile(canonical);
    ASSERT_EQ(canonical_table.table.opcua_server.size(), 2u);
    EXPECT_EQ(canonical_table.table.opcua_server[0].requests.size(), 3u);
    EXPECT_EQ(canonical_table.table.opcua_server[0].requests[1].Start, 2u) << "Int16 array from element 1";
    EXPECT_EQ(canonical_table.table.opcua_server[0].requests[2].options, Option_On_Command);
    EXPECT_EQ(canonical_table.table.opcua_server[1].requests.at(0).position, 9u);

    const Compiled first_only = Compile(cases[4].file);
    ASSERT_EQ(first_only.table.opcua_server.size(), 1u);
    ASSERT_EQ(first_only.table.opcua_server[0].requests.size(), 1u);
    EXPECT_EQ(first_only.table.opcua_server[0].requests[0].position, 1u);

    EXPECT_EQ(Only_Var(Compile(cases[6].file)).position, 7u);
    const Compiled references = Compile(cases[3].file);
    EXPECT_EQ(references.table.opcua_server[0].server_address, "a&b<c>d\"e'f");
    EXPECT_EQ(references.table.opcua_server[0].cert, std::string("L1\nL2\r\xAC\xAC\x3D\x00", 10));
    EXPECT_EQ(Only_Var(references).Astring, "AB");
}

TEST(OPC_UA_Table, AttributeValuesAsTheXmlParserReadsThem)
{
    const struct {
        const char* name;
        std::string value;  // as written in the file
        Bytes expected;     // as stored in the image
    } cases[] = {
        {"line break as a reference", "a&#10;b", {0x61, 0x0A, 0x62}},
        {"literal line break becomes a blank", "a\nb", {0x61, 0x20, 0x62}},
        {"literal CR LF becomes one blank", "a\r\nb", {0x61, 0x20, 0x62}},
        {"literal tab becomes a blank", "a\tb", {0x61, 0x20, 0x62}},
        {"a reference and a literal line break", "a&#10;b\nc", {0x61, 0x0A, 0x62, 0x20, 0x63}},
        {"named entities", "&lt;&gt;&amp;&quot;&apos;", {0x3C, 0x3E, 0x26, 0x22, 0x27}},
        {"character reference above U+00FF", "&#x20AC;", {0xAC}},
        {"upper-case X is no reference", "&#X41;", {0x26, 0x23, 0x58, 0x34, 0x31, 0x3B}},
        {"a lone ampersand stays", "x&y", {0x78, 0x26, 0x79}},
    };
    for (const auto& c : cases) {
        const std::string file = Client_File(Server({{"ServerAddress", c.value}}, "", ""));
        for (const std::string& text : {file, Through_The_Parser(file)}) {
            const Bytes image = Compile(text).image;
            // One server without variables: E at 56, the address from 57.
            ASSERT_EQ(image.size(), 57 + c.expected.size() + 1) << c.name;
            EXPECT_EQ(Bytes(image.begin() + 57, image.end() - 1), c.expected) << c.name;
        }
    }
}

struct Error_Case {
    const char* name;
    std::string file;
    std::vector<std::string> fragments;  // each must appear in the message
};

TEST(OPC_UA_Table, FaultsStopTheReadingAndSayWhere)
{
    const std::string disabled_server = "<OPC_UA_Server Enable=\"0\"/>";
    const Error_Case cases[] = {
        {"not XML", "<OPC_UA_Client><OPC_UA_Server_List>", {"not valid XML"}},
        {"end tag does not match", "<OPC_UA_Client><OPC_UA_Server_List></OPC_UA_Client>", {"not valid XML"}},
        {"attribute without quotes", Client_File(Replaced(Server({}, "", ""), "Enable=\"1\"", "Enable=1")),
         {"not valid XML"}},
        {"no OPC_UA_Client", "<OPC_UA_Other/>", {"\"OPC_UA_Client\" is missing"}},
        {"no OPC_UA_Server_List", "<OPC_UA_Client/>", {"\"OPC_UA_Server_List\" is missing"}},
        {"no OPC_UA_Variables", Client_File(disabled_server + Server_Element({}, "<Other/>")),
         {"server 2:", "\"OPC_UA_Variables\" is missing"}},
        {"no OPC_UA_Write_Var",
         Client_File("<!-- c -->" + disabled_server +
                     Server_Element({}, "<OPC_UA_Variables><OPC_UA_Read_Var/></OPC_UA_Variables>")),
         {"server 2:", "\"OPC_UA_Write_Var\" is missing"}},
        {"server attribute missing", Client_File(Server({{"Mnemonic", std::nullopt}}, "", "")),
         {"server 1:", "attribute \"Mnemonic\" is missing"}},
        {"read variable attribute missing",
         Client_File(Server({}, "<Variable/>" + Var({{"Time", std::nullopt}}), "")),
         {"server 1, read variable 2:", "attribute \"Time\" is missing"}},
        {"write variable Position not an integer",
         Client_File(Server({}, Var(), Var() + "<!-- c -->" + Var({{"Enable", "0"}}) + Var({{"Position", "1.5"}}))),
         {"server 1, write variable 3:", "\"Position\" holds \"1.5\", which is not an integer"}},
        {"read Position not an integer", Client_File(Server({}, Var({{"Position", ""}}), "")),
         {"read variable 1:", "\"Position\""}},
        {"NameSpaceIndex not an integer", Client_File(Server({}, "", Var({{"NameSpaceIndex", "ns1"}}))),
         {"write variable 1:", "\"NameSpaceIndex\" holds \"ns1\""}},
        {"attribute name that differs only at its end",
         Client_File(Server({}, Replaced(Var(), "NameSpaceIndex=", "NameSpaceIndeX="), "")),
         {"read variable 1:", "attribute \"NameSpaceIndex\" is missing"}},
        {"read Time not an integer", Client_File(Server({}, Var({{"Time", "10ms"}}), "")),
         {"read variable 1:", "\"Time\" holds \"10ms\""}},
        {"huge value is shortened", Client_File(Server({}, Var({{"Position", std::string(1 << 20, '9')}}), "")),
         {"holds \"9999999999999999999999999999999999999999...\", which"}},
    };
    for (const Error_Case& c : cases) {
        test::Temp_Dir dir;
        const std::string path = dir / "OPC_UA_Client.xml";
        test::Write_Bytes(path, c.file);
        TOPC_UA_Main table;
        table.opcua_server.resize(1);
        table.opcua_server[0].server_address = "kept";
        try {
            Read_OPC_UA_Client(table, path, Base);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(path), std::string::npos) << c.name << ": " << message;
            for (const std::string& fragment : c.fragments) {
                EXPECT_NE(message.find(fragment), std::string::npos) << c.name << ": " << message;
            }
            EXPECT_LT(message.size(), 300u) << c.name;
        }
        ASSERT_EQ(table.opcua_server.size(), 1u) << c.name << ": the table is left as it was";
        EXPECT_EQ(table.opcua_server[0].server_address, "kept") << c.name;
    }
}

TEST(OPC_UA_Table, TypeSizes)
{
    const struct {
        const char* name;
        std::uint32_t size;
        bool is_string;
    } cases[] = {
        {"Boolean", 1, false},   {"Int8", 1, false},      {"UInt8", 1, false},   {"Int16", 2, false},
        {"UInt16", 2, false},    {"Int32", 4, false},     {"UInt32", 4, false},  {"Int64", 8, false},
        {"UInt64", 8, false},    {"Float", 4, false},     {"Double", 8, false},  {"String", 0, true},
        {"DateTime", 8, false},  {"Guid", 16, false},     {"ByteString", 0, true},
        {" int64 ", 8, false},   {"\tFloat\n", 4, false}, {"guid", 16, false},   {" BYTESTRING", 0, true},
        {"Str ing", 1, false},   {"Opaque", 1, false},    {"", 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Var_Type_Size(c.name), c.size) << c.name;
        EXPECT_EQ(Is_String_Type(c.name), c.is_string) << c.name;
    }
}

}  // namespace
}  // namespace lantrov::image
