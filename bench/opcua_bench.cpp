// Compile and project-file speed against a bare pugixml parse of the same file.
//
//   opcua_bench [ROUNDS]
//
// Prints the median of each measurement over ROUNDS runs (default 15) and its
// ratio to the bare parse measured in the same run.
#include "median_time.h"

#include "common/atomic_file.h"
#include "image/compile_state.h"
#include "opcua/opcua_client_file.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace lantrov;
using bench::Median_Ms;

// An OPC_UA_Client.xml with `servers` enabled servers, each with `per_list`
// enabled read and `per_list` enabled write variables carrying string identifiers.
std::string Project_Xml(int servers, int per_list, int id_length)
{
    std::string xml = "<OPC_UA_Client><OPC_UA_Server_List>";
    for (int s = 0; s < servers; ++s) {
        xml += "<OPC_UA_Server Enable=\"1\" ServerAddress=\"opc.tcp://10.0.0." + std::to_string(s) +
               ":4840\" Authorization=\"Username and Password\" UserName=\"operator\" Password=\"secret\" "
               "Certificate=\"\" PrivateKey=\"\" SecurityType=\"None\" SecurityPolicy=\"None\" Mnemonic=\"Line " +
               std::to_string(s) + "\"><OPC_UA_Variables>";
        for (int list = 0; list < 2; ++list) {
            xml += list == 0 ? "<OPC_UA_Read_Var>" : "<OPC_UA_Write_Var>";
            for (int v = 0; v < per_list; ++v) {
                std::string id = "ns=Plant.Line" + std::to_string(s) + ".Tag" + std::to_string(v);
                id.resize(static_cast<std::size_t>(id_length), 'x');
                xml += "<Variable Enable=\"1\" DisplayName=\"Tag " + std::to_string(v) +
                       "\" NodeType=\"String\" NodeID=\"" + id + "\" VarType=\"Int16\" NameSpaceIndex=\"2\" "
                       "VarArray=\"" + (list == 0 ? "Variable" : "Var") + "\" Start=\"0\" Length=\"0\" OnChange=\"" +
                       (list == 0 ? "0" : "1") + "\" OnCMD=\"0\" OnTimer=\"0\" Time=\"1000\" Position=\"" +
                       std::to_string((v * 2) % 1500) + "\" StartBit=\"0\" Swap=\"0\" Swap_Word=\"0\" "
                       "Swap_All=\"0\" Mnemonic=\"\"/>";
            }
            xml += list == 0 ? "</OPC_UA_Read_Var>" : "</OPC_UA_Write_Var>";
        }
        xml += "</OPC_UA_Variables></OPC_UA_Server>";
    }
    return xml + "</OPC_UA_Server_List></OPC_UA_Client>";
}

void Report(const char* what, double ms, double parse_ms)
{
    std::printf("  %-34s %9.3f ms  %5.2fx parse\n", what, ms, ms / parse_ms);
}

double Bare_Parse_Ms(int rounds, const std::string& path)
{
    return Median_Ms(rounds, [&] {
        pugi::xml_document doc;
        if (!doc.load_file(path.c_str())) std::abort();
    });
}

}  // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::string folder = (std::filesystem::temp_directory_path() / "lantrov-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return 1;
    std::filesystem::create_directories(folder + "/bin");

    // The largest compile: 16 servers whose 2 x 72 variables with 20-character
    // string identifiers fill bank 2 to just under its 131072 bytes.
    const std::string compile_file = folder + "/OPC_UA_Client.xml";
    Write_File_Atomically(compile_file, Project_Xml(16, 72, 20));
    image::TCompile_State state;
    image::Compile_Banks(state, folder + "/ParGen.xml", compile_file);
    std::printf("compile: %zu-byte OPC_UA_Client.xml, bank 2 of %zu bytes, %d rounds\n",
                std::filesystem::file_size(compile_file), state.bank2_length, rounds);
    const double compile_parse = Bare_Parse_Ms(rounds, compile_file);
    Report("bare pugixml parse", compile_parse, compile_parse);
    Report("Compile_Banks", Median_Ms(rounds, [&] {
               image::Compile_Banks(state, folder + "/ParGen.xml", compile_file);
           }), compile_parse);
    Report("Compile_Banks + Save_Banks", Median_Ms(rounds, [&] {
               image::Compile_Banks(state, folder + "/ParGen.xml", compile_file);
               image::Save_Banks(state, folder);
           }), compile_parse);

    // The largest project file the editor holds: 16 servers x 2 x 1024 variables.
    const std::string big_file = folder + "/Big.xml";
    Write_File_Atomically(big_file, Project_Xml(16, 1024, 20));
    std::printf("project file: %zu bytes, 32768 variables, %d rounds\n", std::filesystem::file_size(big_file), rounds);
    const double big_parse = Bare_Parse_Ms(rounds, big_file);
    Report("bare pugixml parse", big_parse, big_parse);
    opcua::TOPC_UA_Client_Load loaded;
    Report("Load_OPC_UA_Client", Median_Ms(rounds, [&] { loaded = opcua::Load_OPC_UA_Client(big_file); }), big_parse);
    if (loaded.error) {
        std::printf("load failed: %s\n", loaded.error->c_str());
        return 1;
    }
    Report("Save_OPC_UA_Client", Median_Ms(rounds, [&] {
               opcua::Save_OPC_UA_Client(loaded.servers, folder + "/Saved.xml");
           }), big_parse);

    std::filesystem::remove_all(folder);
    return 0;
}
