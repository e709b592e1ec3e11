#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lantrov::opcua {

// The variable types, by code: 0 "Boolean" to 14 "ByteString", the OPC UA
// built-in type identifier minus one. One table serves every reader; each
// reader has its own comparison and its own answer for a name that is no type:
//
//   lookup          used by                     compares               no type gives
//   Var_Type_Code   compiler, browsing          upper-cased, untrimmed 1 (Int8)
//   Find_Var_Type   editor's model (VarType)    upper-cased, untrimmed -1
//   GetLenVarType   editor's position layout    upper-cased, untrimmed 0
//   Var_Type_Size   compiler's Start and Tot    upper-cased, trimmed   1
//   Is_String_Type  compiler's Start and Tot    upper-cased, trimmed   false

inline constexpr std::int32_t Var_Type_Count = 15;

// The name of a code, or "" for a code without one.
std::string Var_Type_Name(std::int32_t code);
std::int32_t Var_Type_Code(std::string_view name);
std::int32_t Find_Var_Type(std::string_view name);
int GetLenVarType(std::string_view var_type);
std::uint32_t Var_Type_Size(std::string_view type_name);
bool Is_String_Type(std::string_view type_name);

}  // namespace lantrov::opcua
