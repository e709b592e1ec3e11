#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lantrov::device {

// A device address as the job holds it, read by Parse_IPv4 (decimal fields,
// "192.168.002.205" is 192.168.2.205, no name looked up), in host byte order;
// nothing for any other text.
std::optional<std::uint32_t> Device_Address(std::string_view text);

// "192.168.2.205"
std::string Address_Text(std::uint32_t address);

// A memory address as messages and writes.txt show it: "0x07A00".
std::string Hex_Address(std::uint32_t address);

}  // namespace lantrov::device
