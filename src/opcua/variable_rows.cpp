#include "opcua/variable_rows.h"

#include "common/text_to_int.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace lantrov::opcua {

namespace {

constexpr int Display_Name_Column = 2;

const char* Flag_Text(bool flag) { return flag ? "Y" : "N"; }

// The text fields a column may show, or nullptr for the others.
std::string TOPC_UA_Variable::*Text_Member(Var_Field field)
{
    switch (field) {
    case Var_Field::DispalyName: return &TOPC_UA_Variable::DispalyName;
    case Var_Field::VarArray: return &TOPC_UA_Variable::VarArray;
    case Var_Field::Start: return &TOPC_UA_Variable::Start;
    case Var_Field::Len: return &TOPC_UA_Variable::Len;
    case Var_Field::OnChange: return &TOPC_UA_Variable::OnChange;
    case Var_Field::OnCMD: return &TOPC_UA_Variable::OnCMD;
    case Var_Field::OnTimer: return &TOPC_UA_Variable::OnTimer;
    case Var_Field::Time: return &TOPC_UA_Variable::Time;
    case Var_Field::Position: return &TOPC_UA_Variable::Position;
    case Var_Field::StartBit: return &TOPC_UA_Variable::StartBit;
    case Var_Field::Mnemonic: return &TOPC_UA_Variable::Mnemonic;
    default: return nullptr;
    }
}

bool TOPC_UA_Variable::*Flag_Member(Var_Field field)
{
    switch (field) {
    case Var_Field::Enable: return &TOPC_UA_Variable::Enable;
    case Var_Field::Swap: return &TOPC_UA_Variable::Swap;
    case Var_Field::Swap_Word: return &TOPC_UA_Variable::Swap_Word;
    case Var_Field::Swap_All: return &TOPC_UA_Variable::Swap_All;
    default: return nullptr;
    }
}

}  // namespace

std::string Var_Field_Text(const TOPC_UA_Variable& variable, Var_Field field)
{
    if (auto member = Text_Member(field)) return variable.*member;
    if (auto member = Flag_Member(field)) return Flag_Text(variable.*member);
    switch (field) {
    case Var_Field::NodeType: return variable.NodeType();
    case Var_Field::NodeID: return variable.NodeID();
    case Var_Field::VarType: return variable.VarType();
    case Var_Field::nameSpaceIndex: return std::to_string(variable.nameSpaceIndex);
    default: return {};
    }
}

void Set_Var_Field(TOPC_UA_Variable& variable, Var_Field field, std::string_view text)
{
    if (auto member = Text_Member(field)) {
        variable.*member = text;
    } else if (auto member = Flag_Member(field)) {
        variable.*member = text == "Y";
    } else if (field == Var_Field::NodeType) {
        variable.Set_NodeType(text);
    } else if (field == Var_Field::NodeID) {
        variable.Set_NodeID(text);
    } else if (field == Var_Field::VarType) {
        variable.Set_VarType(text);
    } else if (field == Var_Field::nameSpaceIndex) {
        variable.nameSpaceIndex = static_cast<std::uint16_t>(Text_To_Int_Def(text, 0));
    }
}

void Erase_Var_Grid(TGrid& grid)
{
    for (int row = 1; row <= grid.Rows(); ++row) {
        grid.Clear_Row(row);
        grid.Cell(row, 1) = "Y";
    }
}

void Show_Var_List(const std::vector<TOPC_UA_Variable>& list, Var_Table table, TGrid& grid)
{
    Erase_Var_Grid(grid);
    const int shown = std::min(static_cast<int>(list.size()), grid.Rows());
    for (int row = 1; row <= shown; ++row) {
        const TOPC_UA_Variable& variable = list[static_cast<std::size_t>(row - 1)];
        for (int column = 1; column <= grid.Columns(); ++column) {
            grid.Cell(row, column) = Var_Field_Text(variable, Var_Column(table, column).field);
        }
    }
}

void Store_Var_List(const TGrid& grid, Var_Table table, std::vector<TOPC_UA_Variable>& list)
{
    const Var_Table other = table == Var_Table::Read ? Var_Table::Write : Var_Table::Read;
    std::vector<TOPC_UA_Variable> stored;
    for (int row = 1; row <= grid.Rows() && !grid.Cell(row, Display_Name_Column).empty(); ++row) {
        TOPC_UA_Variable& variable = stored.emplace_back();
        // Column order sets the node type before the node identifier, which is read by it.
        for (int column = 1; column <= grid.Columns(); ++column) {
            Set_Var_Field(variable, Var_Column(table, column).field, grid.Cell(row, column));
            const TVar_Column_Use& hidden = Var_Column(other, column);
            if (hidden.other_table_text != nullptr) Set_Var_Field(variable, hidden.field, hidden.other_table_text);
        }
    }
    if (list.size() > static_cast<std::size_t>(grid.Rows())) {
        stored.insert(stored.end(), std::make_move_iterator(list.begin() + grid.Rows()),
                      std::make_move_iterator(list.end()));
    }
    list = std::move(stored);
}

}  // namespace lantrov::opcua
