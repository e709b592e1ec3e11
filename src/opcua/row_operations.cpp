#include "opcua/row_operations.h"

#include "common/text.h"
#include "lang/string_numbers.h"

#include <utility>

namespace lantrov::opcua {

namespace str = lang::str::variable_tables;

TGrid::TGrid(int rows, std::vector<Cell_Editor> editors)
    : rows_(rows), editors_(std::move(editors)), cells_(static_cast<std::size_t>(rows) * editors_.size())
{
}

void TGrid::Clear_Row(int row)
{
    for (int column = 1; column <= Columns(); ++column) Cell(row, column).clear();
}

namespace {

void Move_Row(TGrid& grid, int from, int to)
{
    for (int column = 1; column <= grid.Columns(); ++column) grid.Cell(to, column) = std::move(grid.Cell(from, column));
}

bool Row_In_Use(const TGrid& grid, int row)
{
    for (int column = 1; column <= grid.Columns(); ++column) {
        if (grid.Editor(column) != Cell_Editor::Check && !Trim(grid.Cell(row, column)).empty()) return true;
    }
    return false;
}

}  // namespace

void Grid_Delete_Row(int row, TGrid& grid)
{
    if (!grid.Has_Row(row)) return;
    for (int k = row; k < grid.Rows(); ++k) Move_Row(grid, k + 1, k);
    grid.Clear_Row(grid.Rows());
}

void Grid_Insert_Row(int row, TGrid& grid, bool enable_mark)
{
    if (!grid.Has_Row(row)) return;
    for (int k = grid.Rows() - 1; k >= row; --k) Move_Row(grid, k, k + 1);
    grid.Clear_Row(row);
    if (enable_mark && grid.Columns() >= 1) grid.Cell(row, 1).assign(1, 'Y');
}

void Grid_Copy_Row(const TGrid& grid, int row, TRow_Clipboard& clipboard)
{
    if (!grid.Has_Row(row)) return;
    clipboard.texts.clear();
    for (int column = 1; column <= grid.Columns(); ++column) clipboard.texts.push_back(grid.Cell(row, column));
}

std::optional<int> Grid_Paste_Row(TGrid& grid, int row, bool copied, const TRow_Clipboard& clipboard,
                                  const std::function<bool(int question)>& confirm_overwrite)
{
    if (!grid.Has_Row(row)) return std::nullopt;
    if (!copied) return str::Copy_Row_First;
    if (static_cast<int>(clipboard.texts.size()) != grid.Columns()) return str::Copy_Values_Wrong;
    if (Row_In_Use(grid, row) && !confirm_overwrite(str::Row_Already_Used)) return std::nullopt;
    for (int column = 1; column <= grid.Columns(); ++column) {
        grid.Cell(row, column) = clipboard.texts[static_cast<std::size_t>(column - 1)];
    }
    return std::nullopt;
}

TGrid_Cell Grid_Enter_Jump(TGrid_Cell current, int last_row, int last_column)
{
    if (current.row <= 0 || current.column <= 0) return current;
    if (current.column < last_column) return {current.row, current.column + 1};
    return {current.row < last_row ? current.row + 1 : 1, 1};
}

}  // namespace lantrov::opcua
