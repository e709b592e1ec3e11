#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lantrov::update {

// Splits a dotted address as the update window fills its four fields: the
// text is trimmed, the parts before the first three dots are octets 1 to 3
// and everything after the third dot is octet 4, each trimmed and otherwise
// kept as written ("002" stays "002"). Nothing when a dot is missing or a
// part is not an integer from 0 to 255.
std::optional<std::array<std::string, 4>> Split_Device_IP(std::string_view text);

// The four fields joined by dots, each as typed.
std::string Join_Device_IP(const std::array<std::string, 4>& octets);

// The address a text names, for sending: exactly four fields separated by
// dots, each of decimal digits (blanks around are allowed) with a value up
// to 255; leading zeros never make a field octal ("010" is 10). No name is
// looked up. Nothing when the text is not such an address.
std::optional<std::array<std::uint8_t, 4>> Parse_IPv4(std::string_view text);

}  // namespace lantrov::update
