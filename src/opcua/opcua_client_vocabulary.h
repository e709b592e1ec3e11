#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lantrov::opcua {

// The names of OPC_UA_Client.xml and the rules each reader and the writer
// apply to them, for the editor's loader and writer and the compiler's readers.
// Names are literals, so `name.data()` is a terminated text for the XML layer.

inline constexpr const char* Client_Element = "OPC_UA_Client";
inline constexpr const char* Server_List_Element = "OPC_UA_Server_List";
inline constexpr const char* Server_Element = "OPC_UA_Server";
inline constexpr const char* Variables_Element = "OPC_UA_Variables";
inline constexpr const char* Read_List_Element = "OPC_UA_Read_Var";
inline constexpr const char* Write_List_Element = "OPC_UA_Write_Var";
inline constexpr const char* Variable_Element = "Variable";

// One attribute of a server or variable element.
struct TClient_Attribute {
    std::string_view name;
    // Both the editor and the compiler stop reading when it is missing (the
    // compiler only for enabled servers and variables).
    bool required;
    // The text the editor reads for a missing optional attribute. The
    // compiler has rules of its own for those: a flag counts as not set, and
    // a missing Start or Length makes Start 0 and Tot the whole value.
    const char* editor_default;
    // The text the editor writes for every write variable instead of the held one.
    const char* write_list_text;
};

inline constexpr const char* As_Held = nullptr;

// The attributes of a server, in the order of the file, by slot.
enum Server_Slot : std::size_t {
    S_Enable,
    S_ServerAddress,
    S_Authorization,
    S_UserName,
    S_Password,
    S_Certificate,
    S_PrivateKey,
    S_SecurityType,
    S_SecurityPolicy,
    S_Mnemonic,
    Server_Slots
};

inline constexpr std::array<TClient_Attribute, Server_Slots> Server_Attributes = {{
    {"Enable", false, "0", As_Held},
    {"ServerAddress", true, nullptr, As_Held},
    {"Authorization", true, nullptr, As_Held},
    {"UserName", true, nullptr, As_Held},
    {"Password", true, nullptr, As_Held},
    {"Certificate", true, nullptr, As_Held},
    {"PrivateKey", true, nullptr, As_Held},
    {"SecurityType", true, nullptr, As_Held},
    {"SecurityPolicy", true, nullptr, As_Held},
    {"Mnemonic", true, nullptr, As_Held},
}};

// The attributes of a variable, in the order of the file, by slot: NodeType
// comes before NodeID, whose text is read by the node type.
enum Var_Slot : std::size_t {
    V_Enable,
    V_DisplayName,
    V_NodeType,
    V_NodeID,
    V_VarType,
    V_NameSpaceIndex,
    V_VarArray,
    V_Start,
    V_Length,
    V_OnChange,
    V_OnCMD,
    V_OnTimer,
    V_Time,
    V_Position,
    V_StartBit,
    V_Swap,
    V_Swap_Word,
    V_Swap_All,
    V_Mnemonic,
    Var_Slots
};

// The attributes with a default are those older files lack.
inline constexpr std::array<TClient_Attribute, Var_Slots> Var_Attributes = {{
    {"Enable", false, "0", As_Held},
    {"DisplayName", true, nullptr, As_Held},
    {"NodeType", true, nullptr, As_Held},
    {"NodeID", true, nullptr, As_Held},
    {"VarType", true, nullptr, As_Held},
    {"NameSpaceIndex", true, nullptr, As_Held},
    {"VarArray", false, "Variable", "Var"},
    {"Start", false, "0", "0"},
    {"Length", false, "0", "0"},
    {"OnChange", false, "0", As_Held},
    {"OnCMD", false, "0", As_Held},
    {"OnTimer", false, "0", As_Held},
    {"Time", true, nullptr, As_Held},
    {"Position", true, nullptr, As_Held},
    {"StartBit", false, "0", As_Held},
    {"Swap", false, "0", As_Held},
    {"Swap_Word", false, "0", As_Held},
    {"Swap_All", false, "0", As_Held},
    {"Mnemonic", true, nullptr, As_Held},
}};

}  // namespace lantrov::opcua
