#include "opcua/guid.h"

#include "common/text.h"
#include "common/text_to_int.h"

#include <cstdio>

namespace lantrov::opcua {

namespace {

// A hexadecimal piece of a GUID text (either case); anything that is not a
// hexadecimal number gives 0. The caller truncates it to its field.
std::uint32_t Hex_Piece(std::string_view piece)
{
    return static_cast<std::uint32_t>(Text_To_Int_Def("$" + std::string(piece), 0));
}

// Takes the piece before the first dash, or the whole rest when there is none.
std::string_view Take_To_Dash(std::string_view& rest)
{
    const std::size_t dash = rest.find('-');
    const std::string_view piece = rest.substr(0, dash);
    rest = dash == std::string_view::npos ? std::string_view() : rest.substr(dash + 1);
    return piece;
}

// Takes two characters and skips `skip` more; a rest of fewer than three characters is taken whole.
std::string_view Take_Byte(std::string_view& rest, std::size_t skip)
{
    if (rest.size() < 3) {
        const std::string_view piece = rest;
        rest = {};
        return piece;
    }
    const std::string_view piece = rest.substr(0, 2);
    rest.remove_prefix(2 + skip);
    return piece;
}

}  // namespace

std::string Guid_Text(const TOPC_UA_Guid& guid)
{
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.data1,
                  static_cast<unsigned>(guid.data2), static_cast<unsigned>(guid.data3), guid.data4[0], guid.data4[1],
                  guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return text;
}

bool Guid_From_Text(std::string_view text, TOPC_UA_Guid& guid)
{
    guid = TOPC_UA_Guid{};
    if (text.size() < 35) return false;
    // Positions counted from 0; substr cuts the last byte to one digit at exactly 35 characters.
    guid.data1 = Hex_Piece(text.substr(0, 8));
    guid.data2 = static_cast<std::uint16_t>(Hex_Piece(text.substr(9, 4)));
    guid.data3 = static_cast<std::uint16_t>(Hex_Piece(text.substr(14, 4)));
    guid.data4[0] = static_cast<std::uint8_t>(Hex_Piece(text.substr(19, 2)));
    guid.data4[1] = static_cast<std::uint8_t>(Hex_Piece(text.substr(21, 2)));
    for (std::size_t i = 0; i < 6; ++i) {
        guid.data4[2 + i] = static_cast<std::uint8_t>(Hex_Piece(text.substr(24 + 2 * i, 2)));
    }
    return true;
}

TOPC_UA_Guid Guid_From_Dashed_Text(std::string_view text)
{
    std::string_view rest = Trim(text);
    TOPC_UA_Guid guid;
    guid.data1 = Hex_Piece(Take_To_Dash(rest));
    guid.data2 = static_cast<std::uint16_t>(Hex_Piece(Take_To_Dash(rest)));
    guid.data3 = static_cast<std::uint16_t>(Hex_Piece(Take_To_Dash(rest)));
    guid.data4[0] = static_cast<std::uint8_t>(Hex_Piece(Take_Byte(rest, 0)));
    guid.data4[1] = static_cast<std::uint8_t>(Hex_Piece(Take_Byte(rest, 1)));
    for (std::size_t i = 2; i < 8; ++i) guid.data4[i] = static_cast<std::uint8_t>(Hex_Piece(Take_Byte(rest, 0)));
    return guid;
}

}  // namespace lantrov::opcua
