#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lantrov::opcua {

struct TOPC_UA_Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    bool operator==(const TOPC_UA_Guid&) const = default;
};

// The 36-character form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper-case digits.
std::string Guid_Text(const TOPC_UA_Guid& guid);

// Reads a GUID by fixed positions, as the image compiler does. A text shorter
// than 35 characters gives an all-zero GUID and false. The separators are not
// examined and nothing is trimmed.
bool Guid_From_Text(std::string_view text, TOPC_UA_Guid& guid);

// Reads a GUID piece by piece, split at dashes, as the editor does: tolerant
// of short and irregular texts, a missing or malformed piece gives 0.
TOPC_UA_Guid Guid_From_Dashed_Text(std::string_view text);

}  // namespace lantrov::opcua
