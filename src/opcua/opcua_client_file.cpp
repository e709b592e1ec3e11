#include "opcua/opcua_client_file.h"

#include "common/error.h"
#include "common/file_limits.h"
#include "common/paths.h"
#include "common/text_to_int.h"
#include "common/xml.h"
#include "opcua/opcua_client_vocabulary.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

namespace lantrov::opcua {

namespace {

using Server_Text = std::string TOPC_UA_Server::*;
using Server_Flag = bool TOPC_UA_Server::*;
using Server_Member = std::variant<Server_Text, Server_Flag>;

// The field of the model each server attribute reads into, by slot.
const std::array<Server_Member, Server_Slots> Server_Members = {
    &TOPC_UA_Server::Enable,     &TOPC_UA_Server::ServerAddress, &TOPC_UA_Server::Authorization,
    &TOPC_UA_Server::UserName,   &TOPC_UA_Server::Password,      &TOPC_UA_Server::Certificate,
    &TOPC_UA_Server::PrivateKey, &TOPC_UA_Server::SecurityType,  &TOPC_UA_Server::SecurityPolicy,
    &TOPC_UA_Server::Mnemonic,
};

using Variable_Text = std::string TOPC_UA_Variable::*;
using Variable_Flag = bool TOPC_UA_Variable::*;

// A write trigger: held as "Y" or "N", stored as "1" or "0".
struct Trigger {
    Variable_Text member;
};
// Values the variable computes from its identifier and type fields.
struct Node_Type {};
struct Node_ID {};
struct Var_Type {};
struct Name_Space_Index {};

using Variable_Member =
    std::variant<Variable_Text, Variable_Flag, Trigger, Node_Type, Node_ID, Var_Type, Name_Space_Index>;

// The field of the model each variable attribute reads into, by slot.
const std::array<Variable_Member, Var_Slots> Variable_Members = {
    &TOPC_UA_Variable::Enable,
    &TOPC_UA_Variable::DispalyName,
    Node_Type{},
    Node_ID{},
    Var_Type{},
    Name_Space_Index{},
    &TOPC_UA_Variable::VarArray,
    &TOPC_UA_Variable::Start,
    &TOPC_UA_Variable::Len,
    Trigger{&TOPC_UA_Variable::OnChange},
    Trigger{&TOPC_UA_Variable::OnCMD},
    Trigger{&TOPC_UA_Variable::OnTimer},
    &TOPC_UA_Variable::Time,
    &TOPC_UA_Variable::Position,
    &TOPC_UA_Variable::StartBit,
    &TOPC_UA_Variable::Swap,
    &TOPC_UA_Variable::Swap_Word,
    &TOPC_UA_Variable::Swap_All,
    &TOPC_UA_Variable::Mnemonic,
};

template <std::size_t N>
constexpr bool Defaults_Match_Required(const std::array<TClient_Attribute, N>& attributes)
{
    for (const TClient_Attribute& attribute : attributes) {
        if (attribute.required != (attribute.editor_default == nullptr)) return false;
    }
    return true;
}
static_assert(Defaults_Match_Required(Server_Attributes) && Defaults_Match_Required(Var_Attributes));

// ---- Writing

// pugixml reports a failed allocation by an empty handle or a false result,
// never by an exception; a document missing a node must not be saved.
class Tree_Builder {
public:
    pugi::xml_node Child(pugi::xml_node parent, const char* name)
    {
        const pugi::xml_node child = parent.append_child(name);
        complete_ = complete_ && child;
        return child;
    }

    void Attribute(pugi::xml_node element, const char* name, std::string_view value)
    {
        pugi::xml_attribute attribute = element.append_attribute(name);
        complete_ = complete_ && attribute.set_value(value.data(), value.size());
    }

    bool Complete() const { return complete_; }

private:
    bool complete_ = true;
};

std::string_view Flag_Text(bool flag)
{
    return flag ? "1" : "0";
}

struct Server_Value {
    const TOPC_UA_Server& source;

    std::string_view operator()(Server_Text member) const { return source.*member; }
    std::string_view operator()(Server_Flag member) const { return Flag_Text(source.*member); }
};

// The text a variable's field is written as. Computed values are kept in
// `scratch`, so held texts (possibly megabytes) are never copied.
struct Variable_Value {
    const TOPC_UA_Variable& source;
    std::string& scratch;

    std::string_view operator()(Variable_Text member) const { return source.*member; }
    std::string_view operator()(Variable_Flag member) const { return Flag_Text(source.*member); }
    std::string_view operator()(Trigger trigger) const { return Flag_Text(source.*trigger.member == "Y"); }
    std::string_view operator()(Node_Type) const { return scratch = source.NodeType(); }
    std::string_view operator()(Node_ID) const { return scratch = source.NodeID(); }
    std::string_view operator()(Var_Type) const { return scratch = source.VarType(); }
    std::string_view operator()(Name_Space_Index) const { return scratch = std::to_string(source.nameSpaceIndex); }
};

void Write_List(Tree_Builder& builder, pugi::xml_node list_element, const std::vector<TOPC_UA_Variable>& list,
                bool write_list)
{
    std::string scratch;
    for (const TOPC_UA_Variable& variable : list) {
        const pugi::xml_node element = builder.Child(list_element, Variable_Element);
        for (std::size_t slot = 0; slot < Var_Slots; ++slot) {
            const TClient_Attribute& attribute = Var_Attributes[slot];
            const std::string_view value = write_list && attribute.write_list_text != As_Held
                                               ? std::string_view(attribute.write_list_text)
                                               : std::visit(Variable_Value{variable, scratch}, Variable_Members[slot]);
            builder.Attribute(element, attribute.name.data(), value);
        }
    }
}

// ---- Reading

std::string Servers_Kept(std::size_t count)
{
    if (count == 0) return "No server was loaded.";
    if (count == 1) return "Only server 1 was loaded.";
    return "Only servers 1 to " + std::to_string(count) + " were loaded.";
}

bool Is_One(std::string_view text)
{
    return text == "1";
}

struct Read_Server_Field {
    TOPC_UA_Server& target;
    std::string_view text;

    void operator()(Server_Text member) const { target.*member = text; }
    void operator()(Server_Flag member) const { target.*member = Is_One(text); }
};

// Sets one field of a variable; false when the text cannot be taken.
struct Read_Variable_Field {
    TOPC_UA_Variable& target;
    std::string_view text;

    bool operator()(Variable_Text member) const
    {
        target.*member = text;
        return true;
    }
    bool operator()(Variable_Flag member) const
    {
        target.*member = Is_One(text);
        return true;
    }
    bool operator()(Trigger trigger) const
    {
        target.*trigger.member = Is_One(text) ? "Y" : "N";
        return true;
    }
    bool operator()(Node_Type) const
    {
        target.Set_NodeType(text);
        return true;
    }
    bool operator()(Node_ID) const
    {
        target.Set_NodeID(text);
        return true;
    }
    bool operator()(Var_Type) const
    {
        target.Set_VarType(text);
        return true;
    }
    bool operator()(Name_Space_Index) const
    {
        const std::optional<std::int32_t> value = Text_To_Int(text);
        if (!value) return false;
        target.nameSpaceIndex = static_cast<std::uint16_t>(*value);
        return true;
    }
};

// The text of an attribute, the text a missing one stands for, or nothing
// when it is missing and required.
std::optional<std::string_view> Attribute_Text(pugi::xml_node element, const TClient_Attribute& attribute)
{
    if (const pugi::xml_attribute found = element.attribute(attribute.name.data())) {
        return std::string_view(found.value());
    }
    if (!attribute.required) return std::string_view(attribute.editor_default);
    return std::nullopt;
}

// Reads the servers into `servers`, appending each only once it is complete,
// and throws an Error at the first fault it finds.
class Reader {
public:
    Reader(const std::string& path, std::vector<TOPC_UA_Server>& servers) : path_(path), servers_(servers) {}

    void Read(const pugi::xml_document& doc)
    {
        const pugi::xml_node client = xml::Child_Element(doc, Client_Element);
        if (!client) Fail({}, Missing_Element(Client_Element));
        const pugi::xml_node server_list = xml::Child_Element(client, Server_List_Element);
        if (!server_list) Fail({}, Missing_Element(Server_List_Element));

        for (pugi::xml_node element = server_list.first_child(); element; element = element.next_sibling()) {
            if (element.type() != pugi::node_element) continue;
            servers_.push_back(Read_Server(element));
        }
    }

private:
    TOPC_UA_Server Read_Server(pugi::xml_node element) const
    {
        const std::size_t number = servers_.size() + 1;
        const auto where = [number] { return "server " + std::to_string(number); };

        TOPC_UA_Server server;
        for (std::size_t slot = 0; slot < Server_Slots; ++slot) {
            const std::optional<std::string_view> text = Attribute_Text(element, Server_Attributes[slot]);
            if (!text) Fail(where(), Missing_Attribute(Server_Attributes[slot].name));
            std::visit(Read_Server_Field{server, *text}, Server_Members[slot]);
        }

        const pugi::xml_node variables = xml::Child_Element(element, Variables_Element);
        if (!variables) Fail(where(), Missing_Element(Variables_Element));
        const pugi::xml_node read_list = xml::Child_Element(variables, Read_List_Element);
        if (!read_list) Fail(where(), Missing_Element(Read_List_Element));
        Read_List(read_list, "read", server.Var_List_R);
        const pugi::xml_node write_list = xml::Child_Element(variables, Write_List_Element);
        if (!write_list) Fail(where(), Missing_Element(Write_List_Element));
        Read_List(write_list, "write", server.Var_List_W);
        return server;
    }

    void Read_List(pugi::xml_node list_element, const char* kind, std::vector<TOPC_UA_Variable>& list) const
    {
        for (pugi::xml_node element = list_element.first_child(); element; element = element.next_sibling()) {
            if (element.type() != pugi::node_element) continue;
            TOPC_UA_Variable& variable = list.emplace_back();
            for (std::size_t slot = 0; slot < Var_Slots; ++slot) {
                const TClient_Attribute& attribute = Var_Attributes[slot];
                const std::optional<std::string_view> text = Attribute_Text(element, attribute);
                if (!text) Fail(Variable_Where(kind, list.size()), Missing_Attribute(attribute.name));
                if (!std::visit(Read_Variable_Field{variable, *text}, Variable_Members[slot])) {
                    Fail(Variable_Where(kind, list.size()), Not_Integer(attribute.name));
                }
            }
        }
    }

    std::string Variable_Where(const char* kind, std::size_t variable_number) const
    {
        return "server " + std::to_string(servers_.size() + 1) + ", " + kind + " variable " +
               std::to_string(variable_number);
    }

    static std::string Missing_Element(const char* name) { return std::string("the element \"") + name + "\" is missing"; }
    static std::string Missing_Attribute(std::string_view name)
    {
        return "the attribute \"" + std::string(name) + "\" is missing";
    }
    static std::string Not_Integer(std::string_view name)
    {
        return "the attribute \"" + std::string(name) + "\" is not an integer";
    }

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const
    {
        throw Error("Cannot load \"" + path_ + "\": " + (where.empty() ? "" : where + ": ") + what + ". " +
                    Servers_Kept(servers_.size()));
    }

    const std::string& path_;
    std::vector<TOPC_UA_Server>& servers_;
};

}  // namespace

TOPC_UA_Client_Load Load_OPC_UA_Client(const std::string& path)
{
    TOPC_UA_Client_Load result;
    if (Nothing_At(path)) return result;
    try {
        pugi::xml_document doc;
        xml::Load_File(doc, path, Project_File_Limit);
        Reader(path, result.servers).Read(doc);
    } catch (const Error& error) {
        result.error = error.what();
    }
    return result;
}

void Save_OPC_UA_Client(const std::vector<TOPC_UA_Server>& servers, const std::string& path)
{
    pugi::xml_document doc;
    Tree_Builder builder;
    const pugi::xml_node server_list = builder.Child(builder.Child(doc, Client_Element), Server_List_Element);
    for (const TOPC_UA_Server& server : servers) {
        const pugi::xml_node element = builder.Child(server_list, Server_Element);
        for (std::size_t slot = 0; slot < Server_Slots; ++slot) {
            builder.Attribute(element, Server_Attributes[slot].name.data(),
                              std::visit(Server_Value{server}, Server_Members[slot]));
        }
        const pugi::xml_node variables = builder.Child(element, Variables_Element);
        Write_List(builder, builder.Child(variables, Read_List_Element), server.Var_List_R, false);
        Write_List(builder, builder.Child(variables, Write_List_Element), server.Var_List_W, true);
    }
    if (!builder.Complete()) throw Error("Cannot write \"" + path + "\": not enough memory to build the document");

    xml::Save_File(doc, path, xml::Layout::Raw);
}

}  // namespace lantrov::opcua
