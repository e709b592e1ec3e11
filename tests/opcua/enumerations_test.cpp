#include "opcua/enumerations.h"
#include "opcua/var_types.h"

#include <gtest/gtest.h>

namespace lantrov::opcua {
namespace {

struct Enumeration_Case {
    const char* enumeration;
    std::int32_t code;
    const char* name;
    std::string (*to_name)(std::int32_t);
    std::int32_t (*to_code)(std::string_view);
};

// Every name of every enumeration, written out from the vocabulary's tables;
// the variable type codes are the OPC UA built-in type identifiers minus one.
TEST(Enumerations, EveryNameAndCodeBothWays)
{
    const Enumeration_Case cases[] = {
        {"authorization", 0, "Anonymous", Auth_Name, Auth_Code},
        {"authorization", 1, "Username and Password", Auth_Name, Auth_Code},
        {"authorization", 2, "Certificate", Auth_Name, Auth_Code},
        {"security type", 0, "None", Sec_Type_Name, Sec_Type_Code},
        {"security type", 1, "Sign", Sec_Type_Name, Sec_Type_Code},
        {"security type", 2, "Sign and Encrypt", Sec_Type_Name, Sec_Type_Code},
        {"security policy", 0, "None", Sec_Policy_Name, Sec_Policy_Code},
        {"security policy", 1, "Basic 128 RSA 15", Sec_Policy_Name, Sec_Policy_Code},
        {"security policy", 2, "Basic 256", Sec_Policy_Name, Sec_Policy_Code},
        {"security policy", 3, "Basic 256 SHA 256", Sec_Policy_Name, Sec_Policy_Code},
        {"security policy", 4, "AES 128 SHA 256 RSA OAEP", Sec_Policy_Name, Sec_Policy_Code},
        {"security policy", 5, "AES 256 SHA 256 RSA PSS", Sec_Policy_Name, Sec_Policy_Code},
        {"node type", 0, "Numeric", Node_Type_Name, Node_Type_Code},
        {"node type", 3, "String", Node_Type_Name, Node_Type_Code},
        {"node type", 4, "Guid", Node_Type_Name, Node_Type_Code},
        {"node type", 5, "ByteString", Node_Type_Name, Node_Type_Code},
        {"variable type", 0, "Boolean", Var_Type_Name, Var_Type_Code},
        {"variable type", 1, "Int8", Var_Type_Name, Var_Type_Code},
        {"variable type", 2, "UInt8", Var_Type_Name, Var_Type_Code},
        {"variable type", 3, "Int16", Var_Type_Name, Var_Type_Code},
        {"variable type", 4, "UInt16", Var_Type_Name, Var_Type_Code},
        {"variable type", 5, "Int32", Var_Type_Name, Var_Type_Code},
        {"variable type", 6, "UInt32", Var_Type_Name, Var_Type_Code},
        {"variable type", 7, "Int64", Var_Type_Name, Var_Type_Code},
        {"variable type", 8, "UInt64", Var_Type_Name, Var_Type_Code},
        {"variable type", 9, "Float", Var_Type_Name, Var_Type_Code},
        {"variable type", 10, "Double", Var_Type_Name, Var_Type_Code},
        {"variable type", 11, "String", Var_Type_Name, Var_Type_Code},
        {"variable type", 12, "DateTime", Var_Type_Name, Var_Type_Code},
        {"variable type", 13, "Guid", Var_Type_Name, Var_Type_Code},
        {"variable type", 14, "ByteString", Var_Type_Name, Var_Type_Code},
    };
    for (const Enumeration_Case& c : cases) {
        EXPECT_EQ(c.to_name(c.code), c.name) << c.enumeration << " " << c.code;
        EXPECT_EQ(c.to_code(c.name), c.code) << c.enumeration << " \"" << c.name << '"';
    }
}

TEST(Enumerations, ComparisonsAndFallbacksDiffer)
{
    // Exact for authorization, security type and policy.
    EXPECT_EQ(Auth_Code("anonymous"), 2);
    EXPECT_EQ(Auth_Code("Anonymous "), 2);
    EXPECT_EQ(Sec_Type_Code("none"), 2);
    EXPECT_EQ(Sec_Policy_Code("basic 256"), 5);
    // Upper-cased for node and variable types, but never trimmed.
    EXPECT_EQ(Node_Type_Code("guid"), 4);
    EXPECT_EQ(Node_Type_Code("Guid "), 0);
    EXPECT_EQ(Var_Type_Code("double"), 10);
    EXPECT_EQ(Var_Type_Code("Real"), 1);
    // Codes without a name.
    EXPECT_EQ(Node_Type_Name(1), "");
    EXPECT_EQ(Node_Type_Name(2), "");
    EXPECT_EQ(Var_Type_Name(99), "");
    EXPECT_EQ(Var_Type_Name(-1), "");
    EXPECT_EQ(Sec_Policy_Name(9), "AES 256 SHA 256 RSA PSS");
    EXPECT_EQ(Sec_Type_Name(-1), "Sign and Encrypt");
    EXPECT_EQ(Auth_Name(7), "Certificate");
}

TEST(GetLenVarType, EditorLayoutSizes)
{
    const std::pair<const char*, int> cases[] = {
        {"Boolean", 1}, {"Int8", 1},   {"UInt8", 1},    {"Int16", 2},     {"UInt16", 2},
        {"Int32", 4},   {"UInt32", 4}, {"Float", 4},    {"Int64", 8},     {"UInt64", 8},
        {"Double", 8},  {"DateTime", 8}, {"Guid", 16},  {"String", 20},   {"ByteString", 20},
        {"datetime", 8}, {"DateTime ", 0}, {"", 0},     {"Real", 0},
    };
    for (const auto& [name, size] : cases) EXPECT_EQ(GetLenVarType(name), size) << '"' << name << '"';
}

}  // namespace
}  // namespace lantrov::opcua
