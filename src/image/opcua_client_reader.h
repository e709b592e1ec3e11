#pragma once

#include "image/opcua_table.h"
#include "opcua/opcua_client_vocabulary.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lantrov::image {

// The enabled servers of an OPC_UA_Client.xml, each with its enabled read
// variables followed by its enabled write variables, converted to the
// compiler's records (addresses not yet computed). `file` names the file in
// messages. A text that is not well-formed XML, lacks a structure element or
// a required attribute, or holds a NameSpaceIndex, Position or read Time that
// is not an integer throws an Error naming the file, the server, the variable
// and the attribute.
//
// The parsed XML document defines what a file means. Files in the form the
// editor writes are read in one pass over the text instead, which gives the
// same records; any other file, and every file with a fault, goes through the
// full XML parser, so the messages are the parser's.
std::vector<TOPC_UA_Server> Read_Client_Servers(const std::string& text, const std::string& file);

// The two readers of Read_Client_Servers share what follows: they find the
// attribute values of an element each in its own way and turn them into
// records here.
namespace client_reader {

// The servers of a file in the editor's form, read in one pass over the
// text; nothing when the text is in any other form or has a fault.
std::optional<std::vector<TOPC_UA_Server>> Read_Editor_Form(const std::string& text, const std::string& file);

inline std::uint64_t Load_8(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

inline std::uint32_t Load_4(const char* p)
{
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

// a == b, without a call for the lengths of names and type texts: two
// overlapping loads cover 4 to 16 bytes.
[[gnu::always_inline]] inline bool Same_Text(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8 && n <= 16) return Load_8(x) == Load_8(y) && Load_8(x + n - 8) == Load_8(y + n - 8);
    if (n >= 4 && n < 8) return Load_4(x) == Load_4(y) && Load_4(x + n - 4) == Load_4(y + n - 4);
    return a == b;
}

// Where a fault is, for its message.
struct Where {
    const std::string& file;
    std::size_t server = 0;      // counted from 1 over all servers of the file; 0 for none
    const char* list = nullptr;  // "read" or "write"
    std::size_t variable = 0;    // counted from 1 over all variables of the list
};

// The values of the attributes of one element that a table names, offered
// one attribute at a time. Files written by the editor keep the attributes in
// the table's order, so the search starts after the previous match and
// usually finds a name at the first try. Of repeated attributes the first counts.
template <std::size_t N>
class Attribute_Values {
    static_assert(N <= 32);

public:
    explicit Attribute_Values(const std::array<opcua::TClient_Attribute, N>& table) : table_(table) {}

    void Offer(std::string_view name, std::string_view value)
    {
        std::size_t slot = next_;
        for (std::size_t tried = 0; tried < N; ++tried) {
            if (Same_Text(table_[slot].name, name)) {
                Set(slot, value);
                return;
            }
            slot = slot + 1 == N ? 0 : slot + 1;
        }
    }

    // The name the search tries first, and the value of an attribute of that name.
    std::string_view Expected_Name() const { return table_[next_].name; }
    void Offer_Expected(std::string_view value) { Set(next_, value); }

    bool Has(std::size_t slot) const { return ((present_ >> slot) & 1u) != 0; }
    std::string_view operator[](std::size_t slot) const { return values_[slot]; }
    // A flag counts as set only when it is exactly "1".
    bool Is_Set(std::size_t slot) const { return Has(slot) && values_[slot] == "1"; }
    const opcua::TClient_Attribute& Attribute(std::size_t slot) const { return table_[slot]; }

private:
    void Set(std::size_t slot, std::string_view value)
    {
        if (!Has(slot)) {
            values_[slot] = value;
            present_ |= std::uint32_t{1} << slot;
        }
        next_ = slot + 1 == N ? 0 : slot + 1;
    }

    const std::array<opcua::TClient_Attribute, N>& table_;
    std::array<std::string_view, N> values_{};
    std::uint32_t present_ = 0;
    std::size_t next_ = 0;
};

using Server_Values = Attribute_Values<opcua::Server_Slots>;
using Var_Values = Attribute_Values<opcua::Var_Slots>;

// The codes of variable and node type texts. Consecutive variables mostly
// share their types, so the last conversion of each is kept.
class Type_Codes {
public:
    struct Var_Type {
        std::uint8_t code;
        std::uint32_t value_bytes;  // Var_Type_Size
        bool is_string;             // Is_String_Type
    };

    const Var_Type& Var(std::string_view text);
    std::uint16_t Node(std::string_view text);

private:
    std::string_view var_text_;
    Var_Type var_{};
    bool var_known_ = false;
    std::string_view node_text_;
    std::uint16_t node_ = 0;
    bool node_known_ = false;
};

// A server's own fields; its variables are read by the caller. Throws an
// Error for a missing required attribute.
TOPC_UA_Server Read_Server_Fields(const Server_Values& attributes, const Where& where);

// One enabled variable. Throws an Error for a missing required attribute and
// for a NameSpaceIndex, Position or read Time that is not an integer.
TOPC_UA_Var Read_Variable(const Var_Values& attributes, bool is_read, Type_Codes& types, const Where& where);

}  // namespace client_reader

}  // namespace lantrov::image
