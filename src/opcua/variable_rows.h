#pragma once

#include "opcua/opcua_variable.h"
#include "opcua/row_operations.h"
#include "opcua/variable_columns.h"

#include <string>
#include <string_view>
#include <vector>

namespace lantrov::opcua {

// A variable list and the rows of its table, both ways, by the column table.
// The table holds texts as typed; a variable takes them only when the table
// is stored, so what a row shows after a store is what the model kept.

// The text a field shows: "Y" or "N" for a flag, the namespace index in decimal.
std::string Var_Field_Text(const TOPC_UA_Variable& variable, Var_Field field);

// Sets a field from a cell's text: a flag is set by exactly "Y", the namespace
// index is read as an integer (0 when it is none) and kept in 16 bits.
void Set_Var_Field(TOPC_UA_Variable& variable, Var_Field field, std::string_view text);

// Every data row empty, with "Y" in column 1.
void Erase_Var_Grid(TGrid& grid);

// Erases the grid and writes variable i of `list` into row i + 1.
void Show_Var_List(const std::vector<TOPC_UA_Variable>& list, Var_Table table, TGrid& grid);

// Rebuilds `list` from the grid, a variable a row from row 1 until the first
// row whose Display Name is empty (a name of blanks counts). The fields the
// table does not show get the column table's fixed texts. Variables after the
// grid's last row, which the table could never show, stay after the rows.
void Store_Var_List(const TGrid& grid, Var_Table table, std::vector<TOPC_UA_Variable>& list);

}  // namespace lantrov::opcua
