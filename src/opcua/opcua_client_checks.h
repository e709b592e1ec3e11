#pragma once

#include "common/check_result.h"
#include "lang/string_table.h"
#include "opcua/opcua_server.h"

#include <vector>

namespace lantrov::opcua {

// Checks the variables of every server (disabled servers included, disabled
// variables skipped): each server's read list, then its write list, rule by
// rule in a fixed order. Gives the first broken rule with its message from
// `strings`, its "%d" placeholders filled with the server number, the
// variable number (both from 1) and, for the position range, the bound 1499.
// Numbers are read with the program-wide conversion and default -1.
Check_Result Controllo_Dati(const std::vector<TOPC_UA_Server>& servers, const lang::String_Table& strings);

}  // namespace lantrov::opcua
