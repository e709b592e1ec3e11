// The server browsing dialog and the editor's Scan button against the
// node-opcua test server, through the built browsing library.
#include "opcua/scan_server_window.h"

#include "opcua/client_access_window.h"
#include "opcua/server_dialog.h"
#include "opcua/var_types.h"
#include "opcua_peer.h"
#include "support/find_control.h"
#include "support/loopback.h"
#include "support/scripted_boxes.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lantrov::opcua {
namespace {

using ui::Answer;

constexpr int Big_Folder_Size = 1100;  // more variables than a list holds

// Outlives every browse a test abandons.
const TSearch_Library& Library()
{
    static const TSearch_Library library(LANTROV_SEARCH_LIBRARY);
    return library;
}

// A server element with read and write variables named by their display names.
std::string Server_Xml(const std::string& address, const std::vector<std::string>& reads = {},
                       const std::vector<std::string>& writes = {})
{
    const auto variables = [](const std::vector<std::string>& names) {
        std::string xml;
        for (const std::string& name : names) {
            xml += "<Variable Enable=\"1\" DisplayName=\"" + name +
                   "\" NodeType=\"Numeric\" NodeID=\"1\" VarType=\"Int32\" NameSpaceIndex=\"2\" VarArray=\"Variable\""
                   " Time=\"100\" Position=\"0\" StartBit=\"0\" Mnemonic=\"\"/>";
        }
        return xml;
    };
    return "<OPC_UA_Server Enable=\"0\" ServerAddress=\"" + address +
           "\" Authorization=\"Anonymous\" UserName=\"\" Password=\"\" Certificate=\"\" PrivateKey=\"\""
           " SecurityType=\"None\" SecurityPolicy=\"None\" Mnemonic=\"\"><OPC_UA_Variables><OPC_UA_Read_Var>" +
           variables(reads) + "</OPC_UA_Read_Var><OPC_UA_Write_Var>" + variables(writes) +
           "</OPC_UA_Write_Var></OPC_UA_Variables></OPC_UA_Server>";
}

std::vector<std::string> Names(const std::vector<TOPC_UA_Variable>& list)
{
    std::vector<std::string> names;
    for (const TOPC_UA_Variable& v : list) names.push_back(v.DispalyName);
    return names;
}

// The editor with a project file of its own, browsing the suite's test server.
class Scan_Server_Test : public test::TPeer_Suite<Big_Folder_Size> {
protected:
    void Make_Editor(const TSearch_Library& library, const std::string& servers)
    {
        workspace.OPC_UA_Client_File = dir / "OPC_UA_Client.xml";
        test::Write_Bytes(workspace.OPC_UA_Client_File,
                          "<OPC_UA_Client><OPC_UA_Server_List>" + servers + "</OPC_UA_Server_List></OPC_UA_Client>");
        strings.Load_English_Table();
        server_dialog = std::make_unique<TFOPC_UA_Add_Server>(strings);
        window = std::make_unique<TFOPC_UA_Client_Access>(workspace, strings, clipboard, library,
                                                          [this]() -> TFOPC_UA_Add_Server& { return *server_dialog; });
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    TFOPC_UA_Scan_Server& Dialog() { return window->FOPC_UA_Scan_Server(); }
    QTableView* Table() { return test::Find<QTableView>(&Dialog(), "ACG_OPC_UA_Scan_Var"); }
    void Click(QWidget* owner, const char* button) { QTest::mouseClick(test::Find(owner, button), Qt::LeftButton); }

    void Select_Server(int row)
    {
        auto* servers = test::Find<QTableWidget>(window.get(), "ACG_OPC_UA_Server");
        servers->setCurrentCell(row - 1, 1);
    }

    // Presses Scan; `user` acts in the dialog once `ready` holds, checked
    // every few milliseconds. A dialog that never gets there fails the test
    // after three minutes, a hang detector only.
    void Scan(std::function<bool(TFOPC_UA_Scan_Server&)> ready, std::function<void(TFOPC_UA_Scan_Server&)> user)
    {
        auto* poll = new QTimer(window.get());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, deadline, ready, user] {
            TFOPC_UA_Scan_Server& dialog = Dialog();
            if (!dialog.isVisible()) return;
            seen_waiting = seen_waiting || test::Find(&dialog, "LWaiting")->isVisible();
            if (ready(dialog)) {
                poll->deleteLater();
                poll->stop();
                user(dialog);
            } else if (std::chrono::steady_clock::now() > deadline) {
                poll->stop();
                ADD_FAILURE() << "the dialog never got ready";
                dialog.reject();
            }
        });
        poll->start(5);
        seen_waiting = false;
        QTest::mouseClick(test::Find(window.get(), "Btn_Scan_Server"), Qt::LeftButton);
    }

    static bool Browsed(TFOPC_UA_Scan_Server& dialog) { return !dialog.Browsing(); }

    // The table's row showing the variable named `name`, -1 when none does.
    int Row_Of(const std::string& name)
    {
        QAbstractItemModel* model = Table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 3).data().toString().toStdString() == name) return row;
        }
        return -1;
    }

    // "Y"/"N" of the Read and Write boxes of `name`'s row.
    std::string Ticks(const std::string& name)
    {
        const QModelIndex read = Table()->model()->index(Row_Of(name), 1);
        const auto tick = [](const QModelIndex& index) {
            return index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked ? "Y" : "N";
        };
        return std::string(tick(read)) + tick(read.siblingAtColumn(2));
    }

    void Filter(const char* text)
    {
        auto* filter = test::Find<QLineEdit>(&Dialog(), "Edit_Filter");
        filter->clear();
        QTest::keyClicks(filter, text);
    }

    const std::vector<TOPC_UA_Server>& Servers() const { return window->OPC_UA_Server_List(); }

    test::Temp_Dir dir;
    app::TWorkspace workspace;
    lang::String_Table strings;
    TRow_Clipboard clipboard;
    test::Scripted_Boxes boxes;
    std::unique_ptr<TFOPC_UA_Add_Server> server_dialog;
    std::unique_ptr<TFOPC_UA_Client_Access> window;
    bool seen_waiting = false;
};

TEST_F(Scan_Server_Test, TicksMadeUnderFiltersAreImportedIntoReadAndWrite)
{
    Make_Editor(Library(), Server_Xml(Url(), {"Existing"}));
    std::size_t listed = 0;
    Scan(Browsed, [&](TFOPC_UA_Scan_Server& dialog) {
        EXPECT_TRUE(seen_waiting);
        EXPECT_FALSE(test::Find(&dialog, "LWaiting")->isVisible());
        listed = static_cast<std::size_t>(Table()->model()->rowCount());
        // Boxes start from the server's access levels.
        EXPECT_EQ(Ticks("ReadOnly"), "YN");
        EXPECT_EQ(Ticks("WriteOnly"), "NY");
        EXPECT_EQ(Ticks("ReadWrite"), "YY");
        EXPECT_EQ(Table()->model()->index(Row_Of("ReadWrite"), 8).data().toString(), "Read/Write");

        Click(&dialog, "Btn_ClearAllRead");
        Click(&dialog, "Btn_ClearAllWrite");
        Filter("plant.motor");
        EXPECT_EQ(Table()->model()->rowCount(), 4);
        Click(&dialog, "Btn_SelectAllWrite");
        Filter("Opaque");
        EXPECT_EQ(Table()->model()->rowCount(), 2);
        Click(&dialog, "Btn_SelectAllRead");
        // An identifier with a zero byte is listed, greyed, and never ticked.
        const QModelIndex zero = Table()->model()->index(Row_Of("OpaqueId"), 1);
        EXPECT_EQ(Ticks("OpaqueId"), "NN");
        EXPECT_FALSE(zero.flags() & Qt::ItemIsEnabled);
        EXPECT_EQ(zero.siblingAtColumn(5).data(Qt::ToolTipRole).toString(), "This variable cannot be imported: its node identifier holds a zero byte, which a project file cannot keep.");
        EXPECT_EQ(Ticks("OpaqueChild"), "YN");
        Filter("Plant.ReadOnly");
        Table()->setCurrentIndex(Table()->model()->index(Row_Of("ReadOnly"), 1));
        QTest::keyClick(Table(), Qt::Key_Space);
        Filter("");
        EXPECT_EQ(static_cast<std::size_t>(Table()->model()->rowCount()), listed);
        EXPECT_EQ(Ticks("ReadOnly"), "YN");
        EXPECT_EQ(Ticks("Limit"), "NY");
        EXPECT_EQ(Ticks("ReadWrite"), "NN");
        boxes.Answer_With({Answer::Yes});
        Click(&dialog, "Btn_OK");
    });
    EXPECT_GT(listed, static_cast<std::size_t>(Big_Folder_Size));
    ASSERT_FALSE(Dialog().isVisible());

    const TOPC_UA_Server& server = Servers()[0];
    ASSERT_EQ(server.Var_List_R.size(), 3u);
    EXPECT_EQ(server.Var_List_R[0].DispalyName, "Existing");
    const auto find = [](const std::vector<TOPC_UA_Variable>& list, const std::string& name) {
        for (const TOPC_UA_Variable& v : list) {
            if (v.DispalyName == name) return v;
        }
        ADD_FAILURE() << name << " is not in the list";
        return TOPC_UA_Variable{};
    };
    const TOPC_UA_Variable read_only = find(server.Var_List_R, "ReadOnly");
    EXPECT_TRUE(read_only.Enable);
    EXPECT_EQ(read_only.nameSpaceIndex, 1);
    EXPECT_EQ(read_only.identifierType, 3);
    EXPECT_EQ(read_only.stringname, "Plant.ReadOnly");
    EXPECT_EQ(Var_Type_Name(read_only.dataType), "Int32");
    const TOPC_UA_Variable opaque = find(server.Var_List_R, "OpaqueChild");
    EXPECT_EQ(opaque.identifierType, 5);
    EXPECT_EQ(opaque.byteString, "opaque-child");
    EXPECT_EQ(Var_Type_Name(opaque.dataType), "Double");

    std::vector<std::string> writes = Names(server.Var_List_W);
    std::sort(writes.begin(), writes.end());
    EXPECT_EQ(writes, (std::vector<std::string>{"Limit", "Motor", "Setpoint", "Unit"}));
    EXPECT_EQ(find(server.Var_List_W, "Limit").stringname, "Plant.Motor.Setpoint.Limit");
    // The editor's tables show the lists.
    auto* read_table = test::Find<ui::Variable_Table>(window.get(), "ACG_OPC_UA_Var_R");
    EXPECT_EQ(read_table->Model().Grid().Cell(3, 2), server.Var_List_R[2].DispalyName);

    // The write list was empty, so only the read list was asked about; the
    // variable that cannot be ticked is reported.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Do you want to append the new variables in Read?");
    EXPECT_EQ(boxes.shown[1].kind, test::Scripted_Boxes::Shown::Information);
    EXPECT_TRUE(boxes.shown[1].text.startsWith("1 variables were left out")) << boxes.shown[1].text.toStdString();
}

TEST_F(Scan_Server_Test, WhatFitsIsImportedThenAnEmptyAddressOffersThePreviousRowsToEachAnswer)
{
    Make_Editor(Library(), Server_Xml(Url()) + Server_Xml("", {"A"}, {"B"}));
    std::size_t ticked_read = 0;
    Scan(Browsed, [&](TFOPC_UA_Scan_Server& dialog) {
        ticked_read = Ticked(dialog.List_Var, Scan_Column::Read).size();
        Click(&dialog, "Btn_OK");
    });
    ASSERT_GT(ticked_read, 1024u);
    EXPECT_EQ(Servers()[0].Var_List_R.size(), 1024u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(
        QString("Read: 1024 variables imported, %1 left out").arg(ticked_read - 1024)))
        << boxes.shown[0].text.toStdString();
    const std::size_t listed = Dialog().List_Var.size();

    // The second server has no address: each showing offers the rows of the
    // browse above, with one variable ticked in each column.
    const struct {
        const char* name;
        bool ok;
        std::vector<Answer> answers;
        std::vector<std::string> read, write;
    } cases[] = {
        {"Cancel in the dialog", false, {}, {"A"}, {"B"}},
        {"append both", true, {Answer::Yes, Answer::Yes}, {"A", "ReadOnly"}, {"B", "WriteOnly"}},
        {"replace read, keep write", true, {Answer::No, Answer::Cancel}, {"ReadOnly"}, {"B"}},
        {"keep read, replace write", true, {Answer::Cancel, Answer::No}, {"A"}, {"WriteOnly"}},
    };
    for (const auto& c : cases) {
        window->hide();
        window->show();  // reads the file again
        Select_Server(2);
        boxes.shown.clear();
        for (const Answer answer : c.answers) boxes.Answer_With({answer});
        bool browsed = false;
        Scan([](TFOPC_UA_Scan_Server&) { return true; },
             [&](TFOPC_UA_Scan_Server& dialog) {
                 browsed = seen_waiting;
                 EXPECT_EQ(static_cast<std::size_t>(Table()->model()->rowCount()), listed) << c.name;
                 Click(&dialog, "Btn_ClearAllRead");
                 Click(&dialog, "Btn_ClearAllWrite");
                 Table()->model()->setData(Table()->model()->index(Row_Of("ReadOnly"), 1), Qt::Checked,
                                           Qt::CheckStateRole);
                 Table()->model()->setData(Table()->model()->index(Row_Of("WriteOnly"), 2), Qt::Checked,
                                           Qt::CheckStateRole);
                 Click(&dialog, c.ok ? "Btn_OK" : "Btn_Cancel");
             });
        EXPECT_FALSE(browsed) << c.name;
        EXPECT_EQ(Names(Servers()[1].Var_List_R), c.read) << c.name;
        EXPECT_EQ(Names(Servers()[1].Var_List_W), c.write) << c.name;
        EXPECT_EQ(boxes.shown.size(), c.answers.size() + (c.ok ? 1 : 0)) << c.name;  // the zero-byte report
    }
}

TEST_F(Scan_Server_Test, CancelAbandonsABrowseAtOnceAndTheNextScanWorks)
{
    // The first server takes connections and never answers, so its browse
    // is still running when Cancel comes.
    int silent_port = 0;
    const int silent = test::Listen_On_Loopback(silent_port);
    Make_Editor(Library(), Server_Xml("opc.tcp://127.0.0.1:" + std::to_string(silent_port), {"A"}) + Server_Xml(Url()));
    const auto browse_started = [](TFOPC_UA_Scan_Server& dialog) {
        return !test::Find<QTimer>(&dialog, "Timer_Scan")->isActive();
    };
    bool closed_at_once = false;
    Scan(browse_started, [&](TFOPC_UA_Scan_Server& dialog) {
        EXPECT_TRUE(dialog.Browsing());
        EXPECT_TRUE(test::Find<QLabel>(&dialog, "L_Progress")->text().startsWith("0 variables found, "));
        Click(&dialog, "Btn_Cancel");
        closed_at_once = !dialog.isVisible();
    });
    EXPECT_TRUE(closed_at_once);
    EXPECT_EQ(Names(Servers()[0].Var_List_R), std::vector<std::string>{"A"});
    EXPECT_TRUE(Servers()[0].Var_List_W.empty());

    Select_Server(2);
    int rows = 0;
    Scan(Browsed, [&](TFOPC_UA_Scan_Server& dialog) {
        rows = Table()->model()->rowCount();
        Click(&dialog, "Btn_Cancel");
    });
    ::close(silent);
    EXPECT_GT(rows, Big_Folder_Size);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Scan_Server_Test, ADeadServerGivesAnEmptyTableAndNoMessage)
{
    Make_Editor(Library(), Server_Xml("opc.tcp://127.0.0.1:" + std::to_string(test::Free_Port()), {"A"}));
    int rows = -1;
    Scan(Browsed, [&](TFOPC_UA_Scan_Server& dialog) {
        rows = Table()->model()->rowCount();
        Click(&dialog, "Btn_OK");
    });
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Names(Servers()[0].Var_List_R), std::vector<std::string>{"A"});
}

// Without a peer: what Scan says before any dialog, and the dialog's controls.
class Scan_Refusal_Test : public Scan_Server_Test {
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
    void SetUp() override {}
};

TEST_F(Scan_Refusal_Test, WithoutAServerOrALibraryScanOnlySaysWhy)
{
    const TSearch_Library missing(dir / "no/libOPC_UA_Search.so");
    const struct {
        const char* name;
        const TSearch_Library& library;
        std::string servers;
        QString message_start;
    } cases[] = {
        {"no server selected", Library(), "", "Error!! Select one Server OPC UA before use the Scan operation"},
        {"library missing", missing, Server_Xml("opc.tcp://127.0.0.1:4840"),
         "Scan is not available: the browsing library could not be loaded.\n" +
             QString::fromStdString(missing.Problem())},
    };
    for (const auto& c : cases) {
        boxes.shown.clear();
        Make_Editor(c.library, c.servers);
        QTest::mouseClick(test::Find(window.get(), "Btn_Scan_Server"), Qt::LeftButton);
        ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
        EXPECT_EQ(boxes.shown[0].kind, test::Scripted_Boxes::Shown::Error) << c.name;
        EXPECT_EQ(boxes.shown[0].text, c.message_start) << c.name;
        EXPECT_FALSE(Dialog().isVisible()) << c.name;
    }
}

TEST_F(Scan_Refusal_Test, ControlsCarryTheirNamesAndAccessibleNames)
{
    Make_Editor(Library(), "");
    TFOPC_UA_Scan_Server& dialog = Dialog();
    EXPECT_EQ(dialog.windowTitle(), "Scan Server OPC UA");
    EXPECT_EQ(dialog.size(), QSize(1035, 337));
    for (const char* name : {"L_SW_Code", "L_SW_Desc", "LWaiting", "ACG_OPC_UA_Scan_Var", "Btn_OK", "Btn_Cancel",
                             "Btn_SelectAllRead", "Btn_ClearAllRead", "Btn_SelectAllWrite", "Btn_ClearAllWrite",
                             "Edit_Filter"}) {
        QWidget* control = test::Find(&dialog, name);
        auto* label = qobject_cast<QLabel*>(control);
        EXPECT_FALSE(label ? label->text().isEmpty() : control->accessibleName().isEmpty()) << name;
    }
    EXPECT_EQ(test::Find<QLineEdit>(&dialog, "Edit_Filter")->accessibleName(), "Filter");
    EXPECT_EQ(test::Find(&dialog, "Btn_SelectAllWrite")->toolTip(), "Select All Variables of OPC UA Server in Write");
    EXPECT_EQ(test::Find<QTimer>(&dialog, "Timer_Scan")->interval(), 100);
    QAbstractItemModel* model = Table()->model();
    EXPECT_EQ(model->columnCount(), 9);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Write");
    EXPECT_EQ(model->headerData(8, Qt::Horizontal).toString(), "Read/Write");
}

}  // namespace
}  // namespace lantrov::opcua
