#include "opcua/var_type_len.h"

#include "opcua/enumerations.h"

#include <array>

namespace lantrov::opcua {

int GetLenVarType(std::string_view var_type)
{
    // By variable type code, Boolean to ByteString.
    constexpr std::array<int, Var_Type_Count> Sizes = {1, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 20, 8, 16, 20};
    const std::int32_t code = Find_Var_Type(var_type);
    return code >= 0 ? Sizes[static_cast<std::size_t>(code)] : 0;
}

}  // namespace lantrov::opcua
