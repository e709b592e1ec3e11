#pragma once

#include <string_view>

namespace lantrov::opcua {

// Bytes a variable of the named type takes when the editor lays out
// positions; names compare upper-cased and untrimmed, unknown names give 0.
int GetLenVarType(std::string_view var_type);

}  // namespace lantrov::opcua
