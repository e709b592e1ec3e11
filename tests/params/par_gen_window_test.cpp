#include "params/par_gen_window.h"

#include "params/par_gen_file.h"
#include "support/find_control.h"
#include "support/scripted_boxes.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace lantrov::params {
namespace {

// A project folder, the workspace and string table around it, and the window.
class TFParGen_Test : public ::testing::Test {
protected:
    TFParGen_Test()
    {
        workspace.ParGen_File = dir / "ParGen.xml";
        strings.Load_English_Table();
        window = std::make_unique<TFParGen>(workspace, strings);
    }

    void Write_File(const std::string& keys) { test::Write_Bytes(workspace.ParGen_File, "<Par_Gen>" + keys + "</Par_Gen>"); }

    // Shows the window as an opening does and makes it the active window, so keys and focus work.
    void Open()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    // Runs the pending layouts; a nested layout posts its request only once the inner one has run.
    static void Lay_Out()
    {
        for (int depth = 0; depth < 4; ++depth) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    void Reopen()
    {
        window->hide();
        Open();
    }

    template <class Control = QLineEdit>
    Control* Find(const char* name) const
    {
        return test::Find<Control>(window.get(), name);
    }

    void Press_OK() { QTest::mouseClick(Find<ui::Picture_Button>("Btn_OK"), Qt::LeftButton); }

    // Types `keys` one by one into whichever field has the focus.
    static void Type_Into_Focus(const QString& keys)
    {
        for (const QChar key : keys) QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    }

    test::Temp_Dir dir;
    app::TWorkspace workspace;
    lang::String_Table strings;
    test::Scripted_Boxes boxes;
    std::unique_ptr<TFParGen> window;
};

const char* const Address_Controls[] = {
    "E_OPC_UA_Client_IP1",  "E_OPC_UA_Client_IP2",  "E_OPC_UA_Client_IP3",  "E_OPC_UA_Client_IP4",
    "E_OPC_UA_Client_SM1",  "E_OPC_UA_Client_SM2",  "E_OPC_UA_Client_SM3",  "E_OPC_UA_Client_SM4",
    "E_OPC_UA_Client_GAT1", "E_OPC_UA_Client_GAT2", "E_OPC_UA_Client_GAT3", "E_OPC_UA_Client_GAT4",
    "CB_OPC_UA_Client_En_GAT"};

TEST_F(TFParGen_Test, SectionsStackInOrderWithTheirHeadersAndControlsAreNamed)
{
    const std::pair<ui::Collapsible_Section*, const char*> sections[] = {
        {Find<ui::Collapsible_Section>("CP_Ethernet_Connection"), "1. Ethernet Connection"},
        {Find<ui::Collapsible_Section>("CP_OPC_UA_Client"), "2. OPC UA Client"},
        {Find<ui::Collapsible_Section>("CP_Modbus_Slave"), "3. Modbus Slave"},
        {Find<ui::Collapsible_Section>("CP_NTP"), "4. NTP (Network Time Protocol)"}};
    Open();
    Lay_Out();
    int previous_bottom = 0;
    for (const auto& [section, header] : sections) {
        EXPECT_EQ(section->Caption(), header);
        EXPECT_EQ(section->y(), previous_bottom) << header;
        previous_bottom = section->y() + section->height();
    }
    EXPECT_EQ(Find<ui::Collapsible_Section>("CP_NTP")->height(), 94);
    QTest::mouseClick(Find<ui::Collapsible_Section>("CP_Modbus_Slave")->Header(), Qt::LeftButton);
    ASSERT_TRUE(Find<ui::Collapsible_Section>("CP_Modbus_Slave")->Collapsed());
    Lay_Out();
    EXPECT_EQ(Find<ui::Collapsible_Section>("CP_NTP")->y(), Find<ui::Collapsible_Section>("CP_Modbus_Slave")->y() + Find<ui::Collapsible_Section>("CP_Modbus_Slave")->Header_Height());
    EXPECT_EQ(window->windowTitle(), "Set Communication");
    EXPECT_EQ(Find<QLineEdit>("E_OPC_UA_Client_IP1")->accessibleName(), "Insert First byte of IP Address");
    EXPECT_EQ(Find<QLineEdit>("E_EthConn_Sec_DNS_IP4")->accessibleName(), "Insert Fourth byte of Secondary DNS");
    EXPECT_EQ(Find<QLineEdit>("E_NTP_Poll_Time")->accessibleName(), "Poll Time (seconds)");
    EXPECT_EQ(Find<QLineEdit>("E_NTP_Poll_Time")->toolTip(), "Insert the Poll Time");
    EXPECT_EQ(Find<QComboBox>("CB_ModbusSlave_Baudrate")->accessibleName(), "Baudrate");
    EXPECT_EQ(Find<QCheckBox>("CB_OPC_UA_Client_En_GAT")->text(), "Gateway");
    EXPECT_EQ(Find<ui::Picture_Button>("Btn_OK")->accessibleName(), "OK");
}

TEST_F(TFParGen_Test, NoFileShowsTheDefaultsAndSavesThemWhole)
{
    Open();
    EXPECT_EQ(Find("E_OPC_UA_Client_IP4")->text(), "5");
    EXPECT_EQ(Find<QComboBox>("CB_ModbusSlave_Baudrate")->currentText(), "115200");
    EXPECT_FALSE(Find<QCheckBox>("CB_ModbusSlave_ReadInput")->isChecked());
    EXPECT_FALSE(Find<QLabel>("L_ParGen_Unreadable")->isVisible());
    Press_OK();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(Load_Par_Gen(workspace.ParGen_File), TPar_Gen{});
}

TEST_F(TFParGen_Test, AFileWithoutTheReadInputKeyShowsItTicked)
{
    Write_File("<NTP_Poll_Time>60</NTP_Poll_Time>");
    Open();
    EXPECT_TRUE(Find<QCheckBox>("CB_ModbusSlave_ReadInput")->isChecked());
    EXPECT_EQ(Find("E_NTP_Poll_Time")->text(), "60");
}

TEST_F(TFParGen_Test, DHCPOnTheCableDisablesTheAddressAndClearingItEnablesAllThirteen)
{
    Write_File("<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable><Eth_Conn_DHCP_WiFi>1</Eth_Conn_DHCP_WiFi>");
    Open();
    for (const char* name : Address_Controls) EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
    auto* dns = Find<QCheckBox>("CB_EthConn_Enable_DNS");
    auto* wifi = Find<QCheckBox>("CB_EthConn_En_DHCP_WiFi");

    Find<QCheckBox>("CB_EthConn_En_DHCP_Cable")->click();
    ASSERT_FALSE(Find<QCheckBox>("CB_OPC_UA_Client_En_GAT")->isChecked());
    for (const char* name : Address_Controls) EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
    for (int clicks = 0; clicks < 2; ++clicks) {
        dns->click();
        EXPECT_TRUE(Find("E_EthConn_Pri_DNS_IP1")->isEnabled());
        EXPECT_TRUE(Find("E_EthConn_Sec_DNS_IP4")->isEnabled());
        EXPECT_FALSE(wifi->isEnabled());
    }
    EXPECT_TRUE(wifi->isChecked());

    Press_OK();
    const TPar_Gen saved = Load_Par_Gen(workspace.ParGen_File);
    EXPECT_TRUE(saved.Eth_Conn_DHCP_WiFi) << "the disabled Wi-Fi box keeps its value";
    EXPECT_FALSE(saved.Eth_Conn_DHCP_Cable);
}

TEST_F(TFParGen_Test, DotsMoveAlongTheAddressChain)
{
    Open();
    Find("E_OPC_UA_Client_IP1")->setFocus(Qt::TabFocusReason);
    Type_Into_Focus("192.168.0.20");
    EXPECT_EQ(Find("E_OPC_UA_Client_IP1")->text(), "192");
    EXPECT_EQ(Find("E_OPC_UA_Client_IP2")->text(), "168");
    EXPECT_EQ(Find("E_OPC_UA_Client_IP3")->text(), "0");
    EXPECT_EQ(Find("E_OPC_UA_Client_IP4")->text(), "20");
    Type_Into_Focus(".");
    EXPECT_EQ(QApplication::focusWidget(), Find("E_OPC_UA_Client_SM1"));
    EXPECT_EQ(Find("E_OPC_UA_Client_SM1")->selectedText(), "255") << "typing replaces the octet";

    struct Chain_Step {
        const char* from;
        const char* to;  // the focus after a dot
    };
    const Chain_Step steps[] = {
        {"E_OPC_UA_Client_SM4", "E_OPC_UA_Client_GAT1"},
        {"E_OPC_UA_Client_GAT4", "E_OPC_UA_Client_GAT4"},  // end of the chain: the dot is dropped
        {"E_EthConn_Pri_DNS_IP4", "E_EthConn_Sec_DNS_IP1"},
        {"E_EthConn_Sec_DNS_IP4", "E_EthConn_Sec_DNS_IP4"},
    };
    for (const Chain_Step& step : steps) {
        QLineEdit* from = Find(step.from);
        from->setFocus();
        const QString before = from->text();
        Type_Into_Focus(".");
        EXPECT_EQ(QApplication::focusWidget(), Find(step.to)) << step.from;
        EXPECT_EQ(from->text(), before) << step.from;
    }
}

TEST_F(TFParGen_Test, OtherFieldsTakeDotsAndTabSelectsTheWholeText)
{
    Open();
    for (const char* name : {"E_EthConn_Device_Name", "E_ModbusSlave_IDDevice", "E_NTP_Server_URL", "E_NTP_Poll_Time"}) {
        QLineEdit* field = Find(name);
        field->clear();
        field->setFocus();
        Type_Into_Focus("a.b.2");
        EXPECT_EQ(field->text(), "a.b.2") << name;
    }
    Find("E_NTP_Server_URL")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Find("E_NTP_Poll_Time"));
    EXPECT_EQ(Find("E_NTP_Poll_Time")->selectedText(), "a.b.2");
}

TEST_F(TFParGen_Test, TheDeviceNameTakesThirtyOneTypedCharactersButKeepsALongerLoadedName)
{
    Open();
    QLineEdit* name = Find("E_EthConn_Device_Name");
    name->setFocus();
    Type_Into_Focus(QString(32, 'n'));
    EXPECT_EQ(name->text(), QString(31, 'n'));

    const std::string loaded(40, 'L');
    Write_File("<Eth_Conn_Device_Name>" + loaded + "</Eth_Conn_Device_Name>");
    Reopen();
    EXPECT_EQ(name->text().toStdString(), loaded);
    name->setFocus();
    name->end(false);
    Type_Into_Focus("x");
    EXPECT_EQ(name->text().toStdString(), loaded) << "typing cannot make it longer";
    Press_OK();
    EXPECT_EQ(Load_Par_Gen(workspace.ParGen_File).Eth_Conn_Device_Name, loaded);
}

TEST_F(TFParGen_Test, TheWidthSnapsBackTheHeightFollows)
{
    Open();
    EXPECT_EQ(window->size(), QSize(460, 700));
    window->resize(640, 520);
    EXPECT_EQ(window->size(), QSize(460, 520));
}

TEST_F(TFParGen_Test, CancelWritesNothingAndReopeningShowsTheFileAgain)
{
    Write_File("<OPC_UA_Client_IP4>7</OPC_UA_Client_IP4>");
    const std::string before = test::Read_Bytes(workspace.ParGen_File);
    Open();
    Find("E_OPC_UA_Client_IP4")->setText("99");
    QTest::mouseClick(Find<ui::Picture_Button>("Btn_Cancel"), Qt::LeftButton);
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(test::Read_Bytes(workspace.ParGen_File), before);
    Reopen();
    EXPECT_EQ(Find("E_OPC_UA_Client_IP4")->text(), "7");
}

TEST_F(TFParGen_Test, AFailingValueStaysInTheWindowUntilFixed)
{
    Open();
    Find("E_ModbusSlave_IDDevice")->setText("0");
    Find("E_OPC_UA_Client_IP1")->setText("0x1F");
    Press_OK();
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Error Modbus Slave!! ID Device must be between 1 and 247"});
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(std::filesystem::exists(workspace.ParGen_File));
    EXPECT_EQ(Find("E_ModbusSlave_IDDevice")->text(), "0");

    Find("E_ModbusSlave_IDDevice")->setText("247");
    Press_OK();
    EXPECT_FALSE(window->isVisible());
    const TPar_Gen saved = Load_Par_Gen(workspace.ParGen_File);
    EXPECT_EQ(saved.MODBUS_SLAVE_IDDEVICE, "247");
    EXPECT_EQ(saved.OPC_UA_Client_IP1, "0x1F") << "kept as typed";
}

TEST_F(TFParGen_Test, AFailedSaveNamesTheFileAndKeepsTheWindow)
{
    workspace.ParGen_File = dir / "gone/ParGen.xml";
    Open();
    Find("E_NTP_Poll_Time")->setText("30");
    Press_OK();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains("gone/ParGen.xml")) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Find("E_NTP_Poll_Time")->text(), "30");
}

TEST_F(TFParGen_Test, AnIndexOutsideItsListSurvivesUntilAnItemIsPicked)
{
    Write_File("<MODBUS_SLAVE_BAUDRATE>12</MODBUS_SLAVE_BAUDRATE><MODBUS_SLAVE_PARITY>-1</MODBUS_SLAVE_PARITY>");
    Open();
    auto* baudrate = Find<QComboBox>("CB_ModbusSlave_Baudrate");
    EXPECT_EQ(baudrate->currentIndex(), -1);
    EXPECT_EQ(Find<QComboBox>("CB_ModbusSlave_Parity")->currentIndex(), -1);
    Press_OK();
    TPar_Gen saved = Load_Par_Gen(workspace.ParGen_File);
    EXPECT_EQ(saved.MODBUS_SLAVE_BAUDRATE, 12);
    EXPECT_EQ(saved.MODBUS_SLAVE_PARITY, -1);

    Reopen();
    baudrate->setCurrentIndex(3);
    Press_OK();
    saved = Load_Par_Gen(workspace.ParGen_File);
    EXPECT_EQ(saved.MODBUS_SLAVE_BAUDRATE, 3);
    EXPECT_EQ(saved.MODBUS_SLAVE_PARITY, -1);
}

TEST_F(TFParGen_Test, AnUnreadableFileIsReplacedOnlyWhenTheUserSaysYes)
{
    const std::string broken = "<Par_Gen>\n<NTP_Poll_Time>5</Par_Gen>";
    test::Write_Bytes(workspace.ParGen_File, broken);
    Open();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, test::Scripted_Boxes::Shown::Error);
    EXPECT_TRUE(boxes.shown[0].text.contains("line 2, column")) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(Find<QLabel>("L_ParGen_Unreadable")->isVisible());
    EXPECT_EQ(Find("E_NTP_Poll_Time")->text(), "1000");

    boxes.Answer_With({ui::Answer::No, ui::Answer::Yes});
    Press_OK();
    EXPECT_EQ(boxes.shown.back().kind, test::Scripted_Boxes::Shown::Confirm);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(test::Read_Bytes(workspace.ParGen_File), broken);
    Press_OK();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Load_Par_Gen(workspace.ParGen_File), TPar_Gen{});

    Reopen();
    EXPECT_FALSE(Find<QLabel>("L_ParGen_Unreadable")->isVisible());
    boxes.shown.clear();
    Press_OK();
    EXPECT_TRUE(boxes.shown.empty()) << "a readable file is saved without asking";
}

TEST_F(TFParGen_Test, TheWheelOverTheStackScrollsItNeverAList)
{
    Open();
    window->resize(460, 400);
    auto* baudrate = Find<QComboBox>("CB_ModbusSlave_Baudrate");
    QScrollBar* bar = Find<QScrollArea>("CPG")->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 6 * bar->singleStep());
    const int lines_before = QApplication::wheelScrollLines();
    const auto wheel = [&](int lines, int delta) {
        QApplication::setWheelScrollLines(lines);
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(baudrate, &event);
    };
    wheel(3, -120);
    EXPECT_EQ(bar->value(), 3 * bar->singleStep());
    wheel(1, 120);
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());
    EXPECT_EQ(baudrate->currentText(), "115200");
    QApplication::setWheelScrollLines(lines_before);
}

TEST_F(TFParGen_Test, SetLangFollowsTheTableButKeepsTheHeaders)
{
    strings.Set(407, "Adresse IP");
    strings.Set(408, "Premier octet");
    strings.Set(3303, "Connexion Ethernet");
    strings.Set(402, "Valider");
    window->Set_Lang();
    EXPECT_EQ(Find<QLabel>("L_OPC_UA_Client_IP")->text(), "Adresse IP");
    EXPECT_EQ(Find("E_OPC_UA_Client_IP1")->accessibleName(), "Premier octet");
    EXPECT_EQ(Find("E_OPC_UA_Client_IP1")->toolTip(), "Premier octet");
    EXPECT_EQ(Find<ui::Picture_Button>("Btn_OK")->accessibleName(), "Valider");
    EXPECT_EQ(Find<ui::Collapsible_Section>("CP_Ethernet_Connection")->Caption(), "1. Ethernet Connection");
}

}  // namespace
}  // namespace lantrov::params
