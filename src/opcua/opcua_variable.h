#pragma once

#include "opcua/guid.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lantrov::opcua {

// One variable of a server's read or write list, as the editor keeps it.
// Most values stay the texts the user typed; they are checked when the
// editor is confirmed and turned into numbers only by the image compiler.
// NodeType, NodeID and VarType are computed from the identifier fields.
class TOPC_UA_Variable {
public:
    bool Enable = false;
    std::string DispalyName;
    std::string OnChange;  // "Y" or "N"
    std::string OnCMD;     // "Y" or "N"
    std::string OnTimer;   // "Y" or "N"
    std::string VarArray;  // "Variable" or "Array"; write variables read from a file hold "Var"
    std::string Start;
    std::string Len;
    std::string Time;
    std::string Position;
    std::string StartBit = "0";
    bool Swap = false;
    bool Swap_Word = false;
    bool Swap_All = false;
    std::string Mnemonic;
    std::uint16_t nameSpaceIndex = 0;
    std::uint16_t identifierType = 0;
    std::uint32_t numeric = 0;
    std::string stringname;
    std::uint32_t guide1 = 0;
    std::uint16_t guide2 = 0;
    std::uint16_t guide3 = 0;
    std::array<std::uint8_t, 8> guide4{};
    std::string byteString;  // the identifier's bytes as characters
    std::int32_t dataType = 0;

    // The node identifier type's name; setting it changes no identifier.
    std::string NodeType() const;
    void Set_NodeType(std::string_view name);

    // The node identifier as text, by the current identifier type; set the
    // node type first, since the text is read by it.
    std::string NodeID() const;
    void Set_NodeID(std::string_view text);

    // The variable type's name; "Boolean" for every code without one, and
    // an unknown name sets Boolean.
    std::string VarType() const;
    void Set_VarType(std::string_view name);

    TOPC_UA_Guid Guid() const { return {guide1, guide2, guide3, guide4}; }

    bool operator==(const TOPC_UA_Variable&) const = default;
};

}  // namespace lantrov::opcua
