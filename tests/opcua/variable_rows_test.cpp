#include "opcua/variable_rows.h"

#include <gtest/gtest.h>

#include <set>

namespace lantrov::opcua {
namespace {

// A variable with every field the tables show set away from its default.
TOPC_UA_Variable Full_Variable()
{
    TOPC_UA_Variable v;
    v.Enable = true;
    v.DispalyName = "Line 1 speed";
    v.Set_NodeType("Guid");
    v.Set_NodeID("72962B91-FA75-4AE6-8D28-B404DC7DAF63");
    v.Set_VarType("Float");
    v.nameSpaceIndex = 2;
    v.OnChange = "Y";
    v.OnCMD = "N";
    v.OnTimer = "Y";
    v.VarArray = "Array";
    v.Start = "3";
    v.Len = "4";
    v.Time = "500";
    v.Position = "12";
    v.StartBit = "5";
    v.Swap = true;
    v.Swap_All = true;
    v.Mnemonic = "motor";
    return v;
}

TEST(Var_Columns, EveryColumnHasItsOwnHint)
{
    for (const Var_Table table : {Var_Table::Read, Var_Table::Write}) {
        std::set<int> hints;
        for (int column = 1; column < Var_Table_Columns; ++column) hints.insert(Var_Column(table, column).hint);
        EXPECT_EQ(hints.size(), 16u);
        EXPECT_FALSE(hints.contains(No_Hint));
        EXPECT_EQ(Var_Column(table, 0).hint, No_Hint);
    }
    EXPECT_EQ(Var_Column(Var_Table::Write, 12).hint, 1332);
    EXPECT_EQ(Var_List_Entries(Var_List::Node_Types), (std::vector<std::string>{"Numeric", "String", "Guid", "ByteString"}));
    const auto types = Var_List_Entries(Var_List::Var_Types);
    ASSERT_EQ(types.size(), 15u);
    EXPECT_EQ(types.front(), "Boolean");
    EXPECT_EQ(types[11], "String");
    EXPECT_EQ(types.back(), "ByteString");
}

TEST(Show_Var_List, WritesTheTextsOfEachTable)
{
    TGrid read = Var_Grid(Var_Table::Read);
    TGrid write = Var_Grid(Var_Table::Write);
    Show_Var_List({Full_Variable()}, Var_Table::Read, read);
    Show_Var_List({Full_Variable()}, Var_Table::Write, write);
    const std::vector<std::string> common = {"Y", "Line 1 speed", "Guid", "72962B91-FA75-4AE6-8D28-B404DC7DAF63",
                                             "Float", "2"};
    const std::vector<std::string> tail = {"500", "12", "5", "Y", "N", "Y", "motor"};
    auto expected_read = common;
    expected_read.insert(expected_read.end(), {"Array", "3", "4"});
    expected_read.insert(expected_read.end(), tail.begin(), tail.end());
    auto expected_write = common;
    expected_write.insert(expected_write.end(), {"Y", "N", "Y"});
    expected_write.insert(expected_write.end(), tail.begin(), tail.end());
    for (int column = 1; column <= 16; ++column) {
        EXPECT_EQ(read.Cell(1, column), expected_read[column - 1]) << "read column " << column;
        EXPECT_EQ(write.Cell(1, column), expected_write[column - 1]) << "write column " << column;
    }
    // The rows after the list keep the enable mark and nothing else.
    EXPECT_EQ(read.Cell(2, 1), "Y");
    EXPECT_EQ(read.Cell(2, 12), "");
    EXPECT_EQ(read.Cell(1024, 1), "Y");
}

TEST(Store_Var_List, GivesBackTheShownVariableWithTheHiddenFieldsFixed)
{
    TOPC_UA_Variable from_read = Full_Variable();
    from_read.OnChange = from_read.OnCMD = from_read.OnTimer = "N";
    TOPC_UA_Variable from_write = Full_Variable();
    from_write.VarArray = from_write.Start = from_write.Len = "";
    for (const auto& [table, expected] : {std::pair{Var_Table::Read, from_read}, std::pair{Var_Table::Write, from_write}}) {
        TGrid grid = Var_Grid(table);
        std::vector<TOPC_UA_Variable> list = {Full_Variable()};
        Show_Var_List(list, table, grid);
        Store_Var_List(grid, table, list);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], expected) << (table == Var_Table::Read ? "read" : "write");
    }
}

TEST(Store_Var_List, TheFirstEmptyDisplayNameEndsTheList)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> names;  // row, Display Name
        std::vector<std::string> stored;
    } cases[] = {
        {"a name typed into row 5 of an empty table", {{5, "late"}}, {}},
        {"an empty row 3 drops rows 4 and 5", {{1, "a"}, {2, "b"}, {4, "d"}, {5, "e"}}, {"a", "b"}},
        {"a name of blanks counts as present", {{1, "a"}, {2, "  "}, {3, "c"}}, {"a", "  ", "c"}},
    };
    for (const Case& c : cases) {
        TGrid grid = Var_Grid(Var_Table::Read);
        Erase_Var_Grid(grid);
        for (const auto& [row, name] : c.names) grid.Cell(row, 2) = name;
        std::vector<TOPC_UA_Variable> list = {Full_Variable(), Full_Variable()};
        Store_Var_List(grid, Var_Table::Read, list);
        std::vector<std::string> stored;
        for (const auto& v : list) stored.push_back(v.DispalyName);
        EXPECT_EQ(stored, c.stored) << c.name;
    }

    TGrid full = Var_Grid(Var_Table::Write);
    for (int row = 1; row <= full.Rows(); ++row) full.Cell(row, 2) = "v" + std::to_string(row);
    std::vector<TOPC_UA_Variable> list;
    Store_Var_List(full, Var_Table::Write, list);
    ASSERT_EQ(list.size(), 1024u);
    EXPECT_EQ(list.back().DispalyName, "v1024");
}

TEST(Store_Var_List, ReadsEachCellAsTheModelTakesIt)
{
    struct Case {
        const char* name;
        int column;
        const char* text;
        std::function<bool(const TOPC_UA_Variable&)> holds;
    } cases[] = {
        {"namespace index in decimal", 6, "17", [](const auto& v) { return v.nameSpaceIndex == 17; }},
        {"namespace index that is no number", 6, "two", [](const auto& v) { return v.nameSpaceIndex == 0; }},
        {"namespace index kept in 16 bits", 6, "65537", [](const auto& v) { return v.nameSpaceIndex == 1; }},
        {"enable set only by Y", 1, "y", [](const auto& v) { return !v.Enable; }},
        {"swap all set by Y", 15, "Y", [](const auto& v) { return v.Swap_All; }},
        {"an unknown variable type is Boolean", 5, "Real", [](const auto& v) { return v.dataType == 0; }},
        {"node type before node identifier", 3, "String",
         [](const auto& v) { return v.identifierType == 3 && v.stringname == "ns.Tag"; }},
        {"position kept as typed", 11, " 12x", [](const auto& v) { return v.Position == " 12x"; }},
    };
    for (const Case& c : cases) {
        TGrid grid = Var_Grid(Var_Table::Read);
        grid.Cell(1, 2) = "name";
        grid.Cell(1, 4) = "ns.Tag";
        grid.Cell(1, c.column) = c.text;
        std::vector<TOPC_UA_Variable> list;
        Store_Var_List(grid, Var_Table::Read, list);
        ASSERT_EQ(list.size(), 1u) << c.name;
        EXPECT_TRUE(c.holds(list[0])) << c.name;
    }
}

TEST(Store_Var_List, KeepsTheVariablesBeyondTheLastRow)
{
    std::vector<TOPC_UA_Variable> list(1030);
    for (std::size_t i = 0; i < list.size(); ++i) list[i].DispalyName = "v" + std::to_string(i + 1);
    TGrid grid = Var_Grid(Var_Table::Read);
    Show_Var_List(list, Var_Table::Read, grid);
    EXPECT_EQ(grid.Cell(1024, 2), "v1024");
    Grid_Delete_Row(1, grid);
    Store_Var_List(grid, Var_Table::Read, list);
    ASSERT_EQ(list.size(), 1029u);
    EXPECT_EQ(list[0].DispalyName, "v2");
    EXPECT_EQ(list[1022].DispalyName, "v1024");
    EXPECT_EQ(list[1023].DispalyName, "v1025");
    EXPECT_EQ(list.back().DispalyName, "v1030");
}

}  // namespace
}  // namespace lantrov::opcua
