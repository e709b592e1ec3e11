#pragma once

#include "opcua_search/opcua_search_api.h"
#include "opcua_search/ua_browse.h"
#include "opcua_search/ua_client.h"

#include <chrono>
#include <functional>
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
    std::uint32_t token_renewals = 0;
};

// What a browse needs beyond the record: the client's options, and for a
// secured browse or a certificate logon, each asked only when needed and
// each throwing a TUa_Error to refuse: our application instance
// certificate, the trust check of the server's certificate for an endpoint
// URL, and the user certificate from the pasted PEM certificate and key.
struct TDiscover_Setup {
    TClient_Options client;
    std::function<TOwn_Identity()> own_certificate;
    std::function<void(std::string_view url, std::string_view certificate_der)> check_server_certificate;
    std::function<TUser_Certificate(std::string_view certificate_pem, std::string_view private_key_pem)> user_certificate;
};

// The setup of the library: our certificate made once and kept under
// `pki_root` (PKI beside the program), server certificates trusted on first
// use there, and the user certificate read from the pasted PEM texts.
TDiscover_Setup Pki_Setup(const std::string& pki_root);

// The whole browse of one server: connect over the endpoint with the
// record's security type and policy, open the session the record asks for,
// read the operation limits, browse, close. Never throws. `watch` hears of
// the variables found and may cancel, at any stage.
TDiscovery Discover(const opcua_server_to_discover& server,
                    std::chrono::milliseconds time_limit = std::chrono::seconds(120), const TBrowse_Watch& watch = {},
                    const TDiscover_Setup& setup = {});

}  // namespace lantrov::opcua_search
