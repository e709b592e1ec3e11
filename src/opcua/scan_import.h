#pragma once

#include "opcua/client_access.h"
#include "opcua/opcua_server.h"
#include "opcua/scan_list.h"

#include <cstddef>
#include <string>
#include <vector>

namespace lantrov::opcua {

// The import of a browse without the scan dialog, for scripts.

// The indexes of the variables whose display name, or whose node identifier
// as the editor shows it, matches the shell-style pattern `glob` (fnmatch
// without flags).
std::vector<std::size_t> Matching(const TScan_List& found, const std::string& glob);

// What an import by pattern did.
struct TPattern_Import {
    TImport_Count count;
    std::size_t not_matched = 0;
};

// Appends the variables of `found` that match `glob` to one list of server
// `index` as the scan import does, then lays that list out as Auto Pos does.
// Read variables also get `time` and a VarArray of "Variable" (the browse does
// not tell arrays, and the checks need a value); a String or ByteString one
// gets Start 0 and the Length of its place in the layout.
TPattern_Import Import_Matching(std::vector<TOPC_UA_Server>& servers, std::size_t index, Access_List list,
                                const TScan_List& found, const std::string& glob, const std::string& time);

}  // namespace lantrov::opcua
