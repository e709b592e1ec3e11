#pragma once

#include "image/opcua_table.h"
#include "opcua/enumerations.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lantrov::image {

// The bank 2 records described once, field by field: where each field lies,
// how wide it is and which member fills it. The writer, the address pass, the
// record sizes and the listing are all driven from these tables.

// What a field holds; says how the address pass fills it and how the listing shows it.
enum class TField_Kind {
    Number,                // an unsigned integer
    Address,               // the device address of records
    Text_Address,          // the device address of a zero-terminated text, or of the shared empty text
    Node_Type,             // `identifierType`, which selects the identifier's layout
    Options,               // the bits of `options`
    Identifier,            // the identifier area, laid out by Identifier_Layouts
    Text_Length,           // the number of characters of an identifier text
    Counted_Text_Address,  // the device address of an identifier text, stored without a terminator
};

template <class Record>
struct TRecord_Field {
    std::string_view name;  // as the listing shows it
    std::size_t offset;     // from the start of the record
    std::size_t size;
    TField_Kind kind;
    std::uint64_t (*value)(const Record&);  // what the image stores; none for the identifier area
    // A text address field: the text stored at the address, and the member that receives the address.
    std::string Record::* text = nullptr;
    std::uint32_t Record::* address = nullptr;
};

namespace layout_detail {

template <class Member>
struct Member_Of;

template <class Record_Type, class Value_Type>
struct Member_Of<Value_Type Record_Type::*> {
    using Record = Record_Type;
    using Value = Value_Type;
};

template <auto Member>
using Record_Of = typename Member_Of<decltype(Member)>::Record;

template <auto Member>
std::uint64_t Value_Of(const Record_Of<Member>& record)
{
    return record.*Member;
}

template <auto Text>
std::uint64_t Length_Of(const Record_Of<Text>& record)
{
    return (record.*Text).size();
}

template <auto Member>
std::uint64_t Guid_Value_Of(const TOPC_UA_Var& var)
{
    return var.Guid.*Member;
}

// `data4` as the integer whose little-endian bytes are the eight bytes in order.
inline std::uint64_t Guid_Data4(const TOPC_UA_Var& var)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < var.Guid.data4.size(); ++i) value |= std::uint64_t{var.Guid.data4[i]} << (8 * i);
    return value;
}

}  // namespace layout_detail

// An integer field as wide as its member.
template <auto Member>
constexpr TRecord_Field<layout_detail::Record_Of<Member>> Field(std::string_view name, std::size_t offset,
                                                                TField_Kind kind = TField_Kind::Number)
{
    using Value = typename layout_detail::Member_Of<decltype(Member)>::Value;
    return {name, offset, sizeof(Value), kind, &layout_detail::Value_Of<Member>};
}

// A 4-byte text address `Address` of the text `Text`; `kind` says whether the text is zero-terminated.
template <auto Text, auto Address>
constexpr TRecord_Field<layout_detail::Record_Of<Address>> Text_Field(
    std::string_view name, std::size_t offset, TField_Kind kind = TField_Kind::Text_Address)
{
    auto field = Field<Address>(name, offset, kind);
    field.text = Text;
    field.address = Address;
    return field;
}

// An integer part of the variable's GUID, as wide as its member.
template <auto Member>
constexpr TRecord_Field<TOPC_UA_Var> Guid_Field(std::string_view name, std::size_t offset)
{
    using Value = typename layout_detail::Member_Of<decltype(Member)>::Value;
    return {name, offset, sizeof(Value), TField_Kind::Number, &layout_detail::Guid_Value_Of<Member>};
}

// The 4-byte length of the identifier text `Text`.
template <auto Text>
constexpr TRecord_Field<TOPC_UA_Var> Length_Field(std::string_view name, std::size_t offset)
{
    return {name, offset, 4, TField_Kind::Text_Length, &layout_detail::Length_Of<Text>};
}

// The end of the last field: the record's size when the fields are contiguous.
constexpr std::size_t Layout_Size(const auto& fields)
{
    std::size_t end = 0;
    for (const auto& field : fields) end = field.offset + field.size;
    return end;
}

// True when the fields follow one another from offset 0 without gap or overlap.
constexpr bool Is_Contiguous(const auto& fields)
{
    std::size_t end = 0;
    for (const auto& field : fields) {
        if (field.offset != end || field.size == 0) return false;
        end += field.size;
    }
    return true;
}

// The field called `name`; a name that is not there stops the build where it is asked for at compile time.
template <class Field_Type, std::size_t N>
constexpr const Field_Type& Field_Named(const Field_Type (&fields)[N], std::string_view name)
{
    for (const Field_Type& field : fields) {
        if (field.name == name) return field;
    }
    throw "no such field";
}

// The header, at offset 0 of the image.
inline constexpr TRecord_Field<TOPC_UA_Main> Main_Layout[] = {
    Field<&TOPC_UA_Main::server_number>("server_number", 0),
    Field<&TOPC_UA_Main::ntp_poll>("ntp_poll", 4),
    Text_Field<&TOPC_UA_Main::ntp_address, &TOPC_UA_Main::ntp_address_add>("ntp_address_add", 8),
    Field<&TOPC_UA_Main::opcua_server_add>("opcua_server_add", 12, TField_Kind::Address),
};

// One record per server, after the header. The text fields are in the order their texts are stored.
inline constexpr TRecord_Field<TOPC_UA_Server> Server_Layout[] = {
    Text_Field<&TOPC_UA_Server::server_address, &TOPC_UA_Server::server_address_add>("server_address_add", 0),
    Field<&TOPC_UA_Server::user_pass_auth_flag>("user_pass_auth_flag", 4),
    Text_Field<&TOPC_UA_Server::username, &TOPC_UA_Server::username_add>("username_add", 8),
    Text_Field<&TOPC_UA_Server::password, &TOPC_UA_Server::password_add>("password_add", 12),
    Text_Field<&TOPC_UA_Server::cert, &TOPC_UA_Server::cert_add>("cert_add", 16),
    Text_Field<&TOPC_UA_Server::priv_key, &TOPC_UA_Server::priv_key_add>("priv_key_add", 20),
    Field<&TOPC_UA_Server::security_type>("security_type", 24),
    Field<&TOPC_UA_Server::security_policy>("security_policy", 28),
    Field<&TOPC_UA_Server::num_requests>("num_requests", 32),
    Field<&TOPC_UA_Server::requests_add>("requests_add", 36, TField_Kind::Address),
};

// One record per variable, after the server records.
inline constexpr TRecord_Field<TOPC_UA_Var> Var_Layout[] = {
    Field<&TOPC_UA_Var::namespaceIndex>("namespaceIndex", 0),
    Field<&TOPC_UA_Var::identifierType>("identifierType", 2, TField_Kind::Node_Type),
    {"identifier", 4, 16, TField_Kind::Identifier, nullptr},
    Field<&TOPC_UA_Var::position>("position", 20),
    Field<&TOPC_UA_Var::time>("time", 24),
    Field<&TOPC_UA_Var::Atype>("Atype", 28),
    Field<&TOPC_UA_Var::is_read>("is_read", 29),
    Field<&TOPC_UA_Var::options>("options", 30, TField_Kind::Options),
    Field<&TOPC_UA_Var::StartBit>("StartBit", 31),
    Field<&TOPC_UA_Var::Start>("Start", 32),
    Field<&TOPC_UA_Var::Tot>("Tot", 34),
};

// The identifier area by `identifierType`: its parts from the start of the
// area; the bytes after the last part are 0.
inline constexpr TRecord_Field<TOPC_UA_Var> Numeric_Identifier[] = {
    Field<&TOPC_UA_Var::numeric>("numeric", 0),
};
inline constexpr TRecord_Field<TOPC_UA_Var> String_Identifier[] = {
    Length_Field<&TOPC_UA_Var::Astring>("Astring", 0),
    Text_Field<&TOPC_UA_Var::Astring, &TOPC_UA_Var::Astring_add>("Astring_add", 4, TField_Kind::Counted_Text_Address),
};
inline constexpr TRecord_Field<TOPC_UA_Var> Guid_Identifier[] = {
    Guid_Field<&opcua::TOPC_UA_Guid::data1>("data1", 0),
    Guid_Field<&opcua::TOPC_UA_Guid::data2>("data2", 4),
    Guid_Field<&opcua::TOPC_UA_Guid::data3>("data3", 6),
    {"data4", 8, sizeof(opcua::TOPC_UA_Guid::data4), TField_Kind::Number, &layout_detail::Guid_Data4},
};
inline constexpr TRecord_Field<TOPC_UA_Var> Byte_String_Identifier[] = {
    Length_Field<&TOPC_UA_Var::byteString>("byteString", 0),
    Text_Field<&TOPC_UA_Var::byteString, &TOPC_UA_Var::byteString_add>("byteString_add", 4,
                                                                         TField_Kind::Counted_Text_Address),
};

struct TIdentifier_Layout {
    std::int32_t identifierType;
    std::string_view label;  // the kind of identifier, as the listing names it
    std::string_view name;   // the identifier's field, as the listing names it
    std::span<const TRecord_Field<TOPC_UA_Var>> parts;
};

inline constexpr TIdentifier_Layout Identifier_Layouts[] = {
    {opcua::Node_Numeric, "numeric", "numeric", Numeric_Identifier},
    {opcua::Node_String, "string", "Astring", String_Identifier},
    {opcua::Node_Guid, "GUID", "Guid", Guid_Identifier},
    {opcua::Node_ByteString, "byte string", "byteString", Byte_String_Identifier},
};

// The layout of an identifier type, or null for a code without one (its area is all 0).
constexpr const TIdentifier_Layout* Find_Identifier_Layout(std::uint32_t identifier_type)
{
    for (const TIdentifier_Layout& layout : Identifier_Layouts) {
        if (static_cast<std::uint32_t>(layout.identifierType) == identifier_type) return &layout;
    }
    return nullptr;
}

inline constexpr std::size_t OPC_UA_Header_Size = Layout_Size(Main_Layout);
inline constexpr std::size_t OPC_UA_Server_Record_Size = Layout_Size(Server_Layout);
inline constexpr std::size_t OPC_UA_Var_Record_Size = Layout_Size(Var_Layout);
inline constexpr std::size_t Identifier_Area_Size = Field_Named(Var_Layout, "identifier").size;

// The device reads records of exactly these sizes, without gaps.
static_assert(Is_Contiguous(Main_Layout) && OPC_UA_Header_Size == 16);
static_assert(Is_Contiguous(Server_Layout) && OPC_UA_Server_Record_Size == 40);
static_assert(Is_Contiguous(Var_Layout) && OPC_UA_Var_Record_Size == 36);
static_assert([] {
    for (const TIdentifier_Layout& layout : Identifier_Layouts) {
        if (!Is_Contiguous(layout.parts) || Layout_Size(layout.parts) > Identifier_Area_Size) return false;
    }
    return true;
}());
static_assert(Layout_Size(Guid_Identifier) == Identifier_Area_Size);

}  // namespace lantrov::image
