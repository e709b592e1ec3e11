#pragma once

#include "common/check_result.h"
#include "lang/string_table.h"
#include "params/par_gen.h"

namespace lantrov::params {

// Checks the values the parameter window holds, rule by rule in a fixed
// order, and gives the first broken rule with its message from `strings`.
// Numbers are read with the program-wide conversion and default -1, so an
// empty or malformed number fails every range.
Check_Result Controllo_Dati(const TPar_Gen& par_gen, const lang::String_Table& strings);

}  // namespace lantrov::params
