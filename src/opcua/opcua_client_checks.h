#pragma once

#include "common/check_result.h"
#include "lang/string_table.h"
#include "opcua/opcua_server.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace lantrov::opcua {

// Checks the variables of every server (disabled servers included, disabled
// variables skipped): each server's read list, then its write list, rule by
// rule in a fixed order. Gives the first broken rule with its message from
// `strings`, its "%d" placeholders filled with the server number, the
// variable number (both from 1) and, for the position range, the bound 1499.
// Numbers are read with the program-wide conversion and default -1.
Check_Result Controllo_Dati(const std::vector<TOPC_UA_Server>& servers, const lang::String_Table& strings);

// `format` with its successive "%d" replaced by `values` in order; every
// other character, other "%" sequences and surplus "%d" are kept as they are,
// so a translated text can never misuse the values.
std::string Fill_Numbers(std::string_view format, std::initializer_list<int> values);

}  // namespace lantrov::opcua
