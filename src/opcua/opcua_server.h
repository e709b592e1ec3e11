#pragma once

#include "opcua/opcua_variable.h"

#include <string>
#include <vector>

namespace lantrov::opcua {

// One OPC UA server as the editor keeps it; it owns its two variable lists.
class TOPC_UA_Server {
public:
    bool Enable = false;
    std::string ServerAddress;
    std::string Authorization;   // an authorization name
    std::string UserName;
    std::string Password;        // kept as typed, in clear
    std::string Certificate;
    std::string PrivateKey;      // kept as pasted, in clear
    std::string SecurityType;    // a security type name
    std::string SecurityPolicy;  // a security policy name
    std::string Mnemonic;
    std::vector<TOPC_UA_Variable> Var_List_R;  // read by the device
    std::vector<TOPC_UA_Variable> Var_List_W;  // written by the device

    bool operator==(const TOPC_UA_Server&) const = default;
};

}  // namespace lantrov::opcua
