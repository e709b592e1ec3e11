#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lantrov::opcua {

// What edits a table cell in place.
enum class Cell_Editor { None, Text, Check, List };

// The texts of a table's data cells, as the row operations see a table. Rows
// and columns count as the table shows them: row 0 is the header and column 0
// the row number, neither of which is kept here, so Cell(1, 1) is the first
// data cell. A check column holds "Y" or "N".
class TGrid {
public:
    TGrid(int rows, std::vector<Cell_Editor> editors);

    int Rows() const { return rows_; }
    int Columns() const { return static_cast<int>(editors_.size()); }
    Cell_Editor Editor(int column) const { return editors_[static_cast<std::size_t>(column - 1)]; }
    bool Has_Row(int row) const { return row >= 1 && row <= rows_; }

    const std::string& Cell(int row, int column) const { return cells_[Index(row, column)]; }
    std::string& Cell(int row, int column) { return cells_[Index(row, column)]; }

    // Empties every data cell of the row.
    void Clear_Row(int row);

private:
    std::size_t Index(int row, int column) const
    {
        return static_cast<std::size_t>(row - 1) * editors_.size() + static_cast<std::size_t>(column - 1);
    }

    int rows_;
    std::vector<Cell_Editor> editors_;
    std::vector<std::string> cells_;
};

// The program-wide copy of one table row: the texts of its data columns in
// column order. The application object owns the one every table shares; it
// does not record which table the row came from.
struct TRow_Clipboard {
    std::vector<std::string> texts;
};

// Every operation below ignores a row outside the table.

// Moves the rows below `row` up by one and clears the last row.
void Grid_Delete_Row(int row, TGrid& grid);

// Moves the rows from `row` on down by one, dropping the last row's texts, and
// clears `row`; with `enable_mark` its column 1 becomes "Y".
void Grid_Insert_Row(int row, TGrid& grid, bool enable_mark);

// Replaces the clipboard's texts with the row's.
void Grid_Copy_Row(const TGrid& grid, int row, TRow_Clipboard& clipboard);

// Writes the clipboard into `row`. Refused without `copied` (the table's own
// flag that one of its rows was copied) and when the clipboard's width is not
// the table's; a row in use (any text outside the check columns that is not
// blank) is replaced only when `confirm_overwrite` answers true to the question
// with the given string number. Gives the string number of a refusal to show
// as an error, or nothing when the row was written or the user kept it.
std::optional<int> Grid_Paste_Row(TGrid& grid, int row, bool copied, const TRow_Clipboard& clipboard,
                                  const std::function<bool(int question)>& confirm_overwrite);

// A cell in table numbering (row 0 the header, column 0 the row number).
struct TGrid_Cell {
    int row;
    int column;
    bool operator==(const TGrid_Cell&) const = default;
};

// Where Enter moves the current cell when the tables jump on Enter: the next
// column, else column 1 of the next row, or of row 1 after the last row. The
// header row and the row number column do not move.
TGrid_Cell Grid_Enter_Jump(TGrid_Cell current, int last_row, int last_column);

}  // namespace lantrov::opcua
