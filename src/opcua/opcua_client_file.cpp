#include "opcua/opcua_client_file.h"

#include "common/error.h"
#include "common/paths.h"
#include "common/text_to_int.h"
#include "common/xml.h"

#include <cstdint>
#include <string_view>
#include <variant>

namespace lantrov::opcua {

namespace {

constexpr const char* Client_Name = "OPC_UA_Client";
constexpr const char* Server_List_Name = "OPC_UA_Server_List";
constexpr const char* Server_Name = "OPC_UA_Server";
constexpr const char* Variables_Name = "OPC_UA_Variables";
constexpr const char* Read_List_Name = "OPC_UA_Read_Var";
constexpr const char* Write_List_Name = "OPC_UA_Write_Var";
constexpr const char* Variable_Name = "Variable";

// The value of a field whose attribute an older file may lack is the text
// that the missing attribute stands for; a required one has none.
constexpr const char* Required = nullptr;

using Server_Text = std::string TOPC_UA_Server::*;
using Server_Flag = bool TOPC_UA_Server::*;

struct Server_Field {
    const char* name;
    std::variant<Server_Text, Server_Flag> member;
    const char* when_missing;
};

// The attributes of a server, in the order of the file.
const Server_Field Server_Fields[] = {
    {"Enable", &TOPC_UA_Server::Enable, "0"},
    {"ServerAddress", &TOPC_UA_Server::ServerAddress, Required},
    {"Authorization", &TOPC_UA_Server::Authorization, Required},
    {"UserName", &TOPC_UA_Server::UserName, Required},
    {"Password", &TOPC_UA_Server::Password, Required},
    {"Certificate", &TOPC_UA_Server::Certificate, Required},
    {"PrivateKey", &TOPC_UA_Server::PrivateKey, Required},
    {"SecurityType", &TOPC_UA_Server::SecurityType, Required},
    {"SecurityPolicy", &TOPC_UA_Server::SecurityPolicy, Required},
    {"Mnemonic", &TOPC_UA_Server::Mnemonic, Required},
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

struct Variable_Field {
    const char* name;
    std::variant<Variable_Text, Variable_Flag, Trigger, Node_Type, Node_ID, Var_Type, Name_Space_Index> member;
    const char* when_missing;
    const char* in_write_list;  // the fixed text written for write variables
};

constexpr const char* As_Held = nullptr;

// The attributes of a variable, in the order of the file: NodeType comes
// before NodeID, whose text is read by the node type.
const Variable_Field Variable_Fields[] = {
    {"Enable", &TOPC_UA_Variable::Enable, "0", As_Held},
    {"DisplayName", &TOPC_UA_Variable::DispalyName, Required, As_Held},
    {"NodeType", Node_Type{}, Required, As_Held},
    {"NodeID", Node_ID{}, Required, As_Held},
    {"VarType", Var_Type{}, Required, As_Held},
    {"NameSpaceIndex", Name_Space_Index{}, Required, As_Held},
    {"VarArray", &TOPC_UA_Variable::VarArray, "Variable", "Var"},
    {"Start", &TOPC_UA_Variable::Start, "0", "0"},
    {"Length", &TOPC_UA_Variable::Len, "0", "0"},
    {"OnChange", Trigger{&TOPC_UA_Variable::OnChange}, "0", As_Held},
    {"OnCMD", Trigger{&TOPC_UA_Variable::OnCMD}, "0", As_Held},
    {"OnTimer", Trigger{&TOPC_UA_Variable::OnTimer}, "0", As_Held},
    {"Time", &TOPC_UA_Variable::Time, Required, As_Held},
    {"Position", &TOPC_UA_Variable::Position, Required, As_Held},
    {"StartBit", &TOPC_UA_Variable::StartBit, "0", As_Held},
    {"Swap", &TOPC_UA_Variable::Swap, "0", As_Held},
    {"Swap_Word", &TOPC_UA_Variable::Swap_Word, "0", As_Held},
    {"Swap_All", &TOPC_UA_Variable::Swap_All, "0", As_Held},
    {"Mnemonic", &TOPC_UA_Variable::Mnemonic, Required, As_Held},
};

static_assert(std::size(Server_Fields) == 10);
static_assert(std::size(Variable_Fields) == 19);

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
        const pugi::xml_node element = builder.Child(list_element, Variable_Name);
        for (const Variable_Field& field : Variable_Fields) {
            const std::string_view value = write_list && field.in_write_list != As_Held
                                               ? std::string_view(field.in_write_list)
                                               : std::visit(Variable_Value{variable, scratch}, field.member);
            builder.Attribute(element, field.name, value);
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
std::optional<std::string_view> Attribute_Text(pugi::xml_node element, const char* name, const char* when_missing)
{
    if (const pugi::xml_attribute attribute = element.attribute(name)) return std::string_view(attribute.value());
    if (when_missing != Required) return std::string_view(when_missing);
    return std::nullopt;
}

// Reads the servers into `servers`, appending each only once it is complete,
// and throws an Error at the first fault it finds.
class Reader {
public:
    Reader(const std::string& path, std::vector<TOPC_UA_Server>& servers) : path_(path), servers_(servers) {}

    void Read(const pugi::xml_document& doc)
    {
        const pugi::xml_node client = xml::Child_Element(doc, Client_Name);
        if (!client) Fail({}, Missing_Element(Client_Name));
        const pugi::xml_node server_list = xml::Child_Element(client, Server_List_Name);
        if (!server_list) Fail({}, Missing_Element(Server_List_Name));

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
        for (const Server_Field& field : Server_Fields) {
            const std::optional<std::string_view> text = Attribute_Text(element, field.name, field.when_missing);
            if (!text) Fail(where(), Missing_Attribute(field.name));
            std::visit(Read_Server_Field{server, *text}, field.member);
        }

        const pugi::xml_node variables = xml::Child_Element(element, Variables_Name);
        if (!variables) Fail(where(), Missing_Element(Variables_Name));
        const pugi::xml_node read_list = xml::Child_Element(variables, Read_List_Name);
        if (!read_list) Fail(where(), Missing_Element(Read_List_Name));
        Read_List(read_list, "read", server.Var_List_R);
        const pugi::xml_node write_list = xml::Child_Element(variables, Write_List_Name);
        if (!write_list) Fail(where(), Missing_Element(Write_List_Name));
        Read_List(write_list, "write", server.Var_List_W);
        return server;
    }

    void Read_List(pugi::xml_node list_element, const char* kind, std::vector<TOPC_UA_Variable>& list) const
    {
        for (pugi::xml_node element = list_element.first_child(); element; element = element.next_sibling()) {
            if (element.type() != pugi::node_element) continue;
            TOPC_UA_Variable& variable = list.emplace_back();
            for (const Variable_Field& field : Variable_Fields) {
                const std::optional<std::string_view> text = Attribute_Text(element, field.name, field.when_missing);
                if (!text) Fail(Variable_Where(kind, list.size()), Missing_Attribute(field.name));
                if (!std::visit(Read_Variable_Field{variable, *text}, field.member)) {
                    Fail(Variable_Where(kind, list.size()), Not_Integer(field.name));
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
    static std::string Missing_Attribute(const char* name)
    {
        return std::string("the attribute \"") + name + "\" is missing";
    }
    static std::string Not_Integer(const char* name)
    {
        return std::string("the attribute \"") + name + "\" is not an integer";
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
    if (!File_Exists(path)) return result;
    try {
        pugi::xml_document doc;
        xml::Load_File(doc, path);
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
    const pugi::xml_node server_list = builder.Child(builder.Child(doc, Client_Name), Server_List_Name);
    for (const TOPC_UA_Server& server : servers) {
        const pugi::xml_node element = builder.Child(server_list, Server_Name);
        for (const Server_Field& field : Server_Fields) {
            builder.Attribute(element, field.name, std::visit(Server_Value{server}, field.member));
        }
        const pugi::xml_node variables = builder.Child(element, Variables_Name);
        Write_List(builder, builder.Child(variables, Read_List_Name), server.Var_List_R, false);
        Write_List(builder, builder.Child(variables, Write_List_Name), server.Var_List_W, true);
    }
    if (!builder.Complete()) throw Error("Cannot write \"" + path + "\": not enough memory to build the document");

    xml::Save_File(doc, path, xml::Layout::Raw);
}

}  // namespace lantrov::opcua
