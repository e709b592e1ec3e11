#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The variable types, the fifth enumeration, have a table of their own.
#include "opcua/var_types.h"

namespace lantrov::opcua {

// The OPC UA vocabulary: project files and tables hold names, the browsing
// library and the device image hold codes. Each pair converts both ways; a
// code without a name and a name without a code give a fixed fallback.

// Authorization: 0 "Anonymous", 1 "Username and Password", 2 "Certificate".
// Exact comparison; fallbacks "Certificate" and 2.
inline constexpr std::int32_t Auth_Anonymous = 0;
inline constexpr std::int32_t Auth_Username_Password = 1;
inline constexpr std::int32_t Auth_Certificate = 2;
std::string Auth_Name(std::int32_t code);
std::int32_t Auth_Code(std::string_view name);

// Security type: 0 "None", 1 "Sign", 2 "Sign and Encrypt".
// Exact comparison; fallbacks "Sign and Encrypt" and 2.
inline constexpr std::int32_t Sec_Type_None = 0;
std::string Sec_Type_Name(std::int32_t code);
std::int32_t Sec_Type_Code(std::string_view name);

// Security policy: 0 "None" to 5 "AES 256 SHA 256 RSA PSS".
// Exact comparison; fallbacks "AES 256 SHA 256 RSA PSS" and 5.
inline constexpr std::int32_t Sec_Policy_None = 0;
std::string Sec_Policy_Name(std::int32_t code);
std::int32_t Sec_Policy_Code(std::string_view name);

// Node identifier type: 0 "Numeric", 3 "String", 4 "Guid", 5 "ByteString".
// ASCII upper-cased comparison; fallbacks "" and 0.
inline constexpr std::int32_t Node_Numeric = 0;
inline constexpr std::int32_t Node_String = 3;
inline constexpr std::int32_t Node_Guid = 4;
inline constexpr std::int32_t Node_ByteString = 5;
std::string Node_Type_Name(std::int32_t code);
std::int32_t Node_Type_Code(std::string_view name);

}  // namespace lantrov::opcua
