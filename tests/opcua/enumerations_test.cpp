#include "opcua/enumerations.h"
#include "opcua/var_types.h"

#include <gtest/gtest.h>

namespace lantrov::opcua {
namespace {

TEST(Enumerations, NamesAndCodesBothWays)
{
    EXPECT_EQ(Auth_Name(1), "Username and Password");
    EXPECT_EQ(Auth_Code("Username and Password"), 1);
    EXPECT_EQ(Sec_Type_Name(1), "Sign");
    EXPECT_EQ(Sec_Type_Code("None"), 0);
    EXPECT_EQ(Sec_Policy_Name(3), "Basic 256 SHA 256");
    EXPECT_EQ(Sec_Policy_Code("AES 128 SHA 256 RSA OAEP"), 4);
    EXPECT_EQ(Node_Type_Name(5), "ByteString");
    EXPECT_EQ(Node_Type_Code("String"), 3);
    for (std::int32_t code = 0; code < Var_Type_Count; ++code) {
        EXPECT_EQ(Var_Type_Code(Var_Type_Name(code)), code) << code;
    }
    EXPECT_EQ(Var_Type_Name(1), "Int8");
    EXPECT_EQ(Var_Type_Name(12), "DateTime");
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
