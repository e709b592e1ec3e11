#pragma once

#include "opcua_search/opcua_search_api.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lantrov::opcua {

// A record text with its length: zero bytes inside it count when the length
// says so, since an identifier may hold them; without a length the text ends
// at its first zero byte. A null text is the empty text.
std::string_view Record_Text(const char* text, std::uint32_t length);

// The text form of the node identifier a browse record holds, whole: a text
// runs for its length, zero bytes included. A null text pointer gives the
// empty text; a byte string's bytes become one character each.
std::string Node_ID_Text(const opcua_structure& record);

}  // namespace lantrov::opcua
