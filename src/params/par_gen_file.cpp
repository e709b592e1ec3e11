/*
 * Maps each TPar_Gen field to its XML key through one table and moves values between that table
 * and a pugixml document. Loading looks up every key below the document's first node and lets a
 * visitor convert the key's text according to the field's kind. Saving builds a fresh root with
 * one element per field in table order, adds the version comment after the root, and writes the
 * whole file.
 */
#include "params/par_gen_file.h"

#include "common/file_limits.h"
#include "common/paths.h"
#include "common/text_to_int.h"
#include "common/xml.h"

namespace lantrov::params {

namespace {

struct Field {
    const char* name;
    Par_Gen_Member member;
};

// #name turns the member's name into its key, so a key in the file always equals the TPar_Gen
// member name it fills.
#define LANTROV_PAR_GEN_FIELD(name) Field{#name, &TPar_Gen::name}

// Every field in the order of the file.
const Field Fields[] = {
    LANTROV_PAR_GEN_FIELD(OPC_UA_Client_IP1),
    LANTROV_PAR_GEN_FIELD(OPC_UA_Client_IP2),
    LANTROV_PAR_GEN_FIELD(OPC_UA_Client_IP3),
    LANTROV_PAR_GEN_FIELD(OPC_UA_Client_IP4),
    LANTROV_PAR_GEN_FIELD(OPC_UA_Client_SM1),
    LANTROV_PAR_GEN_FIELD(OPC_UA_Client_SM2),
    LANTROV_PAR_GEN_FIELD(OPC_UA_Client_SM3),
    LANTROV_PAR_GEN_FIELD(OPC_UA_Client_SM4),
    LANTROV_PAR_GEN_FIELD(OPC_UA_Client_GAT1),
    LANTROV_PAR_GEN_FIELD(OPC_UA_Client_GAT2),
    LANTROV_PAR_GEN_FIELD(OPC_UA_Client_GAT3),
    LANTROV_PAR_GEN_FIELD(OPC_UA_Client_GAT4),
    LANTROV_PAR_GEN_FIELD(OPC_UA_Client_EN_GAT),
    LANTROV_PAR_GEN_FIELD(Eth_Conn_Device_Name),
    LANTROV_PAR_GEN_FIELD(Eth_Conn_DHCP_Cable),
    LANTROV_PAR_GEN_FIELD(Eth_Conn_DHCP_WiFi),
    LANTROV_PAR_GEN_FIELD(Eth_Conn_Enable_DNS),
    LANTROV_PAR_GEN_FIELD(Eth_Conn_Primary_DNS1),
    LANTROV_PAR_GEN_FIELD(Eth_Conn_Primary_DNS2),
    LANTROV_PAR_GEN_FIELD(Eth_Conn_Primary_DNS3),
    LANTROV_PAR_GEN_FIELD(Eth_Conn_Primary_DNS4),
    LANTROV_PAR_GEN_FIELD(Eth_Conn_Secondary_DNS1),
    LANTROV_PAR_GEN_FIELD(Eth_Conn_Secondary_DNS2),
    LANTROV_PAR_GEN_FIELD(Eth_Conn_Secondary_DNS3),
    LANTROV_PAR_GEN_FIELD(Eth_Conn_Secondary_DNS4),
    LANTROV_PAR_GEN_FIELD(MODBUS_SLAVE_SERIAL),
    LANTROV_PAR_GEN_FIELD(MODBUS_SLAVE_BAUDRATE),
    LANTROV_PAR_GEN_FIELD(MODBUS_SLAVE_PARITY),
    LANTROV_PAR_GEN_FIELD(MODBUS_SLAVE_STOPBITS),
    LANTROV_PAR_GEN_FIELD(MODBUS_SLAVE_IDDEVICE),
    LANTROV_PAR_GEN_FIELD(MODBUS_SLAVE_READ_INPUT_REGISTER),
    LANTROV_PAR_GEN_FIELD(NTP_Server_URL),
    LANTROV_PAR_GEN_FIELD(NTP_Poll_Time),
};

#undef LANTROV_PAR_GEN_FIELD

// Pins the table's length; adding a key means adding a row here and raising this count.
static_assert(std::size(Fields) == 33);

// Sets one field from its key's text, or to its key-missing value.
struct Read_Field {
    TPar_Gen& target;
    const TPar_Gen& missing;
    const std::optional<std::string>& text;

    void operator()(Text_Field member) const { target.*member = text ? *text : missing.*member; }
    // Only the exact text "1" reads as true, so "true", " 1" or an empty key read as false.
    void operator()(Flag_Field member) const { target.*member = text ? *text == "1" : missing.*member; }
    void operator()(Index_Field member) const
    {
        // The key-missing value is passed as the default for text that does not convert to an
        // integer.
        target.*member = text ? Text_To_Int_Def(*text, missing.*member) : missing.*member;
    }
};

// The text a field is written as.
struct Write_Field {
    const TPar_Gen& source;

    std::string operator()(Text_Field member) const { return source.*member; }
    // Written as "1" or "0", the same form Read_Field accepts as a flag.
    std::string operator()(Flag_Field member) const { return source.*member ? "1" : "0"; }
    std::string operator()(Index_Field member) const { return std::to_string(source.*member); }
};

}  // namespace

const char* Key_Name(const Par_Gen_Member& member)
{
    for (const Field& field : Fields) {
        if (field.member == member) return field.name;
    }
    return "";  // every member is in the table: static_assert above counts them
}

std::optional<std::string> Par_Gen_Key_Text(pugi::xml_node root, const char* name)
{
    const pugi::xml_node key = xml::Child_Element(root, name);
    if (!key) return std::nullopt;
    const pugi::xml_node content = key.first_child();
    // An empty element such as <Key/> counts as present with empty text, not as missing.
    if (!content) return std::string();
    const bool text = content.type() == pugi::node_pcdata || content.type() == pugi::node_cdata;
    // An element holding child elements, comments or several text pieces yields nothing, so its
    // field takes the key-missing value.
    if (!text || content.next_sibling()) return std::nullopt;
    return std::string(content.value());
}

TPar_Gen Load_Par_Gen(const std::string& path)
{
    // A missing file gives the plain TPar_Gen defaults, which may differ from the per-key missing
    // values used below.
    if (Nothing_At(path)) return TPar_Gen{};

    pugi::xml_document doc;
    xml::Load_File(doc, path, Project_File_Limit);
    // Keys are searched below whatever node comes first; the root's name is not compared with
    // Par_Gen_Root_Name here.
    const pugi::xml_node root = xml::First_Node(doc);

    // Built once, outside the loop; each visitor reads only the one field it sets.
    const TPar_Gen missing = Key_Missing_Par_Gen();
    TPar_Gen par_gen;
    for (const Field& field : Fields) {
        const std::optional<std::string> text = Par_Gen_Key_Text(root, field.name);
        std::visit(Read_Field{par_gen, missing, text}, field.member);
    }
    return par_gen;
}

void Save_Par_Gen(const TPar_Gen& par_gen, const std::string& path)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(Par_Gen_Root_Name);
    // Appended to the document, not to the root, so the version comment follows the root element
    // as its sibling.
    doc.append_child(pugi::node_comment).set_value(Par_Gen_Comment);
    for (const Field& field : Fields) {
        xml::Append_Text_Element(root, field.name, std::visit(Write_Field{par_gen}, field.member));
    }
    xml::Save_File(doc, path);
}

}  // namespace lantrov::params
