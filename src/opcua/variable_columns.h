#pragma once

#include "lang/string_numbers.h"
#include "opcua/row_operations.h"

#include <array>
#include <string>
#include <vector>

namespace lantrov::opcua {

// The two variable tables of the client access editor.
enum class Var_Table { Read, Write };

inline constexpr int Var_Table_Columns = 17;  // column 0, the row number, included
inline constexpr int Var_Table_Rows = 1024;   // data rows, so a list shows at most 1024 variables

// The member of TOPC_UA_Variable a column shows; NodeType, NodeID and VarType
// through their properties.
enum class Var_Field {
    Row_Number,
    Enable,
    DispalyName,
    NodeType,
    NodeID,
    VarType,
    nameSpaceIndex,
    VarArray,
    Start,
    Len,
    OnChange,
    OnCMD,
    OnTimer,
    Time,
    Position,
    StartBit,
    Swap,
    Swap_Word,
    Swap_All,
    Mnemonic,
};

// The fixed entries of a list column.
enum class Var_List { None, Node_Types, Var_Types, Var_Array, Start_Bits };

inline constexpr int No_Hint = -1;

// One column as one of the two tables shows it.
struct TVar_Column_Use {
    int header;  // string numbers
    int hint;
    Cell_Editor editor;
    Var_Field field;
    Var_List list;
    // The text the field takes in a variable stored from the other table,
    // which shows another field in this column; nullptr where both tables
    // show the same field.
    const char* other_table_text;
};

struct TVar_Column {
    TVar_Column_Use read;
    TVar_Column_Use write;
};

// The 17 columns of the variable tables: the header, the hint, the editor and
// the field of each, in each table. Columns 7 to 9 show the array part in the
// read table and the write triggers in the write table; the read table stores
// no trigger ("N") and the write table no array part (empty).
inline constexpr std::array<TVar_Column, Var_Table_Columns> Var_Columns = [] {
    namespace column_str = lang::str::variable_tables;
    using enum Cell_Editor;
    using enum Var_Field;
    return std::array<TVar_Column, Var_Table_Columns>{{
        {{column_str::R_N, No_Hint, None, Row_Number, Var_List::None, nullptr},
         {column_str::W_N, No_Hint, None, Row_Number, Var_List::None, nullptr}},
        {{column_str::R_Enable, column_str::R_Enable_Hint, Check, Enable, Var_List::None, nullptr},
         {column_str::W_Enable, column_str::W_Enable_Hint, Check, Enable, Var_List::None, nullptr}},
        {{column_str::R_Display_Name, column_str::R_Display_Name_Hint, Text, DispalyName, Var_List::None, nullptr},
         {column_str::W_Display_Name, column_str::W_Display_Name_Hint, Text, DispalyName, Var_List::None, nullptr}},
        {{column_str::R_Node_Type, column_str::R_Node_Type_Hint, List, NodeType, Var_List::Node_Types, nullptr},
         {column_str::W_Node_Type, column_str::W_Node_Type_Hint, List, NodeType, Var_List::Node_Types, nullptr}},
        {{column_str::R_Node_ID, column_str::R_Node_ID_Hint, Text, NodeID, Var_List::None, nullptr},
         {column_str::W_Node_ID, column_str::W_Node_ID_Hint, Text, NodeID, Var_List::None, nullptr}},
        {{column_str::R_Var_Type, column_str::R_Var_Type_Hint, List, VarType, Var_List::Var_Types, nullptr},
         {column_str::W_Var_Type, column_str::W_Var_Type_Hint, List, VarType, Var_List::Var_Types, nullptr}},
        {{column_str::R_Name_Space_Index, column_str::R_Name_Space_Index_Hint, Text, nameSpaceIndex, Var_List::None, nullptr},
         {column_str::W_Name_Space_Index, column_str::W_Name_Space_Index_Hint, Text, nameSpaceIndex, Var_List::None, nullptr}},
        {{column_str::R_Var_Array, column_str::R_Var_Array_Hint, List, VarArray, Var_List::Var_Array, ""},
         {column_str::W_On_Change, column_str::W_On_Change_Hint, Check, OnChange, Var_List::None, "N"}},
        {{column_str::R_Start, column_str::R_Start_Hint, Text, Start, Var_List::None, ""},
         {column_str::W_On_CMD, column_str::W_On_CMD_Hint, Check, OnCMD, Var_List::None, "N"}},
        {{column_str::R_Length, column_str::R_Length_Hint, Text, Len, Var_List::None, ""},
         {column_str::W_On_Timer, column_str::W_On_Timer_Hint, Check, OnTimer, Var_List::None, "N"}},
        {{column_str::R_Time, column_str::R_Time_Hint, Text, Time, Var_List::None, nullptr},
         {column_str::W_Time, column_str::W_Time_Hint, Text, Time, Var_List::None, nullptr}},
        {{column_str::R_Position, column_str::R_Position_Hint, Text, Position, Var_List::None, nullptr},
         {column_str::W_Position, column_str::W_Position_Hint, Text, Position, Var_List::None, nullptr}},
        {{column_str::R_StartBit, column_str::R_StartBit_Hint, List, StartBit, Var_List::Start_Bits, nullptr},
         {column_str::W_StartBit, column_str::W_StartBit_Hint, List, StartBit, Var_List::Start_Bits, nullptr}},
        {{column_str::R_Swap, column_str::R_Swap_Hint, Check, Swap, Var_List::None, nullptr},
         {column_str::W_Swap, column_str::W_Swap_Hint, Check, Swap, Var_List::None, nullptr}},
        {{column_str::R_Swap_Word, column_str::R_Swap_Word_Hint, Check, Swap_Word, Var_List::None, nullptr},
         {column_str::W_Swap_Word, column_str::W_Swap_Word_Hint, Check, Swap_Word, Var_List::None, nullptr}},
        {{column_str::R_Swap_All, column_str::R_Swap_All_Hint, Check, Swap_All, Var_List::None, nullptr},
         {column_str::W_Swap_All, column_str::W_Swap_All_Hint, Check, Swap_All, Var_List::None, nullptr}},
        {{column_str::R_Mnemonic, column_str::R_Mnemonic_Hint, Text, Mnemonic, Var_List::None, nullptr},
         {column_str::W_Mnemonic, column_str::W_Mnemonic_Hint, Text, Mnemonic, Var_List::None, nullptr}},
    }};
}();

// Column `column` (0 to 16) as `table` shows it.
constexpr const TVar_Column_Use& Var_Column(Var_Table table, int column)
{
    const TVar_Column& both = Var_Columns[static_cast<std::size_t>(column)];
    return table == Var_Table::Read ? both.read : both.write;
}

// The entries of a list column, in the order the drop-down list offers them.
std::vector<std::string> Var_List_Entries(Var_List list);

// An empty table of 1024 rows with the editors of `table`'s data columns.
TGrid Var_Grid(Var_Table table);

}  // namespace lantrov::opcua
