#include "opcua/row_operations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lantrov::opcua {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A table of five rows: a check column, two text columns and a list column.
TGrid Grid_Of(const Rows& rows)
{
    TGrid grid(5, {Cell_Editor::Check, Cell_Editor::Text, Cell_Editor::Text, Cell_Editor::List});
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        for (int c = 1; c <= grid.Columns(); ++c) grid.Cell(r, c) = rows[r - 1][c - 1];
    }
    return grid;
}

Rows Rows_Of(const TGrid& grid)
{
    Rows rows;
    for (int r = 1; r <= grid.Rows(); ++r) {
        auto& row = rows.emplace_back();
        for (int c = 1; c <= grid.Columns(); ++c) row.push_back(grid.Cell(r, c));
    }
    return rows;
}

const std::vector<std::string> Empty = {"", "", "", ""};
const std::vector<std::string> R1 = {"Y", "a", "1", "Int16"};
const std::vector<std::string> R2 = {"N", "b", "2", "Float"};
const std::vector<std::string> R3 = {"Y", "c", "3", "String"};
const std::vector<std::string> R4 = {"N", "d", "4", "Guid"};
const std::vector<std::string> R5 = {"Y", "e", "5", "Double"};

TEST(Grid_Delete_Row, MovesTheRowsBelowUpAndClearsTheLast)
{
    struct Case {
        const char* name;
        int row;
        Rows expected;
    } cases[] = {
        {"row 3 of five", 3, {R1, R2, R4, R5, Empty}},
        {"the first row", 1, {R2, R3, R4, R5, Empty}},
        {"the last row only clears it", 5, {R1, R2, R3, R4, Empty}},
        {"a row outside the table changes nothing", 6, {R1, R2, R3, R4, R5}},
        {"the header row changes nothing", 0, {R1, R2, R3, R4, R5}},
    };
    for (const Case& c : cases) {
        TGrid grid = Grid_Of({R1, R2, R3, R4, R5});
        Grid_Delete_Row(c.row, grid);
        EXPECT_EQ(Rows_Of(grid), c.expected) << c.name;
    }
}

TEST(Grid_Insert_Row, OpensAnEmptyRowAndDropsTheLast)
{
    const std::vector<std::string> marked = {"Y", "", "", ""};
    struct Case {
        const char* name;
        int row;
        bool enable_mark;
        Rows expected;
    } cases[] = {
        {"at row 1 with the mark, the last row's data is lost", 1, true, {marked, R1, R2, R3, R4}},
        {"at row 1 without the mark", 1, false, {Empty, R1, R2, R3, R4}},
        {"at the last row", 5, true, {R1, R2, R3, R4, marked}},
        {"outside the table", 6, true, {R1, R2, R3, R4, R5}},
    };
    for (const Case& c : cases) {
        TGrid grid = Grid_Of({R1, R2, R3, R4, R5});
        Grid_Insert_Row(c.row, grid, c.enable_mark);
        EXPECT_EQ(Rows_Of(grid), c.expected) << c.name;
    }
}

TEST(Grid_Copy_Row, ReplacesTheClipboardWithTheRowsDataColumns)
{
    TRow_Clipboard clipboard{{"old"}};
    const TGrid grid = Grid_Of({R1, R2});
    Grid_Copy_Row(grid, 2, clipboard);
    EXPECT_EQ(clipboard.texts, R2);
    Grid_Copy_Row(grid, 9, clipboard);
    EXPECT_EQ(clipboard.texts, R2);
}

TEST(Grid_Paste_Row, RefusesAsksOrWrites)
{
    struct Case {
        const char* name;
        std::vector<std::string> target;
        bool copied;
        std::vector<std::string> clipboard;
        bool answer;
        std::optional<int> refusal;
        bool asked;
        std::vector<std::string> result;
    } cases[] = {
        {"nothing copied in this table", Empty, false, R2, true, 1102, false, Empty},
        {"clipboard of another width", Empty, true, {"Y", "b", "2"}, true, 1101, false, Empty},
        {"not copied comes before the width", Empty, false, {"Y"}, true, 1102, false, Empty},
        {"empty row is written without asking", Empty, true, R2, false, std::nullopt, false, R2},
        {"only check boxes set is written without asking", {"Y", "", "", ""}, true, R2, false, std::nullopt, false, R2},
        {"blanks only count as empty", {"N", "  ", "\t", ""}, true, R2, false, std::nullopt, false, R2},
        {"a used row with Yes is replaced", R1, true, R2, true, std::nullopt, true, R2},
        {"a used row with No is kept", R1, true, R2, false, std::nullopt, true, R1},
        {"a list entry alone makes the row used", {"N", "", "", "Int8"}, true, R2, false, std::nullopt, true,
         {"N", "", "", "Int8"}},
    };
    for (const Case& c : cases) {
        TGrid grid = Grid_Of({R5, c.target});
        int question = 0;
        const auto refusal = Grid_Paste_Row(grid, 2, c.copied, TRow_Clipboard{c.clipboard}, [&](int number) {
            question = number;
            return c.answer;
        });
        EXPECT_EQ(refusal, c.refusal) << c.name;
        EXPECT_EQ(question, c.asked ? 1100 : 0) << c.name;
        EXPECT_EQ(Rows_Of(grid), (Rows{R5, c.result, Empty, Empty, Empty})) << c.name;
    }
}

TEST(Grid_Enter_Jump, MovesAlongTheRowThenToTheNext)
{
    struct Case {
        TGrid_Cell from;
        TGrid_Cell to;
    } cases[] = {
        {{3, 4}, {3, 5}},       {{3, 16}, {4, 1}},   {{1024, 16}, {1, 1}}, {{1024, 15}, {1024, 16}},
        {{0, 5}, {0, 5}},       {{7, 0}, {7, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Grid_Enter_Jump(c.from, 1024, 16), c.to) << c.from.row << "," << c.from.column;
    }
}

}  // namespace
}  // namespace lantrov::opcua
