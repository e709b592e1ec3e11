#pragma once

#include <cstdint>
#include <string_view>

namespace lantrov {

// Converts a user's text to a 32-bit integer, or gives `default_value`.
// Accepted: optional leading blanks, then either an optional sign and decimal
// digits within the signed 32-bit range, or a "$", "x", "X", "0x" or "0X"
// prefix and one to eight hexadecimal digits taken as a 32-bit pattern.
// Nothing may follow the number.
std::int32_t Text_To_Int_Def(std::string_view text, std::int32_t default_value);

}  // namespace lantrov
