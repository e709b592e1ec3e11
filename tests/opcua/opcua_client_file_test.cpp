#include "opcua/opcua_client_file.h"

#include "common/error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace lantrov::opcua {
namespace {

using test::Read_Bytes;
using test::Temp_Dir;
using test::Write_Bytes;

TOPC_UA_Client_Load Load_Text(const std::string& xml_text)
{
    Temp_Dir dir;
    Write_Bytes(dir / "OPC_UA_Client.xml", xml_text);
    return Load_OPC_UA_Client(dir / "OPC_UA_Client.xml");
}

// Fixture pieces: a server with every attribute, a variable with the
// attributes a file must have, and the wrapping of a document.
const std::string Server_Attributes =
    R"(Enable="1" ServerAddress="opc.tcp://a" Authorization="Anonymous" UserName="u" Password="p" )"
    R"(Certificate="" PrivateKey="" SecurityType="None" SecurityPolicy="None" Mnemonic="")";

const std::pair<const char*, const char*> Required_Variable_Attributes[] = {
    {"DisplayName", "v"}, {"NodeType", "Numeric"}, {"NodeID", "5"}, {"VarType", "Int16"},
    {"NameSpaceIndex", "3"}, {"Time", "10"}, {"Position", "2"}, {"Mnemonic", ""},
};

std::string Variable(const std::string& extra = "", const std::string& without = "",
                     const std::string& element_name = "Variable")
{
    std::string element = "<" + element_name;
    for (const auto& [name, value] : Required_Variable_Attributes) {
        if (name != without) element += std::string(" ") + name + "=\"" + value + "\"";
    }
    return element + " " + extra + "/>";
}

std::string Server(const std::string& read_vars = "", const std::string& write_vars = "",
                   const std::string& attributes = Server_Attributes, const std::string& element_name = "OPC_UA_Server")
{
    return "<" + element_name + " " + attributes + "><OPC_UA_Variables><OPC_UA_Read_Var>" + read_vars +
           "</OPC_UA_Read_Var><OPC_UA_Write_Var>" + write_vars + "</OPC_UA_Write_Var></OPC_UA_Variables></" +
           element_name + ">";
}

std::string Document(const std::string& servers)
{
    return "<OPC_UA_Client><OPC_UA_Server_List>" + servers + "</OPC_UA_Server_List></OPC_UA_Client>";
}

TOPC_UA_Variable Read_Variable(const std::string& name, const std::string& node_type, const std::string& node_id)
{
    TOPC_UA_Variable v;
    v.Enable = true;
    v.DispalyName = name;
    v.Set_NodeType(node_type);
    v.Set_NodeID(node_id);
    v.Set_VarType("Int32");
    v.nameSpaceIndex = 2;
    v.OnChange = v.OnCMD = v.OnTimer = "N";
    v.VarArray = "Variable";
    v.Time = "100";
    v.Position = "0";
    return v;
}

TEST(Save_OPC_UA_Client, WritesOneLineInTheFixedOrder)
{
    TOPC_UA_Server server;
    server.Enable = true;
    server.ServerAddress = "opc.tcp://10.0.0.2:4840";
    server.Authorization = "Anonymous";
    server.SecurityType = "None";
    server.SecurityPolicy = "None";
    server.Mnemonic = "Line 1";

    TOPC_UA_Variable read = Read_Variable("Speed", "String", "Line1.Speed");
    read.Swap = true;
    read.Mnemonic = "a&<\"";
    server.Var_List_R.push_back(read);

    TOPC_UA_Variable write;
    write.DispalyName = "Set";
    write.Set_VarType("Float");
    write.Set_NodeID("1001");
    write.VarArray = "Array";
    write.Start = "3";
    write.Len = "4";
    write.OnChange = "Y";
    write.OnCMD = "y";
    write.OnTimer = "Y";
    write.Position = "4";
    write.StartBit = "7";
    write.Swap_Word = write.Swap_All = true;
    server.Var_List_W.push_back(write);

    Temp_Dir dir;
    Save_OPC_UA_Client({server}, dir / "OPC_UA_Client.xml");
    EXPECT_EQ(Read_Bytes(dir / "OPC_UA_Client.xml"),
              "<OPC_UA_Client><OPC_UA_Server_List>"
              "<OPC_UA_Server Enable=\"1\" ServerAddress=\"opc.tcp://10.0.0.2:4840\" Authorization=\"Anonymous\""
              " UserName=\"\" Password=\"\" Certificate=\"\" PrivateKey=\"\" SecurityType=\"None\""
              " SecurityPolicy=\"None\" Mnemonic=\"Line 1\">"
              "<OPC_UA_Variables><OPC_UA_Read_Var>"
              "<Variable Enable=\"1\" DisplayName=\"Speed\" NodeType=\"String\" NodeID=\"Line1.Speed\""
              " VarType=\"Int32\" NameSpaceIndex=\"2\" VarArray=\"Variable\" Start=\"\" Length=\"\""
              " OnChange=\"0\" OnCMD=\"0\" OnTimer=\"0\" Time=\"100\" Position=\"0\" StartBit=\"0\""
              " Swap=\"1\" Swap_Word=\"0\" Swap_All=\"0\" Mnemonic=\"a&amp;&lt;&quot;\"/>"
              "</OPC_UA_Read_Var><OPC_UA_Write_Var>"
              "<Variable Enable=\"0\" DisplayName=\"Set\" NodeType=\"Numeric\" NodeID=\"1001\""
              " VarType=\"Float\" NameSpaceIndex=\"0\" VarArray=\"Var\" Start=\"0\" Length=\"0\""
              " OnChange=\"1\" OnCMD=\"0\" OnTimer=\"1\" Time=\"\" Position=\"4\" StartBit=\"7\""
              " Swap=\"0\" Swap_Word=\"1\" Swap_All=\"1\" Mnemonic=\"\"/>"
              "</OPC_UA_Write_Var></OPC_UA_Variables></OPC_UA_Server>"
              "</OPC_UA_Server_List></OPC_UA_Client>");
}

TEST(Save_OPC_UA_Client, EmptyProjectHasAnEmptyServerList)
{
    Temp_Dir dir;
    Save_OPC_UA_Client({}, dir / "OPC_UA_Client.xml");
    EXPECT_EQ(Read_Bytes(dir / "OPC_UA_Client.xml"), "<OPC_UA_Client><OPC_UA_Server_List/></OPC_UA_Client>");
    const TOPC_UA_Client_Load loaded = Load_OPC_UA_Client(dir / "OPC_UA_Client.xml");
    EXPECT_TRUE(loaded.servers.empty());
    EXPECT_FALSE(loaded.error);
}

TEST(Save_OPC_UA_Client, LoadAfterSaveGivesTheSameServers)
{
    TOPC_UA_Server first;
    first.Enable = true;
    first.ServerAddress = "opc.tcp://[::1]:4840/path?x=1&y=2";
    first.Authorization = "Certificate";
    first.UserName = " \xC3\xA8 user ";
    first.Password = "p&ss \"<'>\t";
    first.Certificate = "-----BEGIN CERTIFICATE-----\nMIIB\r\nAAAA\n-----END CERTIFICATE-----\n";
    first.PrivateKey = "\r\n-----BEGIN PRIVATE KEY-----\r\nKEY\r\n\r\n";
    first.SecurityType = "Sign and Encrypt";
    first.SecurityPolicy = "Basic 256 SHA 256";
    first.Mnemonic = "line\nbreak";

    TOPC_UA_Variable guid = Read_Variable("Guid var", "Guid", "72962b91-fa75-4ae6-8d28-b404dc7daf63");
    guid.OnChange = guid.OnCMD = guid.OnTimer = "Y";  // as loaded from a file that had "1"
    guid.nameSpaceIndex = 65535;
    guid.VarArray = "Array";
    guid.Start = " 1";
    guid.Len = "x";
    guid.StartBit = "";
    guid.Swap = guid.Swap_Word = guid.Swap_All = true;
    first.Var_List_R.push_back(guid);
    TOPC_UA_Variable bytes = Read_Variable("", "ByteString", "\x01raw \xC3\xBF");
    bytes.Set_VarType("ByteString");
    bytes.Enable = false;
    first.Var_List_R.push_back(bytes);

    TOPC_UA_Variable write = Read_Variable("w", "Numeric", "4294967295");
    write.OnTimer = "Y";
    write.Time = "";
    first.Var_List_W.push_back(write);

    TOPC_UA_Server second;  // disabled, no variables
    second.Authorization = "Anonymous";

    Temp_Dir dir;
    Save_OPC_UA_Client({first, second}, dir / "OPC_UA_Client.xml");
    const std::string written = Read_Bytes(dir / "OPC_UA_Client.xml");
    EXPECT_NE(written.find("NodeID=\"72962B91-FA75-4AE6-8D28-B404DC7DAF63\""), std::string::npos) << written;
    EXPECT_EQ(written.find('\n'), std::string::npos) << "line breaks are character references";

    const TOPC_UA_Client_Load loaded = Load_OPC_UA_Client(dir / "OPC_UA_Client.xml");
    ASSERT_FALSE(loaded.error) << *loaded.error;
    ASSERT_EQ(loaded.servers.size(), 2u);
    EXPECT_EQ(loaded.servers[0].Certificate, first.Certificate);
    EXPECT_EQ(loaded.servers[0].PrivateKey, first.PrivateKey);
    EXPECT_EQ(loaded.servers[0].Var_List_R[0].OnTimer, "Y");

    // Write variables read back with the fixed texts they are written with.
    write.VarArray = "Var";
    write.Start = write.Len = "0";
    first.Var_List_W[0] = write;
    EXPECT_EQ(loaded.servers[0], first);
    EXPECT_EQ(loaded.servers[1], second);
}

TEST(Save_OPC_UA_Client, FailureIsReportedWithThePath)
{
    Temp_Dir dir;
    try {
        Save_OPC_UA_Client({TOPC_UA_Server{}}, dir / "missing/OPC_UA_Client.xml");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(dir / "missing/OPC_UA_Client.xml"), std::string::npos)
            << error.what();
    }
}

TEST(Load_OPC_UA_Client, MissingFileGivesAnEmptyListWithoutError)
{
    Temp_Dir dir;
    const TOPC_UA_Client_Load loaded = Load_OPC_UA_Client(dir / "OPC_UA_Client.xml");
    EXPECT_TRUE(loaded.servers.empty());
    EXPECT_FALSE(loaded.error);
}

struct Variable_Case {
    const char* name;
    std::string attributes;  // added to the required ones
    std::function<bool(const TOPC_UA_Variable&)> holds;
};

TEST(Load_OPC_UA_Client, VariableAttributes)
{
    const Variable_Case cases[] = {
        {"an older file's missing attributes take their defaults", "",
         [](const TOPC_UA_Variable& v) {
             return !v.Enable && v.VarArray == "Variable" && v.Start == "0" && v.Len == "0" && v.OnChange == "N" &&
                    v.OnCMD == "N" && v.OnTimer == "N" && v.StartBit == "0" && !v.Swap && !v.Swap_Word &&
                    !v.Swap_All;
         }},
        {"only \"1\" enables and sets flags",
         R"(Enable="true" Swap="Y" Swap_Word="01" Swap_All=" 1")",
         [](const TOPC_UA_Variable& v) { return !v.Enable && !v.Swap && !v.Swap_Word && !v.Swap_All; }},
        {"\"Y\" as Enable is false", R"(Enable="Y")", [](const TOPC_UA_Variable& v) { return !v.Enable; }},
        {"flags \"1\"", R"(Enable="1" Swap="1" Swap_Word="1" Swap_All="1")",
         [](const TOPC_UA_Variable& v) { return v.Enable && v.Swap && v.Swap_Word && v.Swap_All; }},
        {"triggers: \"1\" is Y, anything else N", R"(OnChange="1" OnCMD="Y" OnTimer="")",
         [](const TOPC_UA_Variable& v) { return v.OnChange == "Y" && v.OnCMD == "N" && v.OnTimer == "N"; }},
        {"texts are kept as written", R"(VarArray=" array " Start="" Length="-1" StartBit="x")",
         [](const TOPC_UA_Variable& v) {
             return v.VarArray == " array " && v.Start.empty() && v.Len == "-1" && v.StartBit == "x" &&
                    v.Time == "10" && v.Position == "2" && v.DispalyName == "v";
         }},
    };
    for (const Variable_Case& c : cases) {
        const TOPC_UA_Client_Load loaded = Load_Text(Document(Server(Variable(c.attributes))));
        ASSERT_FALSE(loaded.error) << c.name << ": " << *loaded.error;
        ASSERT_EQ(loaded.servers.size(), 1u) << c.name;
        ASSERT_EQ(loaded.servers[0].Var_List_R.size(), 1u) << c.name;
        EXPECT_TRUE(c.holds(loaded.servers[0].Var_List_R[0])) << c.name;
    }
}

TEST(Load_OPC_UA_Client, NodeTypeIsSetBeforeNodeIdWhateverTheAttributeOrder)
{
    const std::string element =
        R"(<Variable NodeID="Line1.Speed" DisplayName="v" VarType="string" NameSpaceIndex="3" Time="1" )"
        R"(Position="0" Mnemonic="" NodeType="String"/>)";
    const TOPC_UA_Client_Load loaded = Load_Text(Document(Server(element)));
    ASSERT_FALSE(loaded.error) << *loaded.error;
    const TOPC_UA_Variable& v = loaded.servers.at(0).Var_List_R.at(0);
    EXPECT_EQ(v.NodeType(), "String");
    EXPECT_EQ(v.NodeID(), "Line1.Speed");
    EXPECT_EQ(v.VarType(), "String");
}

TEST(Load_OPC_UA_Client, NameSpaceIndexKeepsTheLow16Bits)
{
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"0", 0}, {"65535", 65535}, {"65536", 0}, {"-1", 65535}, {" 7", 7}, {"$10", 16}, {"0x1FFFF", 65535},
    };
    for (const auto& [text, expected] : cases) {
        const std::string element = Variable(std::string("NameSpaceIndex=\"") + text + "\"", "NameSpaceIndex");
        const TOPC_UA_Client_Load loaded = Load_Text(Document(Server(element)));
        ASSERT_FALSE(loaded.error) << text << ": " << *loaded.error;
        EXPECT_EQ(loaded.servers.at(0).Var_List_R.at(0).nameSpaceIndex, expected) << text;
    }
}

TEST(Load_OPC_UA_Client, SkipsWhatIsNotAnElementAndTakesAnyElementName)
{
    const std::string text = "<?xml version=\"1.0\"?>\n<!-- saved by hand -->\n"
                             "<OPC_UA_Client>\n  <!-- c -->\n  <OPC_UA_Server_List>\n    <!-- c --><?pi x?>\n" +
                             Server(Variable() + "\n<!-- c --><?pi?>\n" + Variable(R"(StartBit="1")", "", "Other"),
                                    "<!--c-->" + Variable()) +
                             "\n  <?pi?> text\n" +
                             Server(" ", "", Server_Attributes, "Other_Server") +
                             "\n  </OPC_UA_Server_List>\n</OPC_UA_Client>\n<!-- after -->\n";
    const TOPC_UA_Client_Load loaded = Load_Text(text);
    ASSERT_FALSE(loaded.error) << *loaded.error;
    ASSERT_EQ(loaded.servers.size(), 2u);
    ASSERT_EQ(loaded.servers[0].Var_List_R.size(), 2u);
    EXPECT_EQ(loaded.servers[0].Var_List_R[1].StartBit, "1");
    EXPECT_EQ(loaded.servers[0].Var_List_W.size(), 1u);
    EXPECT_TRUE(loaded.servers[1].Var_List_R.empty());
    EXPECT_TRUE(loaded.servers[1].Var_List_W.empty());
}

struct Error_Case {
    const char* name;
    std::string text;
    std::vector<std::string> message_parts;
    std::size_t servers_kept;
};

TEST(Load_OPC_UA_Client, LoadErrorsNameThePlaceAndKeepTheServersBefore)
{
    const std::string good = Server(Variable(), Variable());
    const std::string no_variables = "<OPC_UA_Server " + Server_Attributes + "/>";
    const std::string no_write_list = "<OPC_UA_Server " + Server_Attributes +
                                      "><OPC_UA_Variables><OPC_UA_Read_Var/></OPC_UA_Variables></OPC_UA_Server>";
    const std::string no_read_list = "<OPC_UA_Server " + Server_Attributes +
                                     "><OPC_UA_Variables><OPC_UA_Write_Var/></OPC_UA_Variables></OPC_UA_Server>";
    std::string no_password = Server_Attributes;
    no_password.erase(no_password.find("Password"), std::string("Password=\"p\" ").size());

    std::vector<Error_Case> cases = {
        {"another root", "<Par_Gen/>", {"element \"OPC_UA_Client\" is missing", "No server was loaded."}, 0},
        {"no server list", "<OPC_UA_Client><OPC_UA_Servers/></OPC_UA_Client>",
         {"element \"OPC_UA_Server_List\" is missing"}, 0},
        {"server without variables", Document(good + no_variables),
         {"server 2: the element \"OPC_UA_Variables\" is missing", "Only server 1 was loaded."}, 1},
        {"server without read list", Document(no_read_list), {"server 1: the element \"OPC_UA_Read_Var\""}, 0},
        {"server without write list", Document(good + good + no_write_list),
         {"server 3: the element \"OPC_UA_Write_Var\"", "Only servers 1 to 2 were loaded."}, 2},
        {"server without password", Document(good + Server("", "", no_password)),
         {"server 2: the attribute \"Password\" is missing"}, 1},
        {"write variable without Time", Document(good + Server(Variable(), Variable() + Variable("", "Time"))),
         {"server 2, write variable 2: the attribute \"Time\" is missing", "Only server 1 was loaded."}, 1},
    };
    for (const auto& [name, value] : Required_Variable_Attributes) {
        cases.push_back({name, Document(Server(Variable("", name))),
                         {std::string("server 1, read variable 1: the attribute \"") + name + "\" is missing"}, 0});
    }
    for (const char* index : {"", "abc", "5 ", "1.0", "99999999999"}) {
        const std::string element = Variable(std::string("NameSpaceIndex=\"") + index + "\"", "NameSpaceIndex");
        cases.push_back({"NameSpaceIndex not an integer", Document(good + Server(Variable() + element)),
                         {"server 2, read variable 2: the attribute \"NameSpaceIndex\" is not an integer"}, 1});
    }

    for (const Error_Case& c : cases) {
        const TOPC_UA_Client_Load loaded = Load_Text(c.text);
        ASSERT_TRUE(loaded.error) << c.name;
        EXPECT_NE(loaded.error->find("OPC_UA_Client.xml"), std::string::npos) << *loaded.error;
        for (const std::string& part : c.message_parts) {
            EXPECT_NE(loaded.error->find(part), std::string::npos) << c.name << ": " << *loaded.error;
        }
        EXPECT_EQ(loaded.servers.size(), c.servers_kept) << c.name;
    }
}

TEST(Load_OPC_UA_Client, NotXmlGivesTheParsersMessageAndNoServers)
{
    for (const std::string& text : {Document(Server(Variable())).substr(0, 60), std::string("\x00\x01\xFF\xFEjunk", 8),
                                    std::string(""), std::string("<OPC_UA_Client></OPC_UA_Server_List>")}) {
        const TOPC_UA_Client_Load loaded = Load_Text(text);
        ASSERT_TRUE(loaded.error) << text.size() << " bytes";
        EXPECT_NE(loaded.error->find("OPC_UA_Client.xml"), std::string::npos) << *loaded.error;
        EXPECT_NE(loaded.error->find("line 1"), std::string::npos) << *loaded.error;
        EXPECT_TRUE(loaded.servers.empty());
    }
}

}  // namespace
}  // namespace lantrov::opcua
