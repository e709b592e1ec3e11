#include "opcua/var_types.h"

#include "common/text.h"

#include <array>

namespace lantrov::opcua {

namespace {

struct TVar_Type {
    const char* name;
    // Bytes a variable takes when the editor lays out positions (GetLenVarType).
    int layout_bytes;
    // Bytes of one value in the compiled Start and Tot (Var_Type_Size);
    // 0 for the string-like types, whose Start and Length count bytes.
    std::uint32_t value_bytes;
    // Start and Length count bytes rather than whole values (Is_String_Type).
    bool is_string;
};

constexpr std::array<TVar_Type, Var_Type_Count> Var_Types = {{
    {"Boolean", 1, 1, false},
    {"Int8", 1, 1, false},
    {"UInt8", 1, 1, false},
    {"Int16", 2, 2, false},
    {"UInt16", 2, 2, false},
    {"Int32", 4, 4, false},
    {"UInt32", 4, 4, false},
    {"Int64", 8, 8, false},
    {"UInt64", 8, 8, false},
    {"Float", 4, 4, false},
    {"Double", 8, 8, false},
    {"String", 20, 0, true},
    {"DateTime", 8, 8, false},
    {"Guid", 16, 16, false},
    {"ByteString", 20, 0, true},
}};

constexpr std::int32_t Unknown_Code = 1;
constexpr int Unknown_Layout_Bytes = 0;
constexpr std::uint32_t Unknown_Value_Bytes = 1;

// The row of a name compared upper-cased, or nullptr.
const TVar_Type* Find_Row(std::string_view name)
{
    for (const TVar_Type& row : Var_Types) {
        if (Equal_Upper_Ascii(row.name, name)) return &row;
    }
    return nullptr;
}

std::int32_t Code_Of(const TVar_Type& row)
{
    return static_cast<std::int32_t>(&row - Var_Types.data());
}

}  // namespace

std::string Var_Type_Name(std::int32_t code)
{
    return code >= 0 && code < Var_Type_Count ? Var_Types[static_cast<std::size_t>(code)].name : "";
}

std::int32_t Var_Type_Code(std::string_view name)
{
    const TVar_Type* row = Find_Row(name);
    return row ? Code_Of(*row) : Unknown_Code;
}

std::int32_t Find_Var_Type(std::string_view name)
{
    const TVar_Type* row = Find_Row(name);
    return row ? Code_Of(*row) : -1;
}

int GetLenVarType(std::string_view var_type)
{
    const TVar_Type* row = Find_Row(var_type);
    return row ? row->layout_bytes : Unknown_Layout_Bytes;
}

std::uint32_t Var_Type_Size(std::string_view type_name)
{
    const TVar_Type* row = Find_Row(Trim(type_name));
    return row ? row->value_bytes : Unknown_Value_Bytes;
}

bool Is_String_Type(std::string_view type_name)
{
    const TVar_Type* row = Find_Row(Trim(type_name));
    return row && row->is_string;
}

}  // namespace lantrov::opcua
