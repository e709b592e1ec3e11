#include "update/ipv4_text.h"

#include "common/text.h"
#include "common/text_to_int.h"

namespace lantrov::update {

namespace {

// An unsigned decimal field of at most 255, any number of leading zeros.
std::optional<std::uint8_t> Decimal_Octet(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255) return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::optional<std::array<std::string, 4>> Split_Device_IP(std::string_view text)
{
    std::array<std::string, 4> octets;
    std::string_view rest = Trim(text);
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t dot = rest.find('.');
        if (dot == std::string_view::npos) return std::nullopt;
        octets[k] = std::string(Trim(rest.substr(0, dot)));
        rest = Trim(rest.substr(dot + 1));
    }
    octets[3] = std::string(rest);
    // The program's text-to-integer rule decides what counts as an integer.
    for (const std::string& octet : octets) {
        const std::int32_t value = Text_To_Int_Def(octet, -1);
        if (value < 0 || value > 255) return std::nullopt;
    }
    return octets;
}

std::string Join_Device_IP(const std::array<std::string, 4>& octets)
{
    return octets[0] + "." + octets[1] + "." + octets[2] + "." + octets[3];
}

std::optional<std::array<std::uint8_t, 4>> Parse_IPv4(std::string_view text)
{
    std::array<std::uint8_t, 4> address{};
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t dot = k < 3 ? text.find('.') : std::string_view::npos;
        if (k < 3 && dot == std::string_view::npos) return std::nullopt;
        const auto octet = Decimal_Octet(Trim(text.substr(0, dot)));
        if (!octet) return std::nullopt;
        address[k] = *octet;
        if (k < 3) text.remove_prefix(dot + 1);
    }
    return address;
}

}  // namespace lantrov::update
