#pragma once

#include "opcua/opcua_server.h"

#include <optional>
#include <string>
#include <vector>

namespace lantrov::opcua {

// What Load_OPC_UA_Client read. With an error, `servers` holds only the
// servers completed before the one that failed, so a window must show the
// error before it lets the user save the partly read list.
struct TOPC_UA_Client_Load {
    std::vector<TOPC_UA_Server> servers;
    std::optional<std::string> error;  // a message fit to show the user
};

// Reads OPC_UA_Client.xml. A missing file gives an empty list and no error.
// A file that cannot be read or parsed gives the reason and an empty list.
// A missing structure element, a missing attribute that has no default or a
// NameSpaceIndex that is not an integer ends the reading with a message that
// names the server, the list, the variable, the attribute and what was kept.
// Children of the server list and of the variable lists that are not
// elements (comments, processing instructions, text) are skipped.
TOPC_UA_Client_Load Load_OPC_UA_Client(const std::string& path);

// Writes the whole document anew, without declaration or indentation, and
// replaces the file atomically; throws an Error when it cannot, leaving the
// old file as it was.
void Save_OPC_UA_Client(const std::vector<TOPC_UA_Server>& servers, const std::string& path);

}  // namespace lantrov::opcua
