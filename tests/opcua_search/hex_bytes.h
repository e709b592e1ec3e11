#pragma once

#include "opcua_search/ua_binary.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace lantrov::test {

// Bytes written as hexadecimal pairs, blanks between them allowed: "0A 0B0C".
inline opcua_search::TBytes Hex(std::string_view text)
{
    opcua_search::TBytes bytes;
    std::string digits;
    for (char c : text) {
        if (c == ' ') continue;
        digits += c;
        if (digits.size() == 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::strtoul(digits.c_str(), nullptr, 16)));
            digits.clear();
        }
    }
    return bytes;
}

}  // namespace lantrov::test
