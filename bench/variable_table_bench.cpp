// The variable tables against the project file reader.
//
//   variable_table_bench [ROUNDS]
//
// A project of two servers, each with 1024 read and 1024 write variables:
// filling both table models from a server, switching the tables between the
// two servers and storing both tables back into a server, each as the median
// over ROUNDS runs (default 15) and its ratio to Load_OPC_UA_Client of the
// same file measured in the same run. Then the client access editor opened
// on a project of 16 such servers: from the opening until the window has
// been painted, against reading that file. Run with QT_QPA_PLATFORM=offscreen
// on a machine without a display.
#include "median_time.h"

#include "app/workspace.h"
#include "common/atomic_file.h"
#include "lang/string_table.h"
#include "opcua/client_access_window.h"
#include "opcua/opcua_client_file.h"
#include "opcua/server_dialog.h"
#include "ui/variable_table_model.h"

#include <QApplication>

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

// Every shown field set, with string identifiers as browsed servers give them.
std::vector<opcua::TOPC_UA_Server> Full_Servers(std::size_t count)
{
    std::vector<opcua::TOPC_UA_Server> servers(count);
    for (std::size_t s = 0; s < servers.size(); ++s) {
        servers[s].ServerAddress = "opc.tcp://10.0.0." + std::to_string(s) + ":4840";
        for (auto* list : {&servers[s].Var_List_R, &servers[s].Var_List_W}) {
            for (int v = 0; v < opcua::Var_Table_Rows; ++v) {
                opcua::TOPC_UA_Variable& var = list->emplace_back();
                var.Enable = true;
                var.DispalyName = "Tag " + std::to_string(v);
                var.Set_NodeType("String");
                var.Set_NodeID("Plant.Line" + std::to_string(s) + ".Tag" + std::to_string(v));
                var.Set_VarType("Int16");
                var.nameSpaceIndex = 2;
                var.VarArray = list == &servers[s].Var_List_R ? "Variable" : "";
                var.OnChange = list == &servers[s].Var_List_R ? "N" : "Y";
                var.OnCMD = var.OnTimer = "N";
                var.Time = "1000";
                var.Position = std::to_string(v * 2 % 1500);
                var.Mnemonic = "motor " + std::to_string(v);
            }
        }
    }
    return servers;
}

void Report(const char* what, double ms, double load_ms)
{
    std::printf("  %-40s %9.3f ms  %5.2fx load\n", what, ms, ms / load_ms);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::string folder = (std::filesystem::temp_directory_path() / "lantrov-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return 1;
    const std::string file = folder + "/OPC_UA_Client.xml";
    opcua::Save_OPC_UA_Client(Full_Servers(2), file);
    std::printf("project file: %zu bytes, 2 servers x 2 x 1024 variables, %d rounds\n",
                std::filesystem::file_size(file), rounds);

    opcua::TOPC_UA_Client_Load loaded;
    const double load = Median_Ms(rounds, [&] { loaded = opcua::Load_OPC_UA_Client(file); });
    if (loaded.error || loaded.servers.size() != 2) {
        std::printf("load failed: %s\n", loaded.error ? loaded.error->c_str() : "wrong server count");
        return 1;
    }
    Report("Load_OPC_UA_Client", load, load);

    lang::String_Table strings;
    strings.Load_English_Table();
    ui::Variable_Table_Model read(strings, opcua::Var_Table::Read);
    ui::Variable_Table_Model write(strings, opcua::Var_Table::Write);
    auto show = [&](const opcua::TOPC_UA_Server& server) {
        read.Show_Var_List(server.Var_List_R);
        write.Show_Var_List(server.Var_List_W);
    };
    Report("fill both tables from one server", Median_Ms(rounds, [&] { show(loaded.servers[0]); }), load);
    Report("switch to the other server and back", Median_Ms(rounds, [&] {
               show(loaded.servers[1]);
               show(loaded.servers[0]);
           }), load);
    opcua::TOPC_UA_Server stored;
    Report("store both tables into a server", Median_Ms(rounds, [&] {
               read.Store_Var_List(stored.Var_List_R);
               write.Store_Var_List(stored.Var_List_W);
           }), load);
    if (stored.Var_List_R != loaded.servers[0].Var_List_R || stored.Var_List_W.size() != 1024) {
        std::printf("the stored lists are not the shown ones\n");
        return 1;
    }

    // The editor on 16 full servers: FormShow reads the file, lists the servers
    // and fills both tables with the first one's variables.
    app::TWorkspace workspace;
    workspace.OPC_UA_Client_File = folder + "/Sixteen.xml";
    opcua::Save_OPC_UA_Client(Full_Servers(16), workspace.OPC_UA_Client_File);
    std::printf("project file: %zu bytes, 16 servers x 2 x 1024 variables\n",
                std::filesystem::file_size(workspace.OPC_UA_Client_File));
    const double load16 = Median_Ms(rounds, [&] { loaded = opcua::Load_OPC_UA_Client(workspace.OPC_UA_Client_File); });
    Report("Load_OPC_UA_Client", load16, load16);
    opcua::TRow_Clipboard clipboard;
    const opcua::TSearch_Library search_library(opcua::Search_Library_Path());
    opcua::TFOPC_UA_Add_Server server_dialog(strings);
    opcua::TFOPC_UA_Client_Access editor(workspace, strings, clipboard, search_library,
                                         [&]() -> opcua::TFOPC_UA_Add_Server& { return server_dialog; });
    Report("open the editor until painted", Median_Ms(rounds, [&] {
               editor.show();
               QApplication::processEvents();
               editor.repaint();
               editor.hide();
           }), load16);

    std::filesystem::remove_all(folder);
    return 0;
}
