#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lantrov {

// Converts a user's text to a 32-bit integer, or gives `default_value`.
// Accepted: optional leading blanks, then either an optional sign and decimal
// digits within the signed 32-bit range, or a "$", "x", "X", "0x" or "0X"
// prefix and one to eight hexadecimal digits taken as a 32-bit pattern.
// Nothing may follow the number.
std::int32_t Text_To_Int_Def(std::string_view text, std::int32_t default_value);

// The same conversion, telling a text that is not a number apart from any value.
std::optional<std::int32_t> Text_To_Int(std::string_view text);

// The same rules for 64 bits: decimal within the signed 64-bit range, or one
// to sixteen hexadecimal digits taken as a 64-bit pattern.
std::int64_t Text_To_Int64_Def(std::string_view text, std::int64_t default_value);

}  // namespace lantrov
