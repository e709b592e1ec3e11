#include "opcua/node_id_text.h"

#include "common/utf.h"
#include "opcua/enumerations.h"
#include "opcua/guid.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace lantrov::opcua {

std::string_view Record_Text(const char* text, std::uint32_t length)
{
    if (text == nullptr) return {};
    const std::size_t terminated = std::strlen(text);
    return {text, std::max<std::size_t>(terminated, length)};
}

std::string Node_ID_Text(const opcua_structure& record)
{
    switch (record.identifierType) {
    case Node_Numeric: return std::to_string(record.numeric);
    case Node_String: return std::string(Record_Text(record.stringname, record.stringLength));
    case Node_Guid: {
        TOPC_UA_Guid guid{record.guide1, record.guide2, record.guide3, {}};
        for (std::size_t i = 0; i < guid.data4.size(); ++i) guid.data4[i] = record.guide4[i];
        return Guid_Text(guid);
    }
    case Node_ByteString: return Latin1_To_Utf8(Record_Text(record.byteString, record.byteStringLength));
    default: return {};
    }
}

}  // namespace lantrov::opcua
