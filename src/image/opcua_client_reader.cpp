#include "image/opcua_client_reader.h"

#include "common/error.h"
#include "common/text.h"
#include "common/text_to_int.h"
#include "common/utf.h"
#include "common/xml.h"
#include "opcua/enumerations.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace lantrov::image {

namespace {

// ---- Short texts ----

std::uint64_t Load_8(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

std::uint32_t Load_4(const char* p)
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

// ---- Variable types ----

struct Type_Entry {
    std::string_view name;
    std::uint32_t size;
    bool is_string;
};

constexpr Type_Entry Type_Entries[] = {
    {"BOOLEAN", 1, false}, {"INT8", 1, false},   {"UINT8", 1, false},    {"INT16", 2, false},
    {"UINT16", 2, false},  {"INT32", 4, false},  {"UINT32", 4, false},   {"INT64", 8, false},
    {"UINT64", 8, false},  {"FLOAT", 4, false},  {"DOUBLE", 8, false},   {"STRING", 0, true},
    {"DATETIME", 8, false}, {"GUID", 16, false}, {"BYTESTRING", 0, true},
};

constexpr std::uint32_t Unknown_Type_Size = 1;

// The entry of a type name, trimmed and compared upper-cased, or nullptr.
const Type_Entry* Find_Type(std::string_view type_name)
{
    const std::string_view name = Trim(type_name);
    for (const Type_Entry& entry : Type_Entries) {
        if (Equal_Upper_Ascii(name, entry.name)) return &entry;
    }
    return nullptr;
}

// The codes of variable and node type texts. Consecutive variables mostly
// share their types, so the last conversion of each is kept.
class Type_Codes {
public:
    struct Var_Type {
        std::uint8_t code;
        const Type_Entry* entry;  // for the sizes; nullptr for an unknown name
    };

    const Var_Type& Var(std::string_view text)
    {
        if (!var_known_ || !Same_Text(text, var_text_)) {
            var_ = {static_cast<std::uint8_t>(opcua::Var_Type_Code(text)), Find_Type(text)};
            var_text_ = text;
            var_known_ = true;
        }
        return var_;
    }

    std::uint16_t Node(std::string_view text)
    {
        if (!node_known_ || !Same_Text(text, node_text_)) {
            node_ = static_cast<std::uint16_t>(opcua::Node_Type_Code(text));
            node_text_ = text;
            node_known_ = true;
        }
        return node_;
    }

private:
    std::string_view var_text_;
    Var_Type var_{};
    bool var_known_ = false;
    std::string_view node_text_;
    std::uint16_t node_ = 0;
    bool node_known_ = false;
};

// ---- Conversions of attribute texts ----

// The value of a text under the shared text-to-integer rules, or nothing.
std::optional<std::int32_t> To_Int(std::string_view text)
{
    // Most texts are a few plain digits, which cannot overflow.
    if (!text.empty() && text.size() <= 9) {
        std::int32_t digits_value = 0;
        std::size_t i = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            digits_value = digits_value * 10 + (text[i] - '0');
        }
        if (i == text.size()) return digits_value;
    }
    return Text_To_Int(text);
}

// A numeric node identifier covers the whole unsigned 32-bit range. A
// hexadecimal text is a 32-bit pattern as everywhere else; a decimal text
// outside 0 to 4294967295 (negative ones included) and a text that is no
// number give 0, as the editor stores them.
std::uint32_t Numeric_Identifier(std::string_view text)
{
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const bool hexadecimal = rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X') ||
                             rest.starts_with("0x") || rest.starts_with("0X");
    if (hexadecimal) return static_cast<std::uint32_t>(Text_To_Int_Def(text, 0));
    const std::int64_t value = Text_To_Int64_Def(text, -1);
    return value >= 0 && value <= 0xFFFFFFFF ? static_cast<std::uint32_t>(value) : 0;
}

// GUID positions count UTF-16 code units; a unit outside ASCII is never a
// hexadecimal digit, so it stands in as '?'.
opcua::TOPC_UA_Guid Guid_Identifier(std::string_view text)
{
    opcua::TOPC_UA_Guid guid;
    const bool ascii = std::none_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
    if (ascii) {
        opcua::Guid_From_Text(text, guid);
        return guid;
    }
    std::string units;
    for (const char16_t unit : Utf8_To_Utf16(text)) units += unit < 0x80 ? static_cast<char>(unit) : '?';
    opcua::Guid_From_Text(units, guid);
    return guid;
}

// ---- Where a fault is ----

struct Where {
    const std::string& file;
    std::size_t server = 0;      // counted from 1 over all servers of the file; 0 for none
    const char* list = nullptr;  // "read" or "write"
    std::size_t variable = 0;    // counted from 1 over all variables of the list
};

[[noreturn]] void Fail(const Where& where, const std::string& what)
{
    std::string message = "\"" + where.file + "\"";
    if (where.server > 0) message += ", server " + std::to_string(where.server);
    if (where.list != nullptr) {
        message += std::string(", ") + where.list + " variable " + std::to_string(where.variable);
    }
    throw Error(message + ": " + what + ".");
}

// The start of a value for a message: a few dozen bytes, cut at a character boundary.
std::string Shortened(std::string_view value)
{
    constexpr std::size_t Shown = 40;
    if (value.size() <= Shown) return std::string(value);
    std::size_t cut = Shown;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    return std::string(value.substr(0, cut)) + "...";
}

[[noreturn]] void Fail_Missing_Element(const Where& where, const char* name)
{
    Fail(where, std::string("the element \"") + name + "\" is missing");
}

// ---- Attributes of one element ----

// The values of the named attributes of one element, offered one attribute
// at a time. Files written by the editor keep the attributes in a fixed
// order, so the search starts after the previous match and usually finds a
// name at the first try. Of repeated attributes the first counts.
template <std::size_t N>
class Attributes {
    static_assert(N <= 32);

public:
    explicit Attributes(const std::array<std::string_view, N>& names) : names_(names) {}

    void Offer(std::string_view name, std::string_view value)
    {
        std::size_t slot = next_;
        for (std::size_t tried = 0; tried < N; ++tried) {
            if (Same_Text(names_[slot], name)) {
                Set(slot, value);
                return;
            }
            slot = slot + 1 == N ? 0 : slot + 1;
        }
    }

    // The name the search tries first, and the value of an attribute of that name.
    std::string_view Expected_Name() const { return names_[next_]; }
    void Offer_Expected(std::string_view value) { Set(next_, value); }

    bool Has(std::size_t slot) const { return ((present_ >> slot) & 1u) != 0; }
    std::string_view operator[](std::size_t slot) const { return values_[slot]; }
    // A flag counts as set only when it is exactly "1".
    bool Is_Set(std::size_t slot) const { return Has(slot) && values_[slot] == "1"; }
    std::string_view Name(std::size_t slot) const { return names_[slot]; }

private:
    void Set(std::size_t slot, std::string_view value)
    {
        if (!Has(slot)) {
            values_[slot] = value;
            present_ |= std::uint32_t{1} << slot;
        }
        next_ = slot + 1 == N ? 0 : slot + 1;
    }

    const std::array<std::string_view, N>& names_;
    std::array<std::string_view, N> values_{};
    std::uint32_t present_ = 0;
    std::size_t next_ = 0;
};

enum Server_Slot : std::size_t {
    S_Enable,
    S_ServerAddress,
    S_Authorization,
    S_UserName,
    S_Password,
    S_Certificate,
    S_PrivateKey,
    S_SecurityType,
    S_SecurityPolicy,
    S_Mnemonic,
    Server_Slots
};
constexpr std::array<std::string_view, Server_Slots> Server_Names = {
    "Enable",   "ServerAddress", "Authorization", "UserName",       "Password",
    "Certificate", "PrivateKey", "SecurityType",  "SecurityPolicy", "Mnemonic",
};
using Server_Attributes = Attributes<Server_Slots>;

enum Var_Slot : std::size_t {
    V_Enable,
    V_DisplayName,
    V_NodeType,
    V_NodeID,
    V_VarType,
    V_NameSpaceIndex,
    V_VarArray,
    V_Start,
    V_Length,
    V_OnChange,
    V_OnCMD,
    V_OnTimer,
    V_Time,
    V_Position,
    V_StartBit,
    V_Swap,
    V_Swap_Word,
    V_Swap_All,
    V_Mnemonic,
    Var_Slots
};
constexpr std::array<std::string_view, Var_Slots> Var_Names = {
    "Enable",   "DisplayName", "NodeType", "NodeID",   "VarType", "NameSpaceIndex", "VarArray",
    "Start",    "Length",      "OnChange", "OnCMD",    "OnTimer", "Time",           "Position",
    "StartBit", "Swap",        "Swap_Word", "Swap_All", "Mnemonic",
};
using Var_Attributes = Attributes<Var_Slots>;

// Attributes without a default: the compile stops when one of them is missing.
constexpr Server_Slot Required_Server_Slots[] = {S_ServerAddress, S_Authorization, S_UserName,
                                                 S_Password,      S_Certificate,   S_PrivateKey,
                                                 S_SecurityType,  S_SecurityPolicy, S_Mnemonic};
constexpr Var_Slot Required_Var_Slots[] = {V_DisplayName,    V_NodeType, V_NodeID,   V_VarType,
                                           V_NameSpaceIndex, V_Time,     V_Position, V_Mnemonic};

template <std::size_t N, typename Slot, std::size_t R>
void Require(const Attributes<N>& attributes, const Slot (&required)[R], const Where& where)
{
    for (const Slot slot : required) {
        if (!attributes.Has(slot)) {
            Fail(where, "the attribute \"" + std::string(attributes.Name(slot)) + "\" is missing");
        }
    }
}

std::int32_t Required_Int(const Var_Attributes& attributes, Var_Slot slot, const Where& where)
{
    const auto value = To_Int(attributes[slot]);
    if (!value) {
        Fail(where, "the attribute \"" + std::string(attributes.Name(slot)) + "\" holds \"" +
                        Shortened(attributes[slot]) + "\", which is not an integer");
    }
    return *value;
}

// `Start` and `Tot` of a read variable: an array counts elements, a string
// bytes; anything else, and a Start or Length that is missing or no integer,
// uses the whole value.
void Set_Start_And_Tot(TOPC_UA_Var& var, const Var_Attributes& attributes, const Type_Entry* type)
{
    const std::uint32_t size = type ? type->size : Unknown_Type_Size;
    var.Start = 0;
    var.Tot = static_cast<std::uint16_t>(size);

    const bool is_array = attributes.Has(V_VarArray) && attributes[V_VarArray] == "Array";
    if (!is_array && !(type && type->is_string)) return;
    const auto start = attributes.Has(V_Start) ? To_Int(attributes[V_Start]) : std::nullopt;
    const auto length = attributes.Has(V_Length) ? To_Int(attributes[V_Length]) : std::nullopt;
    if (!start || !length) return;
    const std::uint32_t factor = is_array ? size : 1;
    var.Start = static_cast<std::uint16_t>(static_cast<std::uint32_t>(*start) * factor);
    var.Tot = static_cast<std::uint16_t>(static_cast<std::uint32_t>(*length) * factor);
}

TOPC_UA_Var Read_Variable(const Var_Attributes& attributes, bool is_read, Type_Codes& types, const Where& where)
{
    Require(attributes, Required_Var_Slots, where);

    TOPC_UA_Var var;
    var.namespaceIndex = static_cast<std::uint16_t>(Required_Int(attributes, V_NameSpaceIndex, where));
    var.identifierType = types.Node(attributes[V_NodeType]);
    const std::string_view node_id = attributes[V_NodeID];
    switch (var.identifierType) {
    case opcua::Node_Numeric: var.numeric = Numeric_Identifier(node_id); break;
    case opcua::Node_String: var.Astring = Device_Text(node_id); break;
    case opcua::Node_Guid: var.Guid = Guid_Identifier(node_id); break;
    case opcua::Node_ByteString: var.byteString = Device_Text(node_id); break;
    default: break;
    }
    var.position = static_cast<std::uint32_t>(Required_Int(attributes, V_Position, where));
    var.time = static_cast<std::uint32_t>(is_read ? Required_Int(attributes, V_Time, where)
                                                  : To_Int(attributes[V_Time]).value_or(0));
    const Type_Codes::Var_Type& type = types.Var(attributes[V_VarType]);
    var.Atype = type.code;
    var.is_read = is_read ? 1 : 0;

    // A read variable is always polled by time; a write variable has its own triggers.
    var.options = is_read ? Option_On_Timer : 0;
    if (!is_read) {
        if (attributes.Is_Set(V_OnChange)) var.options |= Option_On_Change;
        if (attributes.Is_Set(V_OnCMD)) var.options |= Option_On_Command;
        if (attributes.Is_Set(V_OnTimer)) var.options |= Option_On_Timer;
    }
    if (attributes.Is_Set(V_Swap)) var.options |= Option_Swap;
    if (attributes.Is_Set(V_Swap_Word)) var.options |= Option_Swap_Word;
    if (attributes.Is_Set(V_Swap_All)) var.options |= Option_Swap_All;

    var.StartBit = static_cast<std::uint8_t>(attributes.Has(V_StartBit) ? To_Int(attributes[V_StartBit]).value_or(0)
                                                                        : 0);

    if (is_read) Set_Start_And_Tot(var, attributes, type.entry);
    return var;
}

// A server's own fields; its variables are read by the caller.
TOPC_UA_Server Read_Server_Fields(const Server_Attributes& attributes, const Where& where)
{
    Require(attributes, Required_Server_Slots, where);

    TOPC_UA_Server server;
    server.server_address = Device_Text(attributes[S_ServerAddress]);
    server.username = Device_Text(attributes[S_UserName]);
    server.password = Device_Text(attributes[S_Password]);
    server.cert = Device_Text(attributes[S_Certificate]);
    server.priv_key = Device_Text(attributes[S_PrivateKey]);
    server.user_pass_auth_flag = static_cast<std::uint32_t>(opcua::Auth_Code(attributes[S_Authorization]));
    server.security_type = static_cast<std::uint32_t>(opcua::Sec_Type_Code(attributes[S_SecurityType]) + 1);
    server.security_policy = static_cast<std::uint32_t>(opcua::Sec_Policy_Code(attributes[S_SecurityPolicy]));
    return server;
}

// ---- Any well-formed file: the parsed document ----

template <std::size_t N>
Attributes<N> Attributes_Of(pugi::xml_node element, const std::array<std::string_view, N>& names)
{
    Attributes<N> attributes(names);
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        attributes.Offer(a.name(), a.value());
    }
    return attributes;
}

// Appends the enabled variables of one list; only elements count, comments
// and processing instructions are skipped.
void Read_Document_Variables(pugi::xml_node list, bool is_read, Type_Codes& types, Where where,
                             std::vector<TOPC_UA_Var>& requests)
{
    where.list = is_read ? "read" : "write";
    for (pugi::xml_node node = list.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        ++where.variable;
        const Var_Attributes attributes = Attributes_Of(node, Var_Names);
        if (attributes.Is_Set(V_Enable)) requests.push_back(Read_Variable(attributes, is_read, types, where));
    }
}

std::vector<TOPC_UA_Server> Read_Document_Servers(const pugi::xml_document& doc, const std::string& file)
{
    Where where{file};
    const pugi::xml_node root = xml::Child_Element(doc, "OPC_UA_Client");
    if (!root) Fail_Missing_Element(where, "OPC_UA_Client");
    const pugi::xml_node list = xml::Child_Element(root, "OPC_UA_Server_List");
    if (!list) Fail_Missing_Element(where, "OPC_UA_Server_List");

    std::vector<TOPC_UA_Server> servers;
    Type_Codes types;
    for (pugi::xml_node node = list.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        ++where.server;
        const Server_Attributes attributes = Attributes_Of(node, Server_Names);
        if (!attributes.Is_Set(S_Enable)) continue;
        TOPC_UA_Server server = Read_Server_Fields(attributes, where);

        const pugi::xml_node variables = xml::Child_Element(node, "OPC_UA_Variables");
        if (!variables) Fail_Missing_Element(where, "OPC_UA_Variables");
        const pugi::xml_node read_list = xml::Child_Element(variables, "OPC_UA_Read_Var");
        if (!read_list) Fail_Missing_Element(where, "OPC_UA_Read_Var");
        const pugi::xml_node write_list = xml::Child_Element(variables, "OPC_UA_Write_Var");
        if (!write_list) Fail_Missing_Element(where, "OPC_UA_Write_Var");
        Read_Document_Variables(read_list, true, types, where, server.requests);
        Read_Document_Variables(write_list, false, types, where, server.requests);
        servers.push_back(std::move(server));
    }
    return servers;
}

// ---- The editor's form: one pass over the text ----

enum : std::uint8_t { Space = 1, Name_Start = 2, Name_Char = 4, Plain_Value = 8 };

constexpr std::array<std::uint8_t, 256> Make_Classes()
{
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0x20; c < 256; ++c) {
        if (c != '<' && c != '&' && c != '"' && c != '\'') classes[c] |= Plain_Value;
    }
    for (const char c : {' ', '\t', '\n', '\r'}) classes[static_cast<unsigned char>(c)] |= Space;
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] |= Name_Start | Name_Char;
    for (int c = 'a'; c <= 'z'; ++c) classes[c] |= Name_Start | Name_Char;
    for (const char c : {'_', ':'}) classes[static_cast<unsigned char>(c)] |= Name_Start | Name_Char;
    for (int c = '0'; c <= '9'; ++c) classes[c] |= Name_Char;
    for (const char c : {'-', '.'}) classes[static_cast<unsigned char>(c)] |= Name_Char;
    return classes;
}
constexpr std::array<std::uint8_t, 256> Classes = Make_Classes();

bool Is_Xml_Char(std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

char* Append_Utf8(char* out, std::uint32_t c)
{
    const auto put = [&](std::uint32_t byte) { *out++ = static_cast<char>(byte); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    return out;
}

// Reads the file in the form the editor writes it, in one pass over the text
// and without building a document: UTF-8 elements and attributes with
// ASCII names, blanks between tags, the five named entities and character
// references in values. Anything else (a declaration, a comment, text, a
// literal tab or line break in a value) and every fault give up, and the
// caller reads the file through the full parser instead. What this reader
// accepts is well-formed XML and it reads it as the parser does.
//
// The zero byte that ends a std::string stops every scan: no character class
// holds it and no expected character is zero, so the scans need no bounds
// checks, and a zero byte inside the text gives up like any other fault.
class Editor_Form_Reader {
public:
    Editor_Form_Reader(const std::string& text, const std::string& file)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), where_{file}
    {
    }

    // The servers, or nothing when the text needs the full parser.
    std::optional<std::vector<TOPC_UA_Server>> Read()
    {
        try {
            Skip_Spaces();
            Start_Tag();
            while (!open_.empty()) {
                Skip_Spaces();
                if (*p_ != '<') Give_Up();
                if (p_ + 1 < end_ && p_[1] == '/') {
                    End_Tag();
                } else {
                    Start_Tag();
                }
            }
            Skip_Spaces();
            if (p_ != end_ || !list_seen_) Give_Up();
            return std::move(servers_);
        } catch (const Give_Up_Reading&) {
            return std::nullopt;
        } catch (const Error&) {
            // The full reader reports faults in its own order.
            return std::nullopt;
        }
    }

private:
    struct Give_Up_Reading {};

    // What an element is to this reader, given by its parent and its name.
    enum class Role { Ignored, Client, Server_List, Server, Variables, Read_List, Write_List };

    struct Open_Element {
        std::string_view name;
        Role role;
    };

    [[noreturn]] static void Give_Up() { throw Give_Up_Reading{}; }

    static std::uint8_t Class_Of(char c) { return Classes[static_cast<unsigned char>(c)]; }
    std::uint8_t Class() const { return Class_Of(*p_); }

    bool Skip_Spaces()
    {
        const char* start = p_;
        while ((Class() & Space) != 0) ++p_;
        return p_ != start;
    }

    void Expect(char c)
    {
        if (*p_ != c) Give_Up();
        ++p_;
    }

    std::string_view Name()
    {
        if ((Class() & Name_Start) == 0) Give_Up();
        const char* start = p_++;
        while ((Class() & Name_Char) != 0) ++p_;
        return {start, static_cast<std::size_t>(p_ - start)};
    }

    // True when the name at p_ is `name`.
    bool At_Name(std::string_view name) const
    {
        return static_cast<std::size_t>(end_ - p_) >= name.size() && Same_Text({p_, name.size()}, name) &&
               (Class_Of(p_[name.size()]) & Name_Char) == 0;
    }

    void Equals()
    {
        Skip_Spaces();
        Expect('=');
        Skip_Spaces();
    }

    // An attribute value without its quotes; values with references are
    // decoded into the arena.
    std::string_view Value()
    {
        if (*p_ != '"' && *p_ != '\'') Give_Up();
        const char quote = *p_++;
        const char* start = p_;
        for (;;) {
            while ((Class() & Plain_Value) != 0) ++p_;
            if (*p_ == quote) {
                const std::string_view value(start, static_cast<std::size_t>(p_ - start));
                ++p_;
                return value;
            }
            if (*p_ == '&') return Decoded_Value(start, quote);
            if (*p_ != '"' && *p_ != '\'') Give_Up();
            ++p_;
        }
    }

    std::string_view Decoded_Value(const char* start, char quote)
    {
        // A decoded value is never longer than its text, so the arena never
        // needs more than the whole text.
        if (!arena_) arena_ = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(end_ - begin_));
        char* const value = arena_.get() + arena_used_;
        char* out = std::copy(start, p_, value);
        for (;;) {
            const char c = *p_;
            if (c == quote) break;
            if (c == '&') {
                out = Reference(out);
            } else if ((Class() & Plain_Value) != 0 || c == '"' || c == '\'') {
                *out++ = c;
                ++p_;
            } else {
                Give_Up();
            }
        }
        ++p_;
        const auto size = static_cast<std::size_t>(out - value);
        arena_used_ += size;
        return {value, size};
    }

    // One entity or character reference at p_, decoded to `out`.
    char* Reference(char* out)
    {
        constexpr std::size_t Longest = 12;  // "&#x0010FFFF;"
        const std::size_t window = std::min(Longest, static_cast<std::size_t>(end_ - p_));
        const auto* semicolon = static_cast<const char*>(std::memchr(p_, ';', window));
        if (semicolon == nullptr) Give_Up();
        const std::string_view name(p_ + 1, static_cast<std::size_t>(semicolon - p_ - 1));
        p_ = semicolon + 1;

        static constexpr std::pair<std::string_view, char> Entities[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
        for (const auto& [entity, c] : Entities) {
            if (name == entity) {
                *out++ = c;
                return out;
            }
        }
        if (name.size() < 2 || name[0] != '#') Give_Up();
        const bool hexadecimal = name[1] == 'x';
        const std::string_view digits = name.substr(hexadecimal ? 2 : 1);
        if (digits.empty()) Give_Up();
        std::uint32_t code = 0;
        for (const char d : digits) {
            std::uint32_t digit = 0;
            if (d >= '0' && d <= '9') {
                digit = static_cast<std::uint32_t>(d - '0');
            } else if (hexadecimal && d >= 'a' && d <= 'f') {
                digit = static_cast<std::uint32_t>(d - 'a' + 10);
            } else if (hexadecimal && d >= 'A' && d <= 'F') {
                digit = static_cast<std::uint32_t>(d - 'A' + 10);
            } else {
                Give_Up();
            }
            code = code * (hexadecimal ? 16 : 10) + digit;  // at most nine digits: no overflow
        }
        if (!Is_Xml_Char(code)) Give_Up();
        return Append_Utf8(out, code);
    }

    // Moves to the next attribute of the start tag; false at its end ("/" or ">").
    bool Next_Attribute()
    {
        const bool spaced = Skip_Spaces();
        if (*p_ == '/' || *p_ == '>') return false;
        if (!spaced) Give_Up();
        return true;
    }

    void Skip_Attributes()
    {
        while (Next_Attribute()) {
            Name();
            Equals();
            Value();
        }
    }

    template <std::size_t N>
    Attributes<N> Attributes_Of_Tag(const std::array<std::string_view, N>& names)
    {
        Attributes<N> attributes(names);
        while (Next_Attribute()) {
            const std::string_view expected = attributes.Expected_Name();
            if (At_Name(expected)) {
                p_ += expected.size();
                Equals();
                attributes.Offer_Expected(Value());
            } else {
                const std::string_view name = Name();
                Equals();
                attributes.Offer(name, Value());
            }
        }
        return attributes;
    }

    // A start tag at p_: gives the element its role and reads what that role needs.
    void Start_Tag()
    {
        Expect('<');
        const std::string_view name = Name();
        const Role parent = open_.empty() ? Role::Ignored : open_.back().role;
        Role role = Role::Ignored;

        if (open_.empty()) {
            if (name != "OPC_UA_Client") Give_Up();
            role = Role::Client;
            Skip_Attributes();
        } else if (parent == Role::Server_List) {
            ++where_.server;
            const Server_Attributes attributes = Attributes_Of_Tag(Server_Names);
            if (attributes.Is_Set(S_Enable)) {
                role = Role::Server;
                server_ = Read_Server_Fields(attributes, where_);
                variables_seen_ = read_seen_ = write_seen_ = false;
                write_.clear();
            }
        } else if (parent == Role::Read_List || parent == Role::Write_List) {
            const bool is_read = parent == Role::Read_List;
            Where where = where_;
            where.list = is_read ? "read" : "write";
            where.variable = ++(is_read ? read_count_ : write_count_);
            const Var_Attributes attributes = Attributes_Of_Tag(Var_Names);
            if (attributes.Is_Set(V_Enable)) {
                // Read variables go straight into the server; write variables follow them at its end.
                (is_read ? server_.requests : write_).push_back(Read_Variable(attributes, is_read, types_, where));
            }
        } else {
            role = Child_Role(parent, name);
            Skip_Attributes();
        }

        if (*p_ == '/') {
            ++p_;
            Expect('>');
            Close(role);
        } else {
            ++p_;
            open_.push_back({name, role});
        }
    }

    // The role of a structure element; only the first of each name counts.
    Role Child_Role(Role parent, std::string_view name)
    {
        const auto first = [&](bool& seen) {
            const bool is_first = !seen;
            seen = true;
            return is_first;
        };
        if (parent == Role::Client && name == "OPC_UA_Server_List" && first(list_seen_)) return Role::Server_List;
        if (parent == Role::Server && name == "OPC_UA_Variables" && first(variables_seen_)) return Role::Variables;
        if (parent == Role::Variables && name == "OPC_UA_Read_Var" && first(read_seen_)) {
            read_count_ = 0;
            return Role::Read_List;
        }
        if (parent == Role::Variables && name == "OPC_UA_Write_Var" && first(write_seen_)) {
            write_count_ = 0;
            return Role::Write_List;
        }
        return Role::Ignored;
    }

    void End_Tag()
    {
        p_ += 2;
        if (Name() != open_.back().name) Give_Up();
        Skip_Spaces();
        Expect('>');
        const Role role = open_.back().role;
        open_.pop_back();
        Close(role);
    }

    // An enabled server is complete at its end, where its write variables follow its read variables.
    void Close(Role role)
    {
        if (role != Role::Server) return;
        if (!variables_seen_ || !read_seen_ || !write_seen_) Give_Up();
        server_.requests.insert(server_.requests.end(), std::make_move_iterator(write_.begin()),
                                std::make_move_iterator(write_.end()));
        write_.clear();
        servers_.push_back(std::move(server_));
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    Where where_;
    std::vector<Open_Element> open_;
    std::unique_ptr<char[]> arena_;
    std::size_t arena_used_ = 0;

    std::vector<TOPC_UA_Server> servers_;
    bool list_seen_ = false;
    // The enabled server being read.
    TOPC_UA_Server server_;
    bool variables_seen_ = false;
    bool read_seen_ = false;
    bool write_seen_ = false;
    std::size_t read_count_ = 0;
    std::size_t write_count_ = 0;
    std::vector<TOPC_UA_Var> write_;
    Type_Codes types_;
};

}  // namespace

std::vector<TOPC_UA_Server> Read_Client_Servers(const std::string& text, const std::string& file)
{
    if (auto servers = Editor_Form_Reader(text, file).Read()) return std::move(*servers);
    pugi::xml_document doc;
    xml::Parse(doc, text, file);
    return Read_Document_Servers(doc, file);
}

std::uint32_t Var_Type_Size(std::string_view type_name)
{
    const Type_Entry* entry = Find_Type(type_name);
    return entry ? entry->size : Unknown_Type_Size;
}

bool Is_String_Type(std::string_view type_name)
{
    const Type_Entry* entry = Find_Type(type_name);
    return entry && entry->is_string;
}

}  // namespace lantrov::image
