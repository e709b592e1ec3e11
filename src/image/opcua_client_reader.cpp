#include "image/opcua_client_reader.h"

#include "common/error.h"
#include "common/text_to_int.h"
#include "common/utf.h"
#include "common/xml.h"
#include "opcua/enumerations.h"

#include <algorithm>

namespace lantrov::image {

using namespace client_reader;
using opcua::Var_Slot;
using enum opcua::Server_Slot;
using enum opcua::Var_Slot;

namespace {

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

// ---- Faults ----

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

template <std::size_t N>
void Require(const Attribute_Values<N>& attributes, const Where& where)
{
    for (std::size_t slot = 0; slot < N; ++slot) {
        if (attributes.Attribute(slot).required && !attributes.Has(slot)) {
            Fail(where, "the attribute \"" + std::string(attributes.Attribute(slot).name) + "\" is missing");
        }
    }
}

std::int32_t Required_Int(const Var_Values& attributes, Var_Slot slot, const Where& where)
{
    const auto value = To_Int(attributes[slot]);
    if (!value) {
        Fail(where, "the attribute \"" + std::string(attributes.Attribute(slot).name) + "\" holds \"" +
                        Shortened(attributes[slot]) + "\", which is not an integer");
    }
    return *value;
}

// `Start` and `Tot` of a read variable: an array counts elements, a string
// bytes; anything else, and a Start or Length that is missing or no integer,
// uses the whole value.
void Set_Start_And_Tot(TOPC_UA_Var& var, const Var_Values& attributes, const Type_Codes::Var_Type& type)
{
    const std::uint32_t size = type.value_bytes;
    var.Start = 0;
    var.Tot = static_cast<std::uint16_t>(size);

    const bool is_array = attributes.Has(V_VarArray) && attributes[V_VarArray] == "Array";
    if (!is_array && !type.is_string) return;
    const auto start = attributes.Has(V_Start) ? To_Int(attributes[V_Start]) : std::nullopt;
    const auto length = attributes.Has(V_Length) ? To_Int(attributes[V_Length]) : std::nullopt;
    if (!start || !length) return;
    const std::uint32_t factor = is_array ? size : 1;
    var.Start = static_cast<std::uint16_t>(static_cast<std::uint32_t>(*start) * factor);
    var.Tot = static_cast<std::uint16_t>(static_cast<std::uint32_t>(*length) * factor);
}

}  // namespace

namespace client_reader {

const Type_Codes::Var_Type& Type_Codes::Var(std::string_view text)
{
    if (!var_known_ || !Same_Text(text, var_text_)) {
        var_ = {static_cast<std::uint8_t>(opcua::Var_Type_Code(text)), opcua::Var_Type_Size(text),
                opcua::Is_String_Type(text)};
        var_text_ = text;
        var_known_ = true;
    }
    return var_;
}

std::uint16_t Type_Codes::Node(std::string_view text)
{
    if (!node_known_ || !Same_Text(text, node_text_)) {
        node_ = static_cast<std::uint16_t>(opcua::Node_Type_Code(text));
        node_text_ = text;
        node_known_ = true;
    }
    return node_;
}

TOPC_UA_Var Read_Variable(const Var_Values& attributes, bool is_read, Type_Codes& types, const Where& where)
{
    Require(attributes, where);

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

    if (is_read) Set_Start_And_Tot(var, attributes, type);
    return var;
}

// A server's own fields; its variables are read by the caller.
TOPC_UA_Server Read_Server_Fields(const Server_Values& attributes, const Where& where)
{
    Require(attributes, where);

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

}  // namespace client_reader

namespace {

// ---- Any well-formed file: the parsed document ----

template <std::size_t N>
Attribute_Values<N> Attributes_Of(pugi::xml_node element, const std::array<opcua::TClient_Attribute, N>& table)
{
    Attribute_Values<N> attributes(table);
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
        const Var_Values attributes = Attributes_Of(node, opcua::Var_Attributes);
        if (attributes.Is_Set(V_Enable)) requests.push_back(Read_Variable(attributes, is_read, types, where));
    }
}

std::vector<TOPC_UA_Server> Read_Document_Servers(const pugi::xml_document& doc, const std::string& file)
{
    Where where{file};
    const pugi::xml_node root = xml::Child_Element(doc, opcua::Client_Element);
    if (!root) Fail_Missing_Element(where, opcua::Client_Element);
    const pugi::xml_node list = xml::Child_Element(root, opcua::Server_List_Element);
    if (!list) Fail_Missing_Element(where, opcua::Server_List_Element);

    std::vector<TOPC_UA_Server> servers;
    Type_Codes types;
    for (pugi::xml_node node = list.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        ++where.server;
        const Server_Values attributes = Attributes_Of(node, opcua::Server_Attributes);
        if (!attributes.Is_Set(S_Enable)) continue;
        TOPC_UA_Server server = Read_Server_Fields(attributes, where);

        const pugi::xml_node variables = xml::Child_Element(node, opcua::Variables_Element);
        if (!variables) Fail_Missing_Element(where, opcua::Variables_Element);
        const pugi::xml_node read_list = xml::Child_Element(variables, opcua::Read_List_Element);
        if (!read_list) Fail_Missing_Element(where, opcua::Read_List_Element);
        const pugi::xml_node write_list = xml::Child_Element(variables, opcua::Write_List_Element);
        if (!write_list) Fail_Missing_Element(where, opcua::Write_List_Element);
        Read_Document_Variables(read_list, true, types, where, server.requests);
        Read_Document_Variables(write_list, false, types, where, server.requests);
        servers.push_back(std::move(server));
    }
    return servers;
}

}  // namespace

std::vector<TOPC_UA_Server> Read_Client_Servers(const std::string& text, const std::string& file)
{
    if (auto servers = Read_Editor_Form(text, file)) return std::move(*servers);
    pugi::xml_document doc;
    xml::Parse(doc, text, file);
    return Read_Document_Servers(doc, file);
}

}  // namespace lantrov::image
