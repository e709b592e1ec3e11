#pragma once

#include "opcua_search/opcua_search_api.h"

#include <string>

namespace lantrov::opcua {

// The text form of the node identifier a browse record holds, whole: a text
// runs for its length, zero bytes included. A null text pointer gives the
// empty text; a byte string's bytes become one character each.
std::string Node_ID_Text(const opcua_structure& record);

}  // namespace lantrov::opcua
