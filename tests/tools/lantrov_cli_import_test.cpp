// lantrov-cli import against the node-opcua test server.
#include "opcua_peer.h"
#include "support/loopback.h"
#include "support/temp_dir.h"
#include "tools/cli_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lantrov {
namespace {

namespace fs = std::filesystem;

using test::Cli;
using test::Cli_Run;
using test::Quoted;

// Bytes each variable type takes in the data array, by type code.
constexpr int Type_Size[] = {1, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 20, 8, 16, 20};

// A project folder with one server at `url` and the given read list; the
// file is laid out as no save would write it, so any write shows.
std::string Make_Project(const test::Temp_Dir& dir, const std::string& url,
                         const std::string& read_list = "<OPC_UA_Read_Var/>")
{
    const std::string project = dir / "Line1";
    fs::create_directories(project + "/bin");
    test::Write_Bytes(project + "/ParGen.xml",
                      "<Par_Gen><OPC_UA_Client_IP1>10</OPC_UA_Client_IP1><NTP_Server_URL>10.1.2.3</NTP_Server_URL>"
                      "</Par_Gen>");
    test::Write_Bytes(project + "/OPC_UA_Client.xml",
                      "<OPC_UA_Client>\n <OPC_UA_Server_List>\n  <OPC_UA_Server Enable=\"1\" ServerAddress=\"" + url +
                          "\" Authorization=\"Anonymous\" UserName=\"\" Password=\"\" Certificate=\"\" PrivateKey=\"\" "
                          "SecurityType=\"None\" SecurityPolicy=\"None\" Mnemonic=\"\">\n"
                          "   <OPC_UA_Variables>" + read_list + "<OPC_UA_Write_Var/></OPC_UA_Variables>\n"
                          "  </OPC_UA_Server>\n </OPC_UA_Server_List>\n</OPC_UA_Client>\n");
    return project;
}

using Peer_Variable = test::TPeer_Variable;

// The variable type code of a peer variable's built-in type, -1 for none.
int Type_Code(const Peer_Variable& variable)
{
    return variable.built_in_type >= 1 && variable.built_in_type <= 15 ? variable.built_in_type - 1 : -1;
}

// A variable as `lantrov-cli dump` lists it in bank 2.
struct Bank_Variable {
    std::string list;  // "read" or "write"
    std::string key;   // as test::TPeer_Variable::key
    int position = 0;
    int time = 0;
    int type_code = 0;
};

std::vector<Bank_Variable> Bank_Variables(const std::string& dump)
{
    std::vector<Bank_Variable> variables;
    std::istringstream lines(dump);
    std::string line;
    std::string ns, type;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first, name, value;
        words >> first;
        if (first == "variable") {
            words >> name >> value;
            variables.emplace_back().list = value.substr(1, value.size() - 2);
            continue;
        }
        if (variables.empty() || !(words >> name >> value)) continue;
        Bank_Variable& variable = variables.back();
        if (name == "namespaceIndex") ns = value;
        else if (name == "identifierType") type = value;
        else if (name == "position") variable.position = std::stoi(value);
        else if (name == "time") variable.time = std::stoi(value);
        else if (name == "Atype") variable.type_code = std::stoi(value);
        else if (name == "numeric" || name == "Guid") variable.key = ns + "|" + type + "|" + value;
        else if (name == "Astring" || name == "byteString") {
            const std::size_t open = line.find('"');
            variable.key = ns + "|" + type + "|" + line.substr(open + 1, line.rfind('"') - open - 1);
        }
    }
    return variables;
}

class Lantrov_Cli_Import : public test::TPeer_Suite<10> {};

TEST_F(Lantrov_Cli_Import, ImportedVariablesCompileWithTheServersOwnIdentifiersAndTypes)
{
    const std::vector<Peer_Variable> peer = test::Read_Peer_Variables(*pki_ / "expected.json");
    ASSERT_GT(peer.size(), 100u);
    // What the patterns below are meant to pick, chosen here without a pattern.
    std::map<std::string, std::vector<const Peer_Variable*>> wanted;
    for (const Peer_Variable& v : peer) {
        const std::string id = v.key.substr(v.key.find('|', v.key.find('|') + 1) + 1);
        if (id.starts_with("Types.") || v.display_name == "OpaqueChild") wanted["read"].push_back(&v);
        if (v.display_name.ends_with("Id") && v.display_name != "OpaqueId") wanted["write"].push_back(&v);
    }
    ASSERT_EQ(wanted["read"].size(), 20u);
    ASSERT_GE(wanted["write"].size(), 4u);

    test::Temp_Dir dir;
    const std::string project = Make_Project(dir, Url());
    const std::string into = " list of server 1 (" + Url() + ")\n";
    const std::string zero_byte = "left out 1: the node identifier holds a zero byte\n";
    const auto unmatched = [&](std::size_t matched) { return std::to_string(peer.size() - matched) + " did not match\n"; };
    const struct {
        std::string arguments;
        std::string output;
    } imports[] = {
        // Node identifiers match: the display names here are the type names.
        {"--read --match 'Types.*'", "imported 19 variables into the read" + into + unmatched(19)},
        // Display names match; the zero-byte identifier is left out; positions go on.
        {"--read --match 'Opaque*' --time 250", "imported 1 variable into the read" + into + zero_byte + unmatched(2)},
        {"--write --match '*Id'",
         "imported " + std::to_string(wanted["write"].size()) + " variables into the write" + into + zero_byte +
             unmatched(wanted["write"].size() + 1)},
    };
    for (const auto& import : imports) {
        const Cli_Run run = Cli("import " + Quoted(project) + " 1 " + import.arguments);
        EXPECT_EQ(run.status, 0) << import.arguments << ": " << run.output;
        EXPECT_EQ(run.output, import.output) << import.arguments;
    }

    const Cli_Run compile = Cli("compile " + Quoted(project));
    ASSERT_EQ(compile.status, 0) << compile.output;
    const Cli_Run dump = Cli("dump " + Quoted(project + "/bin/bank2.bin"));
    ASSERT_EQ(dump.status, 0) << dump.output;
    const std::vector<Bank_Variable> bank = Bank_Variables(dump.output);

    for (const std::string list : {"read", "write"}) {
        std::vector<std::string> expected_keys, bank_keys;
        for (const Peer_Variable* v : wanted[list]) expected_keys.push_back(v->key);
        int next_position = 0;
        for (const Bank_Variable& b : bank) {
            if (b.list != list) continue;
            bank_keys.push_back(b.key);
            const auto source = std::find_if(peer.begin(), peer.end(), [&](const Peer_Variable& v) { return v.key == b.key; });
            ASSERT_NE(source, peer.end()) << b.key;
            EXPECT_EQ(b.type_code, Type_Code(*source)) << b.key;
            EXPECT_EQ(b.position, next_position) << b.key << ": each variable right after the one before";
            next_position = b.position + Type_Size[b.type_code];
            if (list == "read") {
                EXPECT_EQ(b.time, source->display_name == "OpaqueChild" ? 250 : 1000) << b.key;
            }
        }
        std::sort(expected_keys.begin(), expected_keys.end());
        std::sort(bank_keys.begin(), bank_keys.end());
        EXPECT_EQ(bank_keys, expected_keys) << list;
    }
}

TEST_F(Lantrov_Cli_Import, FailuresLeaveTheFileAsItWas)
{
    const std::string dead = "opc.tcp://127.0.0.1:" + std::to_string(test::Free_Port());
    const struct {
        const char* name;
        std::string url;
        std::string arguments;
        std::string message;
        std::string read_list = "<OPC_UA_Read_Var/>";
    } cases[] = {
        {"dead server", dead, "1 --read", "the browse of " + dead + " found nothing or failed"},
        {"no such server", Url(), "2 --read", "has no server 2 (it lists 1)"},
        {"time the checks refuse", Url(), "1 --read --time 0", "Read Variable 1!! Time must be major to 0"},
        {"more than the data array holds", Url(), "1 --write", "Position must be between 0 and 1499"},
        {"file read in part", Url(), "1 --read", "DisplayName", "<OPC_UA_Read_Var><Variable/></OPC_UA_Read_Var>"},
    };
    for (const auto& c : cases) {
        test::Temp_Dir dir;
        const std::string project = Make_Project(dir, c.url, c.read_list);
        const std::string before = test::Read_Bytes(project + "/OPC_UA_Client.xml");
        const Cli_Run run = Cli("import " + Quoted(project) + " " + c.arguments);
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << ": " << run.output;
        EXPECT_EQ(test::Read_Bytes(project + "/OPC_UA_Client.xml"), before) << c.name;
    }

    // A program without the browsing library beside it says which file it lacks.
    test::Temp_Dir dir;
    const std::string project = Make_Project(dir, Url());
    fs::copy_file(LANTROV_CLI, dir / "lantrov-cli");
    const Cli_Run alone = test::Run_Program(Quoted(dir / "lantrov-cli"), "import " + Quoted(project) + " 1 --read");
    EXPECT_EQ(alone.status, 1) << alone.output;
    EXPECT_NE(alone.output.find("libOPC_UA_Search.so"), std::string::npos) << alone.output;
}

TEST(Lantrov_Cli_Import_Usage, WrongUsageBrowsesNothing)
{
    test::Temp_Dir dir;
    const std::string project = Quoted(Make_Project(dir, "opc.tcp://127.0.0.1:1"));
    const std::string cases[] = {
        project + " 1",
        project + " 1 --read --write",
        project + " 1 --read --read",
        project + " one --read",
        project + " -1 --read",
        project + " 1 --read --time 1.5",
        project + " 1 --read --time ''",
        project + " 1 --write --time 100",
        project + " 1 --read --match",
        project + " 1 --read --match a --match b",
        project + " 1 --read --verbose",
        project + " --read",
        project + " 1 2 --read",
    };
    for (const std::string& arguments : cases) {
        const Cli_Run run = Cli("import " + arguments);
        EXPECT_EQ(run.status, 2) << arguments << ": " << run.output;
        EXPECT_NE(run.output.find("Try 'lantrov-cli --help'"), std::string::npos) << arguments << ": " << run.output;
    }
}

}  // namespace
}  // namespace lantrov
