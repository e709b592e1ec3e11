// OPC_UA_Client.xml as the editor loads it and as the compiler reads it.
// Neither may crash, and they must agree on what the file means:
// - the compiler's one-pass reader gives the records the parsed document gives;
// - what the editor loads, the compiler reads into the same servers and
//   variables, and both refuse a file whose every server and variable is
//   enabled (the compiler looks at nothing else) for the faults both check.
#include "fuzz_support.h"

#include "common/error.h"
#include "common/text_to_int.h"
#include "common/xml.h"
#include "image/opcua_client_reader.h"
#include "image/opcua_table.h"
#include "opcua/enumerations.h"
#include "opcua/opcua_client_file.h"
#include "opcua/opcua_client_vocabulary.h"

#include <optional>
#include <vector>

using namespace lantrov;

namespace {

std::vector<std::uint8_t> Table_Image(std::vector<image::TOPC_UA_Server> servers)
{
    image::TOPC_UA_Main table;
    table.opcua_server = std::move(servers);
    table.server_number = static_cast<std::uint32_t>(table.opcua_server.size());
    std::vector<std::uint8_t> bytes;
    image::Write_OPC_UA_Table(table, bytes, 0);
    return bytes;
}

// The one-pass reader gives up on anything but the editor's form; a comment
// after the root is never that form, so the same text then goes through the parser.
void Check_One_Pass_Against_Parser(const std::string& text)
{
    const auto fast = image::client_reader::Read_Editor_Form(text, "OPC_UA_Client.xml");
    if (!fast) return;
    std::vector<image::TOPC_UA_Server> parsed;
    try {
        parsed = image::Read_Client_Servers(text + "<!-- c -->", "OPC_UA_Client.xml");
    } catch (const Error&) {
        fuzz::Require(false, "a text the one-pass reader takes is taken by the parser");
    }
    fuzz::Require(Table_Image(*fast) == Table_Image(parsed), "the one-pass reader and the parser give the same records");
}

bool Enabled(pugi::xml_node element)
{
    return std::string_view(element.attribute("Enable").value()) == "1";
}

// True when some server or variable element of the file is not enabled: the
// editor checks those, the compiler skips them.
bool Has_Disabled_Element(const std::string& text)
{
    pugi::xml_document doc;
    try {
        xml::Parse(doc, text, "OPC_UA_Client.xml");
    } catch (const Error&) {
        return false;
    }
    const pugi::xml_node list =
        xml::Child_Element(xml::Child_Element(doc, opcua::Client_Element), opcua::Server_List_Element);
    for (pugi::xml_node server : list.children()) {
        if (server.type() != pugi::node_element) continue;
        if (!Enabled(server)) return true;
        const pugi::xml_node variables = xml::Child_Element(server, opcua::Variables_Element);
        for (const char* name : {opcua::Read_List_Element, opcua::Write_List_Element}) {
            for (pugi::xml_node variable : xml::Child_Element(variables, name).children()) {
                if (variable.type() == pugi::node_element && !Enabled(variable)) return true;
            }
        }
    }
    return false;
}

// The faults only the compiler checks: a Position, or a read variable's
// Time, that is no integer in an enabled variable of an enabled server.
bool Compiler_Refuses(const std::vector<opcua::TOPC_UA_Server>& servers)
{
    for (const opcua::TOPC_UA_Server& server : servers) {
        if (!server.Enable) continue;
        for (const opcua::TOPC_UA_Variable& v : server.Var_List_R) {
            if (v.Enable && (!Text_To_Int(v.Position) || !Text_To_Int(v.Time))) return true;
        }
        for (const opcua::TOPC_UA_Variable& v : server.Var_List_W) {
            if (v.Enable && !Text_To_Int(v.Position)) return true;
        }
    }
    return false;
}

void Compare_Variable(const opcua::TOPC_UA_Variable& held, const image::TOPC_UA_Var& compiled, bool is_read)
{
    using namespace image;
    fuzz::Require(compiled.is_read == (is_read ? 1 : 0), "read variables come before write variables");
    fuzz::Require(compiled.namespaceIndex == held.nameSpaceIndex, "same namespace index");
    fuzz::Require(compiled.identifierType == held.identifierType, "same node identifier type");
    fuzz::Require(compiled.position == static_cast<std::uint32_t>(*Text_To_Int(held.Position)), "same position");
    switch (held.identifierType) {
    case opcua::Node_Numeric: fuzz::Require(compiled.numeric == held.numeric, "same numeric identifier"); break;
    case opcua::Node_String: fuzz::Require(compiled.Astring == Device_Text(held.stringname), "same string identifier"); break;
    case opcua::Node_ByteString:
        fuzz::Require(compiled.byteString == Device_Text(held.byteString), "same byte string identifier");
        break;
    default: break;
    }
    // The editor keeps an unknown type as Boolean (0); a known one has the same code in both.
    if (held.dataType != 0) fuzz::Require(compiled.Atype == held.dataType, "same variable type");
    const auto option = [&](std::uint8_t bit) { return (compiled.options & bit) != 0; };
    fuzz::Require(option(Option_Swap) == held.Swap && option(Option_Swap_Word) == held.Swap_Word &&
                      option(Option_Swap_All) == held.Swap_All,
                  "same swap flags");
    if (!is_read) {
        fuzz::Require(option(Option_On_Change) == (held.OnChange == "Y") &&
                          option(Option_On_Command) == (held.OnCMD == "Y") &&
                          option(Option_On_Timer) == (held.OnTimer == "Y"),
                      "same write triggers");
    }
}

void Compare_Servers(const std::vector<opcua::TOPC_UA_Server>& held, const std::vector<image::TOPC_UA_Server>& compiled)
{
    using image::Device_Text;
    std::size_t next = 0;
    for (const opcua::TOPC_UA_Server& server : held) {
        if (!server.Enable) continue;
        fuzz::Require(next < compiled.size(), "the compiler keeps every enabled server");
        const image::TOPC_UA_Server& c = compiled[next++];
        fuzz::Require(c.server_address == Device_Text(server.ServerAddress) && c.username == Device_Text(server.UserName) &&
                          c.password == Device_Text(server.Password) && c.cert == Device_Text(server.Certificate) &&
                          c.priv_key == Device_Text(server.PrivateKey),
                      "same server texts");
        fuzz::Require(c.user_pass_auth_flag == static_cast<std::uint32_t>(opcua::Auth_Code(server.Authorization)) &&
                          c.security_type == static_cast<std::uint32_t>(opcua::Sec_Type_Code(server.SecurityType) + 1) &&
                          c.security_policy == static_cast<std::uint32_t>(opcua::Sec_Policy_Code(server.SecurityPolicy)),
                      "same server codes");
        std::size_t at = 0;
        for (const auto* list : {&server.Var_List_R, &server.Var_List_W}) {
            const bool is_read = list == &server.Var_List_R;
            for (const opcua::TOPC_UA_Variable& variable : *list) {
                if (!variable.Enable) continue;
                fuzz::Require(at < c.requests.size(), "the compiler keeps every enabled variable");
                Compare_Variable(variable, c.requests[at++], is_read);
            }
        }
        fuzz::Require(at == c.requests.size(), "the compiler keeps only enabled variables");
    }
    fuzz::Require(next == compiled.size(), "the compiler keeps only enabled servers");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(fuzz::As_Text(data, size));
    const std::string path = fuzz::Scratch().Write("OPC_UA_Client.xml", text);

    Check_One_Pass_Against_Parser(text);

    std::optional<image::TOPC_UA_Main> compiled;
    try {
        image::TOPC_UA_Main table;
        image::Read_OPC_UA_Client(table, path, image::OPC_UA_Table_Base);
        Table_Image(table.opcua_server);
        compiled = std::move(table);
    } catch (const Error&) {
    }

    const opcua::TOPC_UA_Client_Load loaded = opcua::Load_OPC_UA_Client(path);
    if (loaded.error) {
        fuzz::Require(!compiled || Has_Disabled_Element(text),
                      "a file the editor refuses is refused by the compiler when all of it is enabled");
        return 0;
    }
    fuzz::Require(compiled.has_value() != Compiler_Refuses(loaded.servers),
                  "the compiler reads what the editor loads, unless a Position or read Time is no integer");
    if (compiled) Compare_Servers(loaded.servers, compiled->opcua_server);
    return 0;
}
