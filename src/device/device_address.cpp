/*
 * Converts device addresses between dotted text and a host-order number, and formats memory
 * addresses in hex.
 */
#include "device/device_address.h"

#include "update/ipv4_text.h"

#include <cstdio>

namespace lantrov::device {

std::optional<std::uint32_t> Device_Address(std::string_view text)
{
    const auto octets = update::Parse_IPv4(text);
    if (!octets) return std::nullopt;
    return std::uint32_t((*octets)[0]) << 24 | std::uint32_t((*octets)[1]) << 16 | std::uint32_t((*octets)[2]) << 8 |
           (*octets)[3];
}

std::string Address_Text(std::uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFFu) + "." +
           std::to_string((address >> 8) & 0xFFu) + "." + std::to_string(address & 0xFFu);
}

std::string Hex_Address(std::uint32_t address)
{
    char text[16];
    // At least five hex digits, zero-padded: 0x7A00 gives "0x07A00", and 0x100000 gives
    // "0x100000".
    std::snprintf(text, sizeof text, "0x%05X", address);
    return text;
}

}  // namespace lantrov::device
