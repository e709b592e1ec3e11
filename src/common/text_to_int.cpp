#include "common/text_to_int.h"

#include <cstddef>
#include <limits>
#include <type_traits>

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

template <typename Signed>
std::optional<Signed> Convert(std::string_view text)
{
    using Unsigned = std::make_unsigned_t<Signed>;

    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    text.remove_prefix(i);

    if (const std::size_t prefix = Hex_Prefix_Length(text); prefix > 0) {
        const std::string_view digits = text.substr(prefix);
        if (digits.empty() || digits.size() > 2 * sizeof(Signed)) return std::nullopt;
        Unsigned pattern = 0;
        for (char c : digits) {
            const int v = Hex_Digit_Value(c);
            if (v < 0) return std::nullopt;
            pattern = static_cast<Unsigned>((pattern << 4) | static_cast<Unsigned>(v));
        }
        return static_cast<Signed>(pattern);
    }

    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;

    // The magnitude may reach 2^(bits-1) for a negative value; checking before
    // each step keeps runaway digit strings from overflowing.
    const Unsigned limit = static_cast<Unsigned>(std::numeric_limits<Signed>::max()) + (negative ? 1u : 0u);
    Unsigned magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<Unsigned>(c - '0');
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    return negative ? static_cast<Signed>(Unsigned{0} - magnitude) : static_cast<Signed>(magnitude);
}

}  // namespace

std::int32_t Text_To_Int_Def(std::string_view text, std::int32_t default_value)
{
    return Convert<std::int32_t>(text).value_or(default_value);
}

std::optional<std::int32_t> Text_To_Int(std::string_view text)
{
    return Convert<std::int32_t>(text);
}

std::int64_t Text_To_Int64_Def(std::string_view text, std::int64_t default_value)
{
    return Convert<std::int64_t>(text).value_or(default_value);
}

}  // namespace lantrov
