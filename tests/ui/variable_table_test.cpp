/*
 * Drives the read and the write Variable_Table with real key and mouse events in a shown window,
 * then checks the model and view that result. The checks cover headers and hints from the string
 * table, text, check and list cells, and Enter movement and header double clicks under
 * Set_Settings. They also cover row selection and row delete, insert, copy and paste. The fixture
 * helpers take row numbers as the table shows them, from 1, and turn them into 0-based model rows.
 * Store_Var_List and Show_Var_List move rows between the model and a variable list. Scripted_Boxes
 * records and answers the message boxes a paste raises.
 */
#include "ui/variable_table_view.h"

#include "support/scripted_boxes.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace lantrov::ui {
namespace {

using opcua::Var_Table;

class Variable_Table_Test : public ::testing::Test {
protected:
    // Both tables are children of form, which deletes them. strings is declared before form, so it
    // is destroyed after them. The window is shown and made active so that focusWidget and key
    // clicks reach the tables.
    Variable_Table_Test()
    {
        strings.Load_English_Table();
        read = new Variable_Table(strings, Var_Table::Read, &form);
        write = new Variable_Table(strings, Var_Table::Write, &form);
        auto* layout = new QHBoxLayout(&form);
        layout->addWidget(read);
        layout->addWidget(write);
        form.resize(1400, 500);
        form.show();
        QApplication::setActiveWindow(&form);
        read->setFocus();
    }

    static void Go_To(Variable_Table* table, int row, int column)
    {
        table->setFocus();
        // The row is 1-based: Go_To(read, 5, 2) makes model row 4, column 2 current.
        table->setCurrentIndex(table->Model().index(row - 1, column));
    }

    static bool Editing(Variable_Table* table) { return table->indexWidget(table->currentIndex()) != nullptr; }

    // Types into the current cell as a user does: the first key opens the editor.
    static void Type(Variable_Table* table, const char* text)
    {
        for (const char* c = text; *c != '\0'; ++c) {
            // The first key goes to the table, which opens an editor on the current cell. Once an
            // editor exists, the later keys go to it as the focus widget.
            QWidget* target = Editing(table) ? QApplication::focusWidget() : table;
            QTest::keyClick(target, *c);
        }
    }

    // An editor commits what Enter confirms once the events queued by the key have run.
    static void Press(Qt::Key key)
    {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    }

    static QString Cell(Variable_Table* table, int row, int column, int role = Qt::EditRole)
    {
        // Takes the same 1-based row as Go_To. The edit role gives the stored text, and a caller
        // can ask for another role such as display or accessible text.
        return table->Model().index(row - 1, column).data(role).toString();
    }

    static std::vector<std::string> Names(const std::vector<opcua::TOPC_UA_Variable>& list)
    {
        std::vector<std::string> names;
        for (const auto& v : list) names.push_back(v.DispalyName);
        return names;
    }

    static std::vector<opcua::TOPC_UA_Variable> Named(std::initializer_list<const char*> names)
    {
        std::vector<opcua::TOPC_UA_Variable> list;
        // Sets only DispalyName; every other field keeps its default.
        for (const char* name : names) list.emplace_back().DispalyName = name;
        return list;
    }

    lang::String_Table strings;
    QWidget form;
    Variable_Table* read;
    Variable_Table* write;
};

TEST_F(Variable_Table_Test, HeadersAndHintsComeFromTheStringTable)
{
    struct Case {
        Var_Table table;
        int column;
        const char* header;
        const char* hint;
    } cases[] = {
        {Var_Table::Read, 0, "N", ""},
        {Var_Table::Read, 7, "Var/Array", "Select if is a single Variables or an Array"},
        {Var_Table::Write, 7, "On Change", "Enable/Disable the Possibility to Write the OPC UA Variable on Data Change"},
        {Var_Table::Write, 8, "On CMD", "Enable/Disable the Possibility to Write the OPC UA Variable on Command"},
        {Var_Table::Write, 12, "StartBit", "Select the Start Bit in the selected byte"},
        {Var_Table::Read, 16, "Mnemonic", "Insert a Description of OPC UA Variable"},
        {Var_Table::Write, 16, "Mnemonic", "Insert a description of OPC UA Variable"},
    };
    for (const Case& c : cases) {
        const auto& model = (c.table == Var_Table::Read ? read : write)->Model();
        EXPECT_EQ(model.headerData(c.column, Qt::Horizontal, Qt::DisplayRole).toString(), c.header) << c.column;
        EXPECT_EQ(model.headerData(c.column, Qt::Horizontal, Qt::ToolTipRole).toString(), c.hint) << c.column;
    }
    // Data cells have no hint, and expose their text to screen readers.
    EXPECT_FALSE(read->Model().index(0, 2).data(Qt::ToolTipRole).isValid());
    // Column 0 numbers the rows from 1 and column 1 starts at Y, so row 5 reads "5" and "Y".
    EXPECT_EQ(Cell(read, 5, 0, Qt::AccessibleTextRole), "5");
    EXPECT_EQ(Cell(read, 5, 1, Qt::AccessibleTextRole), "Y");

    // Changing a string and calling Set_Lang must renew the header the view shows, here the one
    // for column 2.
    strings.Set(1247, "Nom");
    read->Model().Set_Lang();
    EXPECT_EQ(read->horizontalHeader()->model()->headerData(2, Qt::Horizontal).toString(), "Nom");
}

TEST_F(Variable_Table_Test, TypedRowsReachTheListUpToTheFirstEmptyName)
{
    std::vector<opcua::TOPC_UA_Variable> list = Named({"old"});
    Go_To(read, 5, 2);
    Type(read, "late");
    Press(Qt::Key_Return);
    EXPECT_EQ(Cell(read, 5, 2), "late");
    // Row 5 is named while rows 1 to 4 are empty, so the stored list stops at row 1 and comes back
    // empty, which also drops "old".
    read->Model().Store_Var_List(list);
    EXPECT_TRUE(list.empty());

    Go_To(read, 1, 2);
    Type(read, "Speed");
    Press(Qt::Key_Return);
    read->Model().Store_Var_List(list);
    ASSERT_EQ(Names(list), std::vector<std::string>{"Speed"});
    // A row that was only given a name is stored as enabled.
    EXPECT_TRUE(list[0].Enable);
}

TEST_F(Variable_Table_Test, CheckCellsToggleBetweenYAndN)
{
    Go_To(write, 2, 9);
    EXPECT_EQ(Cell(write, 2, 9), "");
    // Space toggles the check cell without opening an editor: empty, then Y, then N. A plain text
    // value such as "1" is refused.
    QTest::keyClick(write, Qt::Key_Space);
    EXPECT_EQ(Cell(write, 2, 9), "Y");
    EXPECT_EQ(write->Model().index(1, 9).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QTest::keyClick(write, Qt::Key_Space);
    EXPECT_EQ(Cell(write, 2, 9), "N");
    EXPECT_FALSE(write->Model().setData(write->Model().index(1, 9), "1", Qt::EditRole));
    EXPECT_EQ(write->indexWidget(write->currentIndex()), nullptr);
}

TEST_F(Variable_Table_Test, ListCellsOfferAndTakeOnlyTheirEntries)
{
    struct Case {
        Variable_Table* table;
        int column;
        int entries;
        const char* pick;
    } cases[] = {{read, 3, 4, "ByteString"}, {read, 5, 15, "Double"}, {read, 7, 2, "Array"}, {write, 12, 8, "7"}};
    for (const Case& c : cases) {
        Go_To(c.table, 3, c.column);
        c.table->edit(c.table->currentIndex());
        auto* list = qobject_cast<QComboBox*>(c.table->indexWidget(c.table->currentIndex()));
        ASSERT_NE(list, nullptr) << c.column;
        EXPECT_EQ(list->count(), c.entries) << c.column;
        list->setCurrentIndex(list->findText(c.pick));
        Press(Qt::Key_Return);
        EXPECT_EQ(Cell(c.table, 3, c.column), c.pick) << c.column;
        // A value that is not among the entries is refused by the model, and the picked entry
        // stays.
        EXPECT_FALSE(c.table->Model().setData(c.table->Model().index(2, c.column), "Real", Qt::EditRole));
        EXPECT_EQ(Cell(c.table, 3, c.column), c.pick) << c.column;
    }
}

TEST_F(Variable_Table_Test, EnterJumpsOnlyWithTheSetting)
{
    // Without the setting, Enter leaves row 1, column 3 current.
    Go_To(read, 1, 3);
    Press(Qt::Key_Return);
    EXPECT_EQ(read->currentIndex(), read->Model().index(0, 3));

    read->Set_Settings(true, false);
    struct Case {
        int row, column, to_row, to_column;
    } cases[] = {{1, 3, 1, 4}, {1, 16, 2, 1}, {1024, 16, 1, 1}};
    for (const Case& c : cases) {
        Go_To(read, c.row, c.column);
        Press(Qt::Key_Return);
        EXPECT_EQ(read->currentIndex(), read->Model().index(c.to_row - 1, c.to_column)) << c.row << "," << c.column;
        EXPECT_FALSE(Editing(read));
    }

    // Enter in an open editor keeps the text and moves on.
    Go_To(read, 2, 2);
    Type(read, "Level");
    Press(Qt::Key_Enter);
    EXPECT_EQ(Cell(read, 2, 2), "Level");
    EXPECT_EQ(read->currentIndex(), read->Model().index(1, 3));
}

TEST_F(Variable_Table_Test, DoubleClickOnAHeaderFitsTheColumnOnlyWithTheSetting)
{
    const QString longest = "A mnemonic far longer than the column is wide";
    // Model row 899 is table row 900. One long text anywhere in column 16 is enough for fitting to
    // widen the column.
    read->Model().setData(read->Model().index(899, 16), longest, Qt::EditRole);
    QHeaderView* header = read->horizontalHeader();
    read->setColumnWidth(16, 40);
    const QPoint on_header(header->sectionViewportPosition(16) + 20, header->height() / 2);

    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, on_header);
    // Without the second setting, a double click leaves the width at 40.
    EXPECT_EQ(read->columnWidth(16), 40);

    read->Set_Settings(false, true);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, on_header);
    EXPECT_GT(read->columnWidth(16), read->fontMetrics().horizontalAdvance(longest));
}

TEST_F(Variable_Table_Test, AClickOnTheRowNumberSelectsTheWholeRow)
{
    // A click on column 0 of model row 2 selects the whole row. A click on a data cell of row 4
    // does not, yet Selected_Row still reports that row, 1-based, as 5.
    QTest::mouseClick(read->viewport(), Qt::LeftButton, {}, read->visualRect(read->Model().index(2, 0)).center());
    EXPECT_TRUE(read->selectionModel()->isRowSelected(2, {}));
    QTest::mouseClick(read->viewport(), Qt::LeftButton, {}, read->visualRect(read->Model().index(4, 2)).center());
    EXPECT_FALSE(read->selectionModel()->isRowSelected(4, {}));
    EXPECT_EQ(read->Selected_Row(), 5);
}

TEST_F(Variable_Table_Test, RowOperationsKeepTheNumberingAndEndAnEdit)
{
    std::vector<opcua::TOPC_UA_Variable> list = Named({"a", "b", "c", "d", "e"});
    read->Model().Show_Var_List(list);
    read->Grid_Delete_Row(3);
    read->Model().Store_Var_List(list);
    // Deleting row 3 removes "c" and the numbering closes up, so the new row 3 shows "3".
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "d", "e"}));
    EXPECT_EQ(Cell(read, 3, 0, Qt::DisplayRole), "3");

    // A name still in its editor is part of the insert.
    Go_To(read, 5, 2);
    Type(read, "f");
    ASSERT_TRUE(Editing(read));
    // The insert ends the open edit first, so "f" is committed and moves down with the other rows
    // from 5 to 6. The new row starts enabled with an empty name.
    read->Grid_Insert_Row(1, true);
    EXPECT_EQ(Cell(read, 1, 1), "Y");
    EXPECT_EQ(Cell(read, 1, 2), "");
    EXPECT_EQ(Cell(read, 2, 2), "a");
    EXPECT_EQ(Cell(read, 6, 2), "f");
    // Until it is named, the inserted row ends the list.
    read->Model().Store_Var_List(list);
    EXPECT_TRUE(list.empty());
}

TEST_F(Variable_Table_Test, PasteFollowsTheCopiedFlagOfItsOwnTable)
{
    // Records the text of each box shown while it lives, and answers with what Answer_With queues.
    test::Scripted_Boxes boxes;
    opcua::TRow_Clipboard clipboard;
    read->Model().Show_Var_List(Named({"Speed", "Level"}));
    write->Model().Show_Var_List(Named({"Setpoint"}));
    read->Grid_Copy_Row(1, clipboard);

    // The write table's own flag says nothing was copied there.
    write->Grid_Paste_Row(2, false, clipboard);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Error!!! Copy a valid row before Paste it"});
    EXPECT_EQ(Cell(write, 2, 2), "");

    boxes.shown.clear();
    // Pasting onto an empty row needs no confirmation.
    read->Grid_Paste_Row(3, true, clipboard);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Cell(read, 3, 2), "Speed");

    boxes.Answer_With({Answer::No});
    // Row 2 already holds "Level", so the paste asks first, and the answer No keeps the old
    // values.
    read->Grid_Paste_Row(2, true, clipboard);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Row Already used. Do you want to overwrite the values?"});
    EXPECT_EQ(Cell(read, 2, 2), "Level");

    boxes.shown.clear();
    // A clipboard holding only these two values is refused with a message of its own, different
    // from the one for an empty copy flag.
    write->Grid_Paste_Row(2, true, opcua::TRow_Clipboard{{"Y", "short"}});
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Error in the Copy values!!! Copy a valid row before Paste it"});
}

}  // namespace
}  // namespace lantrov::ui
