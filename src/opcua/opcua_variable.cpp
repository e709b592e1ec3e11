#include "opcua/opcua_variable.h"

#include "common/text_to_int.h"
#include "opcua/enumerations.h"

namespace lantrov::opcua {

std::string TOPC_UA_Variable::NodeType() const
{
    return Node_Type_Name(identifierType);
}

void TOPC_UA_Variable::Set_NodeType(std::string_view name)
{
    identifierType = static_cast<std::uint16_t>(Node_Type_Code(name));
}

std::string TOPC_UA_Variable::NodeID() const
{
    switch (identifierType) {
    case Node_Numeric: return std::to_string(numeric);
    case Node_String: return stringname;
    case Node_Guid: return Guid_Text(Guid());
    case Node_ByteString: return byteString;
    default: return {};
    }
}

void TOPC_UA_Variable::Set_NodeID(std::string_view text)
{
    switch (identifierType) {
    case Node_Numeric: {
        const std::int64_t value = Text_To_Int64_Def(text, 0);
        numeric = value < 0 || value > 4294967295LL ? 0 : static_cast<std::uint32_t>(value);
        break;
    }
    case Node_String: stringname = text; break;
    case Node_Guid: {
        const TOPC_UA_Guid guid = Guid_From_Dashed_Text(text);
        guide1 = guid.data1;
        guide2 = guid.data2;
        guide3 = guid.data3;
        guide4 = guid.data4;
        break;
    }
    case Node_ByteString: byteString = text; break;
    default: break;
    }
}

std::string TOPC_UA_Variable::VarType() const
{
    return dataType >= 0 && dataType < Var_Type_Count ? Var_Type_Name(dataType) : Var_Type_Name(0);
}

void TOPC_UA_Variable::Set_VarType(std::string_view name)
{
    const std::int32_t code = Find_Var_Type(name);
    dataType = code >= 0 ? code : 0;
}

}  // namespace lantrov::opcua
