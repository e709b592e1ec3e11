#include "opcua_search/ua_status.h"

#include <cstdio>
#include <utility>

namespace lantrov::opcua_search {

namespace {

// Names of the codes above, for messages; only the 16-bit sub-code counts.
constexpr std::pair<std::uint32_t, const char*> Names[] = {
#define LANTROV_UA_STATUS_NAME(name, value) {value, #name},
    LANTROV_UA_STATUS_CODES(LANTROV_UA_STATUS_NAME)
#undef LANTROV_UA_STATUS_NAME
    {0x80000000u, "Bad"},
};

}  // namespace

std::string Status_Text(std::uint32_t code)
{
    char number[16];
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(code));
    for (const auto& [value, name] : Names) {
        if (value == (code & 0xFFFF0000u)) return std::string(name) + " (" + number + ")";
    }
    return number;
}

}  // namespace lantrov::opcua_search
