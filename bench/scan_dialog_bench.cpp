// Times the browsing dialog from its showing to the filled table, against the
// browsing library's own work (opcua_client_begin and reading every record),
// on the node-opcua test server with a folder of many variables.
//
//   scan_dialog_bench [VARIABLES] [ROUNDS]     (defaults 10000 and 7; offscreen)
//
// The dialog waits its 100 ms before the browse starts; its figures are given
// with and without that wait.
#include "opcua/scan_server_window.h"
#include "opcua_peer.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using lantrov::opcua::TScan_Target;
using lantrov::opcua::TSearch_Library;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Begin and every record, as the dialog's worker does it.
double Browse_Alone(const TSearch_Library& library, const TScan_Target& target, std::size_t& found)
{
    const auto start = Clock::now();
    const std::int32_t n = library.Begin(target.Record());
    const lantrov::opcua::TScan_List list = lantrov::opcua::Collect_Scan_List(n, library);
    found = list.size();
    return Milliseconds(Clock::now() - start);
}

// From the showing to the table filled and painted.
double Dialog_Browse(lantrov::opcua::TFOPC_UA_Scan_Server& dialog, const TScan_Target& target, int& rows)
{
    dialog.Server = target.Record();
    const auto start = Clock::now();
    dialog.show();
    while (dialog.Browsing()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    dialog.repaint();
    const double elapsed = Milliseconds(Clock::now() - start);
    rows = dialog.findChild<QTableView*>("ACG_OPC_UA_Scan_Var")->model()->rowCount();
    dialog.hide();
    return elapsed;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    const int variables = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;

    lantrov::test::Temp_Dir pki;
    lantrov::test::TOpcua_Peer peer;
    if (const std::string problem = peer.Start(pki.Path(), variables); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    const TSearch_Library library(LANTROV_SEARCH_LIBRARY);
    if (!library.Loaded()) {
        std::fprintf(stderr, "%s\n", library.Problem().c_str());
        return 1;
    }
    lantrov::lang::String_Table strings;
    strings.Load_English_Table();
    lantrov::opcua::TFOPC_UA_Scan_Server dialog(strings, library);
    TScan_Target target;
    target.server_address = peer.Url();

    std::size_t found = 0;
    int rows = 0;
    Browse_Alone(library, target, found);  // warms the server up
    std::vector<double> alone, shown;
    for (int round = 0; round < rounds; ++round) {
        alone.push_back(Browse_Alone(library, target, found));
        shown.push_back(Dialog_Browse(dialog, target, rows));
    }
    const double browse = Median(alone);
    const double total = Median(shown);
    const double table = total - 100.0 - browse;  // what the dialog adds beyond its wait
    std::printf("variables found: %zu by the library, %d rows in the table\n", found, rows);
    std::printf("library browse (begin + records), median of %d: %.1f ms\n", rounds, browse);
    std::printf("dialog, showing to filled table, median of %d: %.1f ms (%.1f ms without the 100 ms wait)\n", rounds,
                total, total - 100.0);
    std::printf("dialog beyond the browse and the wait: %.1f ms, %.1f %% of the browse\n", table,
                100.0 * table / browse);
    return 0;
}
