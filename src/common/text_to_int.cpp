#include "common/text_to_int.h"

#include <cstddef>

namespace lantrov {

namespace {

int Hex_Digit_Value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the hexadecimal prefix at the start of `text`, or 0 when there is none.
std::size_t Hex_Prefix_Length(std::string_view text)
{
    if (text.starts_with("0x") || text.starts_with("0X")) return 2;
    if (!text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X')) return 1;
    return 0;
}

}  // namespace

std::int32_t Text_To_Int_Def(std::string_view text, std::int32_t default_value)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    text.remove_prefix(i);

    if (const std::size_t prefix = Hex_Prefix_Length(text); prefix > 0) {
        const std::string_view digits = text.substr(prefix);
        if (digits.empty() || digits.size() > 8) return default_value;
        std::uint32_t pattern = 0;
        for (char c : digits) {
            const int v = Hex_Digit_Value(c);
            if (v < 0) return default_value;
            pattern = (pattern << 4) | static_cast<std::uint32_t>(v);
        }
        return static_cast<std::int32_t>(pattern);
    }

    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return default_value;

    // Accumulate the magnitude in 64 bits; a limit of 2^31 (or 2^31 - 1) stops runaway digits.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return default_value;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return default_value;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace lantrov
