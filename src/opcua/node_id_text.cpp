#include "opcua/node_id_text.h"

#include "common/utf.h"
#include "opcua/enumerations.h"
#include "opcua/guid.h"

namespace lantrov::opcua {

std::string Node_ID_Text(const opcua_structure& record)
{
    switch (record.identifierType) {
    case Node_Numeric: return std::to_string(record.numeric);
    case Node_String: return record.stringname ? std::string(record.stringname) : std::string();
    case Node_Guid: {
        TOPC_UA_Guid guid{record.guide1, record.guide2, record.guide3, {}};
        for (std::size_t i = 0; i < guid.data4.size(); ++i) guid.data4[i] = record.guide4[i];
        return Guid_Text(guid);
    }
    case Node_ByteString: return record.byteString ? Latin1_To_Utf8(record.byteString) : std::string();
    default: return {};
    }
}

}  // namespace lantrov::opcua
