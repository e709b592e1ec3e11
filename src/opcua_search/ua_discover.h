#pragma once

#include "opcua_search/opcua_search_api.h"
#include "opcua_search/ua_browse.h"
#include "opcua_search/ua_client.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace lantrov::opcua_search {

// What one discovery of a server gave.
struct TDiscovery {
    std::vector<TFound_Variable> variables;
    std::optional<std::string> error;  // why nothing or only part was found
    TRequest_Counts requests;
    TRequest_Counts least;  // the fewest the tree found and the limits allow, once complete
    TOperation_Limits limits;
};

// The whole browse of one server: connect, open the session the record asks
// for, read the operation limits, browse, close. Never throws. Security
// types other than None and the certificate authorization are refused at once.
// `watch` hears of the variables found and may cancel, at any stage.
TDiscovery Discover(const opcua_server_to_discover& server,
                    std::chrono::milliseconds time_limit = std::chrono::seconds(120), const TBrowse_Watch& watch = {});

}  // namespace lantrov::opcua_search
