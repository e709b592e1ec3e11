#include "opcua/node_id_text.h"
#include "opcua/opcua_server.h"

#include <gtest/gtest.h>

namespace lantrov::opcua {
namespace {

TEST(TOPC_UA_Variable, NewVariable)
{
    const TOPC_UA_Variable v;
    EXPECT_FALSE(v.Enable);
    EXPECT_EQ(v.StartBit, "0");
    EXPECT_EQ(v.NodeType(), "Numeric");
    EXPECT_EQ(v.NodeID(), "0");
    EXPECT_EQ(v.VarType(), "Boolean");
    EXPECT_TRUE(TOPC_UA_Server{}.Var_List_R.empty());
}

TEST(TOPC_UA_Variable, NumericNodeIdRange)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"5", 5},         {"4294967295", 4294967295u}, {"4294967296", 0}, {"-5", 0},
        {"abc", 0},       {"2147483648", 2147483648u}, {" 7", 7},         {"", 0},
    };
    for (const auto& [text, expected] : cases) {
        TOPC_UA_Variable v;
        v.numeric = 99;
        v.Set_NodeType("Numeric");
        v.Set_NodeID(text);
        EXPECT_EQ(v.numeric, expected) << text;
        EXPECT_EQ(v.NodeID(), std::to_string(expected)) << text;
    }
}

TEST(TOPC_UA_Variable, GuidNodeIdReadsBackUpperCase)
{
    TOPC_UA_Variable v;
    v.Set_NodeType("guid");
    v.Set_NodeID("abc");
    EXPECT_EQ(v.guide1, 0xABCu);
    EXPECT_EQ(v.NodeID(), "00000ABC-0000-0000-0000-000000000000");
    v.Set_NodeID("72962b91-fa75-4ae6-8d28-b404dc7daf63");
    EXPECT_EQ(v.NodeID(), "72962B91-FA75-4AE6-8D28-B404DC7DAF63");
}

TEST(TOPC_UA_Variable, NodeTypeSwitchKeepsIdentifiers)
{
    TOPC_UA_Variable v;
    v.Set_NodeType("String");
    v.Set_NodeID(" Line1.Speed ");
    v.Set_NodeType("Numeric");
    v.Set_NodeID("12");
    v.Set_NodeType("String");
    EXPECT_EQ(v.NodeID(), " Line1.Speed ");

    v.Set_NodeType("ByteString");
    v.Set_NodeID("\xC3\xBF\x01raw");
    EXPECT_EQ(v.NodeID(), "\xC3\xBF\x01raw");

    v.Set_NodeType("Opaque");  // no such type: Numeric
    EXPECT_EQ(v.NodeType(), "Numeric");
    v.identifierType = 2;
    EXPECT_EQ(v.NodeType(), "");
    EXPECT_EQ(v.NodeID(), "");
    v.Set_NodeID("77");
    EXPECT_EQ(v.numeric, 12u) << "a code without a name changes nothing";
}

TEST(TOPC_UA_Variable, VarTypeHasItsOwnFallbacks)
{
    TOPC_UA_Variable v;
    v.Set_VarType("double");
    EXPECT_EQ(v.dataType, 10);
    EXPECT_EQ(v.VarType(), "Double");
    v.Set_VarType("Real");
    EXPECT_EQ(v.dataType, 0);
    v.dataType = 99;
    EXPECT_EQ(v.VarType(), "Boolean");
    v.dataType = -1;
    EXPECT_EQ(v.VarType(), "Boolean");
}

TEST(Node_ID_Text, EachIdentifierKind)
{
    opcua_structure record{};
    record.numeric = 4294967295u;
    EXPECT_EQ(Node_ID_Text(record), "4294967295");

    record.identifierType = 3;
    EXPECT_EQ(Node_ID_Text(record), "") << "null text";
    record.stringname = "Pump \xC3\xA8";
    EXPECT_EQ(Node_ID_Text(record), "Pump \xC3\xA8");

    record.identifierType = 4;
    record.guide1 = 0xABC;
    record.guide4[7] = 0x5F;
    EXPECT_EQ(Node_ID_Text(record), "00000ABC-0000-0000-0000-00000000005F");

    record.identifierType = 5;
    record.byteString = "\xFF\x01";
    EXPECT_EQ(Node_ID_Text(record), "\xC3\xBF\x01") << "each byte one character";
    // An identifier holding a zero byte comes whole by its length, never cut short.
    record.byteString = "\xDE\xAD\x00\x01";
    record.byteStringLength = 4;
    EXPECT_EQ(Node_ID_Text(record), std::string("\xC3\x9E\xC2\xAD\x00\x01", 6));
    record.identifierType = 3;
    record.stringname = "a\0b";
    record.stringLength = 3;
    EXPECT_EQ(Node_ID_Text(record), std::string("a\0b", 3));

    record.identifierType = 1;
    EXPECT_EQ(Node_ID_Text(record), "");
}

}  // namespace
}  // namespace lantrov::opcua
