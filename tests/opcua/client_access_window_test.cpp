#include "opcua/client_access_window.h"

#include "opcua/opcua_client_file.h"
#include "opcua/server_dialog.h"
#include "support/find_control.h"
#include "support/scripted_boxes.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lantrov::opcua {
namespace {

// A server element of OPC_UA_Client.xml with the given read variables, each
// given by its display name, type and position.
std::string Server_Xml(const std::string& address, const std::vector<std::vector<std::string>>& reads = {})
{
    std::string xml = "<OPC_UA_Server Enable=\"1\" ServerAddress=\"" + address +
                      "\" Authorization=\"Anonymous\" UserName=\"\" Password=\"\" Certificate=\"\" PrivateKey=\"\""
                      " SecurityType=\"None\" SecurityPolicy=\"None\" Mnemonic=\"\"><OPC_UA_Variables><OPC_UA_Read_Var>";
    for (const auto& v : reads) {
        xml += "<Variable Enable=\"1\" DisplayName=\"" + v[0] + "\" NodeType=\"Numeric\" NodeID=\"1\" VarType=\"" +
               v[1] + "\" NameSpaceIndex=\"2\" VarArray=\"Variable\" Time=\"100\" Position=\"" + v[2] +
               "\" StartBit=\"0\" Mnemonic=\"\"/>";
    }
    return xml + "</OPC_UA_Read_Var><OPC_UA_Write_Var/></OPC_UA_Variables></OPC_UA_Server>";
}

class TFOPC_UA_Client_Access_Test : public ::testing::Test {
protected:
    TFOPC_UA_Client_Access_Test()
    {
        workspace.OPC_UA_Client_File = dir / "OPC_UA_Client.xml";
        strings.Load_English_Table();
        server_dialog = std::make_unique<TFOPC_UA_Add_Server>(strings);
        window = std::make_unique<TFOPC_UA_Client_Access>(workspace, strings, clipboard, search_library,
                                                          [this]() -> TFOPC_UA_Add_Server& { return *server_dialog; });
    }

    void Write_File(const std::string& servers)
    {
        test::Write_Bytes(workspace.OPC_UA_Client_File,
                          "<OPC_UA_Client><OPC_UA_Server_List>" + servers + "</OPC_UA_Server_List></OPC_UA_Client>");
    }

    void Open()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    template <class Control = QWidget>
    Control* Find(const char* name) const
    {
        return test::Find<Control>(window.get(), name);
    }

    void Press(const char* button) { QTest::mouseClick(Find<ui::Picture_Button>(button), Qt::LeftButton); }

    ui::Variable_Table* Table(const char* name) const { return Find<ui::Variable_Table>(name); }

    // Clicks a cell of the server table, as the user selects a server.
    void Click_Server(int row)
    {
        auto* servers = Find<QTableWidget>("ACG_OPC_UA_Server");
        const QRect cell = servers->visualRect(servers->model()->index(row - 1, 2));
        QTest::mouseClick(servers->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Types `text` into a cell, as the user does: the first key opens the editor.
    static void Type_Into(ui::Variable_Table* table, int row, int column, const QString& text)
    {
        table->setFocus();
        table->setCurrentIndex(table->model()->index(row - 1, column));
        QTest::keyClick(table, text[0].toLatin1());
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
    }

    static std::string Cell(const ui::Variable_Table* table, int row, int column)
    {
        return table->Model().Grid().Cell(row, column);
    }

    test::Temp_Dir dir;
    app::TWorkspace workspace;
    lang::String_Table strings;
    TRow_Clipboard clipboard;
    const TSearch_Library search_library{LANTROV_SEARCH_LIBRARY};
    test::Scripted_Boxes boxes;
    std::unique_ptr<TFOPC_UA_Add_Server> server_dialog;
    std::unique_ptr<TFOPC_UA_Client_Access> window;
};

TEST_F(TFOPC_UA_Client_Access_Test, ControlsCarryTheirNamesCaptionsAndHints)
{
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
    } buttons[] = {
        {"Btn_Add_Server", "Add", "Insert a new OPC UA Server"},
        {"Btn_Modify_Server", "Modify", "Modify an existent OPC UA Server"},
        {"Btn_Delete_Server", "Delete", "Delete a OPC UA Server"},
        {"Btn_Scan_Server", "Scan", "Scan the Variables of a OPC UA Server"},
        {"Btn_OK", "OK", "Confirm and save the OPC UA Servers List"},
        {"Btn_Cancel", "Cancel", "Exit without save the OPC UA Servers List"},
        {"Btn_DelRow", "Delete Row", "Delete the selected Row in the table"},
        {"Btn_InsRow", "Insert Row", "Insert a Row in the Table"},
        {"Btn_CopyRow", "Copy Row", "Copy all Fields of the Selected Row"},
        {"Btn_PasteRow", "Paste Row", "Paste the Copied Fields in the Selected Row"},
        {"Btn_AutoPosition", "Auto Pos", ""},
    };
    for (const auto& b : buttons) {
        auto* button = Find<ui::Picture_Button>(b.name);
        EXPECT_EQ(button->text(), b.caption) << b.name;
        EXPECT_EQ(button->accessibleName(), b.caption) << b.name;
        EXPECT_EQ(button->toolTip(), b.hint) << b.name;
    }
    EXPECT_EQ(window->windowTitle(), "OCP UA Client Access");
    auto* servers = Find<QTableWidget>("ACG_OPC_UA_Server");
    EXPECT_EQ(servers->columnCount(), 11);
    EXPECT_EQ(servers->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(servers->horizontalHeaderItem(2)->text(), "Server Address");
    EXPECT_EQ(servers->horizontalHeaderItem(10)->toolTip(), "Description of OPC UA Server");
    EXPECT_EQ(servers->accessibleName(), "OPC UA Server List");
    for (const char* name : {"P_OPC_UA_Server_List", "Splitter1", "P_OPC_UA_Var_List", "L_Server_List_Title",
                             "L_Variables_List_Title", "TS_OPC_UA_Var_Read", "TS_OPC_UA_Var_Write"}) {
        Find(name);
    }
    EXPECT_EQ(Find<QTabWidget>("PC_OPC_UA_Vars")->tabText(1), "Variables in Write");
    EXPECT_EQ(Table("ACG_OPC_UA_Var_W")->model()->headerData(12, Qt::Horizontal, Qt::ToolTipRole).toString(),
              "Select the Start Bit in the selected byte");
}

TEST_F(TFOPC_UA_Client_Access_Test, ARowAfterAnEmptyRowIsNotStoredAndAFirstRowIs)
{
    Write_File(Server_Xml("opc.tcp://a"));
    Open();
    ui::Variable_Table* read = Table("ACG_OPC_UA_Var_R");
    Type_Into(read, 5, 2, "Lost");
    Press("Btn_InsRow");  // any button stores the table first; the selected row is 5
    EXPECT_TRUE(window->OPC_UA_Server_List()[0].Var_List_R.empty());
    EXPECT_EQ(Cell(read, 6, 2), "Lost") << "the insert moved the typed row down";

    Type_Into(read, 1, 2, "Kept");
    Click_Server(1);
    ASSERT_EQ(window->OPC_UA_Server_List()[0].Var_List_R.size(), 1u);
    EXPECT_EQ(window->OPC_UA_Server_List()[0].Var_List_R[0].DispalyName, "Kept");
}

TEST_F(TFOPC_UA_Client_Access_Test, AVariableTypedStaysWithItsServerWhenAnotherIsClicked)
{
    Write_File(Server_Xml("opc.tcp://a") + Server_Xml("opc.tcp://b", {{"Old", "Int16", "0"}}));
    Open();
    ui::Variable_Table* read = Table("ACG_OPC_UA_Var_R");
    Type_Into(read, 1, 2, "Speed");
    Click_Server(2);
    const auto& servers = window->OPC_UA_Server_List();
    ASSERT_EQ(servers[0].Var_List_R.size(), 1u);
    EXPECT_EQ(servers[0].Var_List_R[0].DispalyName, "Speed");
    ASSERT_EQ(servers[1].Var_List_R.size(), 1u);
    EXPECT_EQ(servers[1].Var_List_R[0].DispalyName, "Old");
    EXPECT_EQ(Cell(read, 1, 2), "Old") << "the tables show the server clicked";
}

TEST_F(TFOPC_UA_Client_Access_Test, AutoPosStartsTheSecondServerAfterTheFirstsLargestEnd)
{
    Write_File(Server_Xml("opc.tcp://a", {{"A", "Int32", "100"}, {"B", "Double", "10"}}) +
               Server_Xml("opc.tcp://b", {{"C", "Int16", "7"}, {"D", "Boolean", "7"}, {"E", "String", "7"}}));
    Open();
    Click_Server(2);
    boxes.Answer_With({ui::Answer::No, ui::Answer::Yes});
    Press("Btn_AutoPosition");
    EXPECT_EQ(window->OPC_UA_Server_List()[1].Var_List_R[0].Position, "7") << "No changes nothing";
    Press("Btn_AutoPosition");
    ui::Variable_Table* read = Table("ACG_OPC_UA_Var_R");
    EXPECT_EQ(Cell(read, 1, 11), "104");
    EXPECT_EQ(Cell(read, 2, 11), "106");
    EXPECT_EQ(Cell(read, 3, 11), "107");
    EXPECT_EQ(window->OPC_UA_Server_List()[0].Var_List_R[0].Position, "100");
}

TEST_F(TFOPC_UA_Client_Access_Test, CancelAfterAddingAServerWritesNothing)
{
    Write_File(Server_Xml("opc.tcp://a"));
    const std::string before = test::Read_Bytes(workspace.OPC_UA_Client_File);
    Open();
    QTimer::singleShot(0, [this] {
        test::Find<QLineEdit>(server_dialog.get(), "E_Server_Add")->setText("opc.tcp://new");
        QTest::mouseClick(test::Find(server_dialog.get(), "Btn_OK"), Qt::LeftButton);
    });
    Press("Btn_Add_Server");
    ASSERT_EQ(window->OPC_UA_Server_List().size(), 2u);
    EXPECT_EQ(Find<QTableWidget>("ACG_OPC_UA_Server")->item(1, 2)->text(), "opc.tcp://new");
    Press("Btn_Cancel");
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(test::Read_Bytes(workspace.OPC_UA_Client_File), before);
    Open();
    EXPECT_EQ(window->OPC_UA_Server_List().size(), 1u);
}

TEST_F(TFOPC_UA_Client_Access_Test, DeletingAServerShowsTheNextOnesRowsSoNothingLandsInIt)
{
    Write_File(Server_Xml("opc.tcp://a", {{"A", "Int32", "0"}}) + Server_Xml("opc.tcp://b"));
    Open();
    boxes.Answer_With({ui::Answer::Cancel, ui::Answer::No, ui::Answer::Yes});
    for (int press = 0; press < 3; ++press) Press("Btn_Delete_Server");
    ASSERT_EQ(window->OPC_UA_Server_List().size(), 1u);
    EXPECT_EQ(window->OPC_UA_Server_List()[0].ServerAddress, "opc.tcp://b");
    ui::Variable_Table* read = Table("ACG_OPC_UA_Var_R");
    EXPECT_EQ(Cell(read, 1, 2), "") << "the deleted server's rows are gone from the table";
    read->setFocus();
    Press("Btn_OK");
    EXPECT_TRUE(window->OPC_UA_Server_List()[0].Var_List_R.empty());
}

TEST_F(TFOPC_UA_Client_Access_Test, ACopiedReadRowGoesIntoTheReadTableOnly)
{
    Write_File(Server_Xml("opc.tcp://a", {{"Speed", "Int16", "0"}}));
    Open();
    auto* tabs = Find<QTabWidget>("PC_OPC_UA_Vars");
    auto* read = Table("ACG_OPC_UA_Var_R");
    auto* write = Table("ACG_OPC_UA_Var_W");
    const auto select = [](ui::Variable_Table* table, int row) {
        table->setFocus();
        table->setCurrentIndex(table->model()->index(row - 1, 2));
    };
    select(read, 1);
    Press("Btn_CopyRow");

    tabs->setCurrentIndex(1);
    select(write, 1);
    Press("Btn_PasteRow");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QString::fromStdString(strings[1102]));
    EXPECT_EQ(Cell(write, 1, 2), "");

    tabs->setCurrentIndex(0);
    select(read, 2);
    Press("Btn_PasteRow");
    EXPECT_EQ(boxes.shown.size(), 1u) << "a free row takes the copy without a question";
    EXPECT_EQ(Cell(read, 2, 2), "Speed");
    EXPECT_EQ(Cell(read, 2, 5), Cell(read, 1, 5)) << "the whole row, its type included";
}

TEST_F(TFOPC_UA_Client_Access_Test, RowButtonsWithoutAServerDoNothing)
{
    Open();
    ui::Variable_Table* read = Table("ACG_OPC_UA_Var_R");
    Type_Into(read, 1, 2, "Orphan");
    for (const char* button : {"Btn_DelRow", "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow", "Btn_AutoPosition"}) {
        Press(button);
    }
    EXPECT_EQ(Cell(read, 1, 2), "Orphan") << "no row moved";
    EXPECT_TRUE(clipboard.texts.empty());
    Press("Btn_Modify_Server");
    Press("Btn_Delete_Server");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(window->OPC_UA_Server_List().empty());
}

TEST_F(TFOPC_UA_Client_Access_Test, AFileReadInPartIsReplacedOnlyWhenTheUserSaysSo)
{
    // The second server lacks its password, so only the first is read.
    std::string broken = Server_Xml("opc.tcp://b");
    broken.erase(broken.find("Password=\"\" "), 12);
    Write_File(Server_Xml("opc.tcp://a") + broken);
    const std::string before = test::Read_Bytes(workspace.OPC_UA_Client_File);
    Open();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, test::Scripted_Boxes::Shown::Error);
    EXPECT_TRUE(boxes.shown[0].text.contains("the 1 servers read before the error")) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(boxes.shown[0].text.contains("Password")) << "the reason is named";
    EXPECT_TRUE(Find<QLabel>("L_Client_Unreadable")->isVisible());
    EXPECT_EQ(window->OPC_UA_Server_List().size(), 1u);

    boxes.Answer_With({ui::Answer::No});
    Press("Btn_OK");
    EXPECT_EQ(boxes.shown.back().text, "OPC_UA_Client.xml could not be read completely. Replace it with the 1 servers shown?");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(test::Read_Bytes(workspace.OPC_UA_Client_File), before);

    boxes.Answer_With({ui::Answer::Yes});
    Press("Btn_OK");
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(Load_OPC_UA_Client(workspace.OPC_UA_Client_File).servers.size(), 1u);

    Open();
    EXPECT_FALSE(Find<QLabel>("L_Client_Unreadable")->isVisible()) << "a whole file again";
}

}  // namespace
}  // namespace lantrov::opcua
