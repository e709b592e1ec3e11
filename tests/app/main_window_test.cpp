#include "app/main_window.h"
#include "app/about_box.h"
#include "app/projects.h"
#include "app/new_project_dialog.h"
#include "app/open_project_dialog.h"
#include "app/options_dialog.h"
#include "app/web_links.h"
#include "device/sim_process.h"
#include "image/bank_dump.h"
#include "image/compile_state.h"
#include "lang/load_language.h"
#include "opcua/opcua_client_file.h"
#include "support/find_control.h"
#include "support/scripted_boxes.h"
#include "support/scripted_echo.h"
#include "support/temp_dir.h"
#include "ui/desktop.h"
#include "update/boot_window.h"
#include "update/icmp_echo.h"
#include "update/update_job.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProperty>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lantrov::app {
namespace {

namespace fs = std::filesystem;
using test::Find;

// A main window started on a workspace in a fresh folder, in the program's order.
class Main_Window_Test : public ::testing::Test {
protected:
    std::unique_ptr<TFZaroviriFirmWare> Start(bool newer_version = false)
    {
        newer_version_ = newer_version;
        return Start_Main_Window(application);
    }

    // Runs `action` once the next modal dialog is open, then lets it close.
    static void When_Modal(std::function<void(QWidget*)> action)
    {
        QTimer::singleShot(0, [action] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            action(dialog);
        });
    }

    // Runs Step 4 and gives whether the update window opened; `in_window`
    // acts in it, then Cancel closes it.
    static bool Step_4(TFZaroviriFirmWare& window, std::function<void(update::TFBoot&)> in_window = {})
    {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (QApplication::activeModalWidget() != &window.FBoot()) return;
            opened = true;
            if (in_window) in_window(window.FBoot());
            QTest::mouseClick(Find(&window.FBoot(), "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(Find(&window, "Btn_CreateBin"), Qt::LeftButton);
        QCoreApplication::processEvents();
        return opened;
    }

    test::Temp_Dir dir;
    bool newer_version_ = false;
    TApplication application{dir.Path(), [this] { return newer_version_; }};
    TWorkspace& workspace = application.Workspace;
    test::Scripted_Boxes boxes;
};

// A client access file with one server and empty variable lists.
const char* const One_Server =
    "<OPC_UA_Client><OPC_UA_Server_List><OPC_UA_Server Enable=\"1\" ServerAddress=\"opc.tcp://a\""
    " Authorization=\"Anonymous\" UserName=\"\" Password=\"\" Certificate=\"\" PrivateKey=\"\""
    " SecurityType=\"None\" SecurityPolicy=\"None\" Mnemonic=\"\"><OPC_UA_Variables><OPC_UA_Read_Var/>"
    "<OPC_UA_Write_Var/></OPC_UA_Variables></OPC_UA_Server></OPC_UA_Server_List></OPC_UA_Client>";

// The name a screen reader or an AT-SPI script finds the control by.
QString Accessible_Name(QWidget* control)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

TEST_F(Main_Window_Test, ControlsGoByTheirNamesAndSayWhatTheyAre)
{
    fs::create_directories(dir / "LANGUAGE");
    test::Write_Bytes(dir / "LANGUAGE/Deutsch.lng", "STR12 = Informationen\nSTR102 = Name der Konfiguration\nSTR1020 = Aktualisieren\n");
    QImage flag(24, 16, QImage::Format_RGB32);
    flag.fill(Qt::red);
    ASSERT_TRUE(flag.save(QString::fromStdString(dir / "LANGUAGE/DefaultFlag.bmp"), "BMP"));
    auto window = Start();

    const struct {
        QWidget* window;
        std::vector<const char*> controls;  // each shown at least on one page of the window
    } windows[] = {
        {window.get(),
         {"L_SW_Code", "L_SW_Desc", "L_Begin", "L_Name_Conf", "L_Name_Conf_L2", "Btn_Info", "Btn_Opz", "Btn_Close",
          "L_Step_1", "L_Step_4", "Btn_New", "Btn_Open", "Btn_Prm_Gen", "Btn_OPC_UA_Client_Access", "Btn_CreateBin",
          "L_Tarvello"}},
        {&window->FNew_Project(), {"L_SW_Code", "L_SW_Desc", "Label1", "E_New_Proj", "Btn_OK", "Btn_Cancel"}},
        {&window->FOpenConf(), {"L_SW_Code", "L_SW_Desc", "Label1", "ListBox1", "Btn_OK", "Btn_Cancel"}},
        {&window->FSoftOptions(),
         {"L_SW_Code", "L_SW_Desc", "L_Sel_Lang", "L_Page_Lang", "I_L1", "L_L1", "CB_En_Con", "CB_Update",
          "Btn_Check_Update", "CB_Soft_Set_Jump_Table", "CB_DoubleClick_Auto_Size", "Btn_OK", "Btn_Cancel"}},
        {&window->FAbout(),
         {"Image2", "Label1", "Label2", "Label6", "Label9", "Label3", "Label10", "Label8", "Label12", "Label4",
          "LbButton1"}},
    };
    for (const auto& [shown, controls] : windows) {
        shown->show();
        std::set<std::string> unseen(controls.begin(), controls.end());
        auto* pages = shown->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
            if (pages) pages->setCurrentIndex(page);
            for (const char* name : controls) {
                QWidget* control = Find(shown, name);
                if (!control->isVisible()) continue;
                unseen.erase(name);
                EXPECT_FALSE(Accessible_Name(control).isEmpty()) << shown->objectName().toStdString() << " " << name;
            }
        }
        EXPECT_TRUE(unseen.empty()) << shown->objectName().toStdString() << ": never shown " << *unseen.begin();
        shown->hide();
    }
    EXPECT_EQ(Accessible_Name(Find(&window->FSoftOptions(), "I_L1")), QString("Deutsch"))
        << "a flag goes by its language";

    // A language change renames what it recaptions, also where the name is a hint or a label.
    workspace.Language_Name = "Deutsch";
    lang::Load_Language(application.String_Table, workspace.Language_Dir, workspace.Language_Name);
    window->Change_Language();
    EXPECT_EQ(Accessible_Name(Find(window.get(), "Btn_Info")), QString("Informationen"));
    EXPECT_EQ(Accessible_Name(Find(&window->FNew_Project(), "E_New_Proj")), QString("Name der Konfiguration"));
    EXPECT_EQ(Accessible_Name(Find(&window->FBoot(), "Btn_Update")), QString("Aktualisieren"));
}

TEST_F(Main_Window_Test, StepsTwoToFourNeedAProject)
{
    auto window = Start();
    EXPECT_EQ(Find<QLabel>(window.get(), "L_Name_Conf")->text(), "None Configuration Opened ");
    EXPECT_EQ(Find<QLabel>(window.get(), "L_Name_Conf_L2")->text(), "Use Step1 to open or create new configuration");
    for (const char* step : {"Btn_Prm_Gen", "Btn_OPC_UA_Client_Access", "Btn_CreateBin"}) {
        QTest::mouseClick(Find(window.get(), step), Qt::LeftButton);
    }
    EXPECT_EQ(boxes.Texts(), std::vector<QString>(3, "Error! Project not Valid"));
    EXPECT_FALSE(fs::exists(dir / "PROJECTS/bin"));
}

TEST_F(Main_Window_Test, NewProjectByOkAndByEnter)
{
    auto window = Start();
    When_Modal([](QWidget* dialog) {
        Find<QLineEdit>(dialog, "E_New_Proj")->setText("Line1");
        QTest::mouseClick(Find(dialog, "Btn_OK"), Qt::LeftButton);
    });
    window->Create_New_Project();
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS/Line1/bin"));
    EXPECT_EQ(Find<QLabel>(window.get(), "L_Name_Conf")->text(), "Opened Configuration of the Converter : ");
    EXPECT_EQ(Find<QLabel>(window.get(), "L_Name_Conf_L2")->text(), "Line1");

    When_Modal([](QWidget* dialog) {
        auto* name = Find<QLineEdit>(dialog, "E_New_Proj");
        EXPECT_TRUE(name->text().isEmpty()) << "each show starts with an empty name";
        QTest::keyClicks(name, "Line2");
        QTest::keyClick(name, Qt::Key_Return);
    });
    window->Create_New_Project();
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS/Line2/bin"));
    EXPECT_EQ(workspace.Project_Dir, dir / "PROJECTS/Line2");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Main_Window_Test, NewProjectRefusalsKeepTheDialogOpen)
{
    auto window = Start();
    fs::create_directories(dir / "PROJECTS/Existing");
    const std::pair<QString, QString> cases[] = {
        {"", "Error! Name Project is not valid"},
        {"Existing", "Error! Name project is not valid because directory already exists"},
        {"..", "Error! Name project is not valid"},
        {"a/b", "Error! Name project is not valid"},
        {"a\\b", "Error! Name project is not valid"},
    };
    TFNew_Project& dialog = window->FNew_Project();
    dialog.show();
    auto* name_field = Find<QLineEdit>(&dialog, "E_New_Proj");
    for (const auto& [name, message] : cases) {
        boxes.shown.clear();
        name_field->setText(name);
        QTest::mouseClick(Find(&dialog, "Btn_OK"), Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{message}) << name.toStdString();
        EXPECT_TRUE(dialog.isVisible()) << name.toStdString();
        EXPECT_EQ(name_field->text(), name) << "the typed name stays";
    }
    dialog.reject();
    EXPECT_FALSE(workspace.Project_Active());
}

TEST_F(Main_Window_Test, OpenDialogChoosesTheActiveProjectInItsFoldersCase)
{
    fs::create_directories(dir / "PROJECTS/Alpha");
    fs::create_directories(dir / "PROJECTS/beta");
    test::Write_Bytes(dir / "PROJECTS/readme.txt", "not a project");
    auto window = Start();
    // An active name that differs from its folder in letter case only.
    workspace.Project_Name = "BETA";
    workspace.Project_Dir = dir / "PROJECTS/beta";

    TFOpenConf& dialog = window->FOpenConf();
    auto* list = Find<QListWidget>(&dialog, "ListBox1");
    dialog.show();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(dialog.Name_Conf(), "beta");
    EXPECT_EQ(list->currentItem()->text(), "beta");
    dialog.reject();

    // No project active: the first listed folder is chosen; a change of selection is the choice.
    Open_Project(workspace, "");
    dialog.show();
    EXPECT_EQ(dialog.Name_Conf(), list->item(0)->text().toStdString());
    list->setCurrentRow(1);
    EXPECT_EQ(dialog.Name_Conf(), list->item(1)->text().toStdString());
    dialog.reject();
}

TEST_F(Main_Window_Test, OpenDialogReturnsOnlyTheSelectedProject)
{
    fs::create_directories(dir / "PROJECTS/Alpha");
    fs::create_directories(dir / "PROJECTS/Beta");
    auto window = Start();
    TFOpenConf& dialog = window->FOpenConf();
    auto* list = Find<QListWidget>(&dialog, "ListBox1");
    const struct {
        const char* how;
        std::function<void()> clear;
    } clearings[] = {
        {"Ctrl+click on the selected item",
         [list] {
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                               list->visualItemRect(list->currentItem()).center());
         }},
        {"click below the items",
         [list] {
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(4, list->viewport()->height() - 4));
         }},
    };
    for (const auto& clearing : clearings) {
        dialog.show();
        ASSERT_FALSE(dialog.Name_Conf().empty());
        clearing.clear();
        EXPECT_TRUE(list->selectedItems().isEmpty()) << clearing.how;
        EXPECT_EQ(dialog.Name_Conf(), "") << clearing.how;
        // Selecting again by keyboard is the choice again.
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(dialog.Name_Conf(), list->selectedItems().value(0)->text().toStdString()) << clearing.how;
        dialog.reject();
    }
}

TEST_F(Main_Window_Test, OpeningAnEmptiedListLeavesNoProject)
{
    fs::create_directories(dir / "PROJECTS/Alpha");
    auto window = Start();
    When_Modal([](QWidget* dialog) { static_cast<TFOpenConf*>(dialog)->accept(); });
    window->Open_Project();
    EXPECT_EQ(workspace.Project_Name, "Alpha");
    EXPECT_EQ(Find<QLabel>(window.get(), "L_Name_Conf_L2")->text(), "Alpha");

    fs::remove_all(dir / "PROJECTS/Alpha");
    When_Modal([](QWidget* dialog) { static_cast<TFOpenConf*>(dialog)->accept(); });
    window->Open_Project();
    EXPECT_FALSE(workspace.Project_Active());
    EXPECT_EQ(Find<QLabel>(window.get(), "L_Name_Conf")->text(), "None Configuration Opened ");
    QTest::mouseClick(Find(window.get(), "Btn_Prm_Gen"), Qt::LeftButton);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Error! Project not Valid"});
}

TEST_F(Main_Window_Test, Step4CompilesTheBankFiles)
{
    fs::create_directories(dir / "PROJECTS/Line1/bin");
    auto window = Start();
    Open_Project(workspace, "Line1");
    // The banks are on disk by the time the update window shows.
    EXPECT_TRUE(Step_4(*window, [&](update::TFBoot&) {
        EXPECT_EQ(fs::file_size(dir / "PROJECTS/Line1/bin/bank1.bin"), 2048u);
        EXPECT_EQ(fs::file_size(dir / "PROJECTS/Line1/bin/bank2.bin"), 17u);
    }));
    EXPECT_TRUE(boxes.shown.empty());

    test::Write_Bytes(dir / "PROJECTS/Line1/ParGen.xml", "<Par_Gen><broken>");
    EXPECT_FALSE(Step_4(*window)) << "a compile error ends Step 4 before the update window";
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains("is not valid XML")) << boxes.shown[0].text.toStdString();
}

TEST_F(Main_Window_Test, Step4OffersTheRememberedAddressAndRunsTheUpdaterBesideTheProgram)
{
    fs::create_directories(dir / "PROJECTS/Line1/bin");
    test::Write_Bytes(dir / "Lantrov.xml", "<Conf_Settings><lastproj><projectname>Line1</projectname></lastproj>"
                                           "<lastipadd><ipaddress>10.0.2.7</ipaddress></lastipadd></Conf_Settings>");
    // An updater that notes each start and what it was given.
    const std::string updater = dir / "Ethernet_Update";
    test::Write_Bytes(updater, "#!/bin/sh\necho \"started with $# arguments\" >> \"$(dirname \"$0\")/started.txt\"\n");
    fs::permissions(updater, fs::perms::owner_all);
    auto window = Start();
    test::Scripted_Clock clock;
    test::Scripted_Device device{clock};
    window->FBoot().Set_Ping(&device, &clock);
    const auto fields = [](update::TFBoot& boot) {
        return std::vector<QString>{Find<QLineEdit>(&boot, "E_IP1")->text(), Find<QLineEdit>(&boot, "E_IP2")->text(),
                                    Find<QLineEdit>(&boot, "E_IP3")->text(), Find<QLineEdit>(&boot, "E_IP4")->text()};
    };
    const std::vector<QString> remembered{"10", "0", "2", "7"};

    EXPECT_TRUE(Step_4(*window, [&](update::TFBoot& boot) { EXPECT_EQ(fields(boot), remembered); }));
    EXPECT_EQ(device.requests, 0);
    EXPECT_FALSE(fs::exists(dir / "Ethernet_Update.xml")) << "Cancel writes no job";
    EXPECT_FALSE(fs::exists(dir / "started.txt")) << "Cancel starts nothing";

    EXPECT_TRUE(Step_4(*window, [&](update::TFBoot& boot) {
        Find<QComboBox>(&boot, "CB_Update_Options")->setCurrentIndex(2);
        Find<QCheckBox>(&boot, "CB_Update_Option_Read_Back")->setChecked(false);
        QTest::mouseClick(Find(&boot, "Btn_Update"), Qt::LeftButton);
    }));
    EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().front().toStdString();
    EXPECT_EQ(test::Read_Bytes(dir / "started.txt"), "started with 0 arguments\n");
    const update::TUpdate_Job job = update::Load_Update_Job(dir / "Ethernet_Update.xml");
    EXPECT_EQ(job.IP_Address_Dev, "10.0.2.7");
    ASSERT_EQ(job.Operations.size(), 2u);
    EXPECT_EQ(job.Operations[0].FileName, dir / "PROJECTS/Line1/bin/bank1.bin");
    EXPECT_EQ(job.Operations[1].FileName, dir / "PROJECTS/Line1/bin/bank2.bin");
    EXPECT_FALSE(job.Operations[1].Read_Back);

    // The next showing offers every choice again; after a restart, the address alone.
    EXPECT_TRUE(Step_4(*window, [&](update::TFBoot& boot) {
        EXPECT_EQ(Find<QComboBox>(&boot, "CB_Update_Options")->currentIndex(), 2);
        EXPECT_FALSE(Find<QCheckBox>(&boot, "CB_Update_Option_Read_Back")->isChecked());
        Find<QLineEdit>(&boot, "E_IP4")->setText("8");
        QTest::mouseClick(Find(&boot, "Btn_Update"), Qt::LeftButton);
    }));
    window->close();
    TApplication second(dir.Path(), [] { return false; });
    const auto restarted = Start_Main_Window(second);
    EXPECT_TRUE(Step_4(*restarted, [&](update::TFBoot& boot) {
        EXPECT_EQ(fields(boot), (std::vector<QString>{"10", "0", "2", "8"}));
        EXPECT_EQ(Find<QComboBox>(&boot, "CB_Update_Options")->currentIndex(), 0);
        EXPECT_TRUE(Find<QCheckBox>(&boot, "CB_Update_Option_Read_Back")->isChecked());
    }));
    EXPECT_EQ(test::Read_Bytes(dir / "started.txt"), "started with 0 arguments\nstarted with 0 arguments\n");
}

// The whole road on loopback: the project compiled by Step 4, the update
// window's own echo check, the job, the real updater copied beside the
// program, and the device simulator holding every file.
TEST_F(Main_Window_Test, Step4PutsTheFirmwareAndBothBanksIntoTheDevice)
{
    try {
        update::ICMP_Echo_Client().Echo("127.0.0.1", [] {});
    } catch (const update::Echo_Unavailable& error) {
        GTEST_SKIP() << "the update window checks the device with ICMP echo: " << error.what();
    }
    device::testing::Sim_Process sim(LANTROV_DEVICE_SIM, {});
    fs::copy_file(LANTROV_ETHERNET_UPDATE, dir / "Ethernet_Update");
    std::string firmware(200 * 1024, '\0');
    for (std::size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<char>(i * 7 + i / 251);
    fs::create_directories(dir / "MASTER");
    test::Write_Bytes(dir / "MASTER/SimQ7R41.sim", firmware);
    fs::create_directories(dir / "PROJECTS/Line1/bin");
    test::Write_Bytes(dir / "PROJECTS/Line1/OPC_UA_Client.xml", One_Server);
    test::Write_Bytes(dir / "Lantrov.xml", "<Conf_Settings><lastproj><projectname>Line1</projectname></lastproj>"
                                           "<lastipadd><ipaddress>" + sim.Address() +
                                               "</ipaddress></lastipadd></Conf_Settings>");
    auto window = Start();

    EXPECT_TRUE(Step_4(*window, [](update::TFBoot& boot) {
        EXPECT_EQ(Find<QComboBox>(&boot, "CB_Update_Options")->currentIndex(), 0) << "firmware and configuration";
        QTest::mouseClick(Find(&boot, "Btn_Update"), Qt::LeftButton);
    }));
    EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().front().toStdString();

    const std::string bank1 = test::Read_Bytes(dir / "PROJECTS/Line1/bin/bank1.bin");
    const std::string bank2 = test::Read_Bytes(dir / "PROJECTS/Line1/bin/bank2.bin");
    ASSERT_EQ(bank1.size(), 2048u);
    const std::string memory = sim.Read_Dump("memory.bin");
    ASSERT_EQ(memory.size(), 0x100000u) << "the device never went to its application";
    EXPECT_EQ(memory.substr(0x08000, firmware.size()), firmware);
    EXPECT_EQ(memory.substr(0x07000, bank1.size()), bank1);
    EXPECT_EQ(memory.substr(0x80000, bank2.size()), bank2);
    EXPECT_EQ(sim.Read_Dump("writes.txt"), "0x08000 204800 verified\n0x07000 2048 verified\n0x80000 " +
                                               std::to_string(bank2.size()) + " verified\n");
}

TEST_F(Main_Window_Test, Step2EditsTheActiveProjectsParameters)
{
    fs::create_directories(dir / "PROJECTS/Line1/bin");
    auto window = Start();
    Open_Project(workspace, "Line1");
    const std::string par_gen = dir / "PROJECTS/Line1/ParGen.xml";

    When_Modal([](QWidget* dialog) { QTest::mouseClick(Find(dialog, "Btn_Cancel"), Qt::LeftButton); });
    QTest::mouseClick(Find(window.get(), "Btn_Prm_Gen"), Qt::LeftButton);
    EXPECT_FALSE(fs::exists(par_gen)) << "Cancel writes nothing";

    When_Modal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "TFParGen");
        Find<QLineEdit>(dialog, "E_OPC_UA_Client_IP4")->setText("77");
        QTest::mouseClick(Find(dialog, "Btn_OK"), Qt::LeftButton);
    });
    QTest::mouseClick(Find(window.get(), "Btn_Prm_Gen"), Qt::LeftButton);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_NE(test::Read_Bytes(par_gen).find("<OPC_UA_Client_IP4>77</OPC_UA_Client_IP4>"), std::string::npos);
}

TEST_F(Main_Window_Test, Step3EditsTheActiveProjectsServersAndSavesATypedVariable)
{
    fs::create_directories(dir / "PROJECTS/Line1/bin");
    const std::string client = dir / "PROJECTS/Line1/OPC_UA_Client.xml";
    test::Write_Bytes(client, One_Server);
    auto window = Start();
    Open_Project(workspace, "Line1");

    When_Modal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "TFOPC_UA_Client_Access");
        QApplication::setActiveWindow(dialog);
        Find<QTabWidget>(dialog, "PC_OPC_UA_Vars")->setCurrentIndex(1);
        auto* table = Find<QTableView>(dialog, "ACG_OPC_UA_Var_W");
        table->setFocus();
        table->setCurrentIndex(table->model()->index(0, 2));
        QTest::keyClicks(table, "S");
        QTest::keyClicks(QApplication::focusWidget(), "peed");
        table->model()->setData(table->model()->index(0, 11), "12");
        table->model()->setData(table->model()->index(0, 12), "3");
        QTest::mouseClick(Find(dialog, "Btn_OK"), Qt::LeftButton);
    });
    QTest::mouseClick(Find(window.get(), "Btn_OPC_UA_Client_Access"), Qt::LeftButton);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().front().toStdString();
    const std::string saved = test::Read_Bytes(client);
    EXPECT_NE(saved.find("DisplayName=\"Speed\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("Position=\"12\" StartBit=\"3\""), std::string::npos) << saved;

    // Step 4 compiles what was typed: the listing of bank 2 shows the variable as written.
    EXPECT_TRUE(Step_4(*window));
    EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().front().toStdString();
    const std::string listing = image::Dump_Bank2(test::Read_Bytes(dir / "PROJECTS/Line1/bin/bank2.bin"), 0x80000);
    EXPECT_NE(listing.find("position            12\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("StartBit            3\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("is_read             0\n"), std::string::npos) << "a write variable\n" << listing;
}

TEST_F(Main_Window_Test, Step3ConfirmedUnchangedKeepsEveryVariableAndStep4CompilesThem)
{
    // Two servers with every node identifier kind, both lists, swaps, mnemonics,
    // and a certificate pasted with Windows line ends.
    const auto variable = [](const char* name, const char* node_type, const char* node, const char* type,
                             const char* position) {
        opcua::TOPC_UA_Variable v;
        v.Enable = true;
        v.DispalyName = name;
        v.Set_NodeType(node_type);
        v.nameSpaceIndex = 3;
        v.Set_NodeID(node);
        v.Set_VarType(type);
        v.VarArray = "Variable";
        v.Start = "0";
        v.Len = "0";
        v.OnChange = "Y";
        v.OnCMD = "N";
        v.OnTimer = "Y";
        v.Time = "250";
        v.Position = position;
        v.Swap = true;
        v.Mnemonic = std::string("m ") + name;
        return v;
    };
    opcua::TOPC_UA_Server plc;
    plc.Enable = true;
    plc.ServerAddress = "opc.tcp://10.0.0.7:4840";
    plc.Authorization = "Username and Password";
    plc.UserName = "operator";
    plc.Password = "p<&>\"w";
    plc.SecurityType = "None";
    plc.SecurityPolicy = "None";
    plc.Mnemonic = "PLC";
    plc.Var_List_R = {variable("Speed", "Numeric", "4294967295", "Int16", "0"),
                      variable("Oven", "String", "Line1.Oven.T", "Float", "1"),
                      variable("Id", "Guid", "00000ABC-0000-0000-0000-00000000005F", "UInt32", "3"),
                      variable("Raw", "ByteString", "xyz", "Boolean", "5")};
    plc.Var_List_W = {variable("Set", "String", "Line1.Set", "Int32", "100")};
    opcua::TOPC_UA_Server secure = plc;
    secure.ServerAddress = "opc.tcp://10.0.0.8:4840";
    secure.Authorization = "Certificate";
    secure.Certificate = "-----BEGIN CERTIFICATE-----\r\nMIIB\r\n-----END CERTIFICATE-----";
    secure.PrivateKey = "-----BEGIN PRIVATE KEY-----\r\nMIIE\r\n-----END PRIVATE KEY-----";
    secure.SecurityType = "Sign";
    secure.SecurityPolicy = "Basic256Sha256";
    secure.Var_List_R = {variable("Power", "Numeric", "7", "Double", "200")};
    secure.Var_List_W.clear();

    fs::create_directories(dir / "PROJECTS/Line1/bin");
    const std::string client = dir / "PROJECTS/Line1/OPC_UA_Client.xml";
    opcua::Save_OPC_UA_Client({plc, secure}, client);
    const opcua::TOPC_UA_Client_Load before = opcua::Load_OPC_UA_Client(client);
    ASSERT_FALSE(before.error) << *before.error;
    image::TCompile_State expected;
    image::Compile_Banks(expected, dir / "PROJECTS/Line1/ParGen.xml", client);

    auto window = Start();
    Open_Project(workspace, "Line1");
    const std::string written_before = test::Read_Bytes(client);
    test::Write_Bytes(client, written_before + "\n");  // a trailing line end that a save does not write
    When_Modal([](QWidget* dialog) { QTest::mouseClick(Find(dialog, "Btn_OK"), Qt::LeftButton); });
    QTest::mouseClick(Find(window.get(), "Btn_OPC_UA_Client_Access"), Qt::LeftButton);
    ASSERT_TRUE(boxes.shown.empty()) << boxes.Texts().front().toStdString();
    EXPECT_EQ(test::Read_Bytes(client), written_before) << "OK saves the file anew";

    // The file's meaning is unchanged, variable by variable.
    const opcua::TOPC_UA_Client_Load after = opcua::Load_OPC_UA_Client(client);
    ASSERT_FALSE(after.error) << *after.error;
    ASSERT_EQ(after.servers.size(), before.servers.size());
    for (std::size_t s = 0; s < before.servers.size(); ++s) {
        EXPECT_EQ(after.servers[s], before.servers[s]) << "server " << s + 1;
    }

    // Step 4 compiles the confirmed file into the banks the untouched one gives.
    EXPECT_TRUE(Step_4(*window));
    ASSERT_TRUE(boxes.shown.empty()) << boxes.Texts().front().toStdString();
    const std::string bank2 = test::Read_Bytes(dir / "PROJECTS/Line1/bin/bank2.bin");
    EXPECT_EQ(bank2, std::string(expected.bank2_buffer.begin(), expected.bank2_buffer.begin() +
                                                                 static_cast<std::ptrdiff_t>(expected.bank2_length)));
}

TEST_F(Main_Window_Test, UpdateCheckShowsAndHidesTheLink)
{
    test::Write_Bytes(dir / "Lantrov.xml", "<c><lastinternet><enable_internet>1</enable_internet>"
                                           "<enable_update>1</enable_update></lastinternet></c>");
    auto window = Start(true);
    auto* timer = Find<QTimer>(window.get(), "Timer_Update");
    auto* link = Find<QLabel>(window.get(), "LL_Update");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 60000);
    EXPECT_TRUE(link->isHidden());

    window->Timer_UpdateTimer();
    EXPECT_FALSE(link->isHidden());
    EXPECT_TRUE(link->text().contains("New Version Available. Click Here for more Details"));
    EXPECT_TRUE(link->text().contains("/Home/download/download.asp#HDQ7R41"));
    EXPECT_EQ(timer->interval(), 7200000);
    EXPECT_TRUE(timer->isActive());

    newer_version_ = false;
    window->Timer_UpdateTimer();
    EXPECT_TRUE(link->isHidden());
}

TEST_F(Main_Window_Test, OptionsConfirmedSaveAtOnceAndSwitchTheTimer)
{
    auto window = Start();
    const struct {
        bool internet;
        bool update;
        bool timer;
    } cases[] = {{true, false, false}, {true, true, true}, {false, true, false}};
    for (const auto& c : cases) {
        When_Modal([&c](QWidget* dialog) {
            Find<QCheckBox>(dialog, "CB_En_Con")->setChecked(c.internet);
            Find<QCheckBox>(dialog, "CB_Update")->setChecked(c.update);
            QTest::mouseClick(Find(dialog, "Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(Find(window.get(), "Btn_Opz"), Qt::LeftButton);
        EXPECT_EQ(Find<QTimer>(window.get(), "Timer_Update")->isActive(), c.timer) << c.internet << c.update;
        const std::string saved = test::Read_Bytes(dir / "Lantrov.xml");
        EXPECT_NE(saved.find(std::string("<enable_internet>") + (c.internet ? "1" : "0")), std::string::npos);
    }
}

TEST_F(Main_Window_Test, ConfirmingOptionsKeepsTheRunningTimer)
{
    test::Write_Bytes(dir / "Lantrov.xml", "<c><lastinternet><enable_internet>1</enable_internet>"
                                           "<enable_update>1</enable_update></lastinternet></c>");
    auto window = Start();
    auto* timer = Find<QTimer>(window.get(), "Timer_Update");
    ASSERT_TRUE(timer->isActive());
    // Every stop and start of the timer; a restart would push the next check back.
    int switches = 0;
    const QPropertyNotifier watch = timer->bindableActive().addNotifier([&switches] { ++switches; });
    When_Modal([](QWidget* dialog) { QTest::mouseClick(Find(dialog, "Btn_OK"), Qt::LeftButton); });
    QTest::mouseClick(Find(window.get(), "Btn_Opz"), Qt::LeftButton);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(switches, 0);
    EXPECT_EQ(timer->interval(), 60000);
}

TEST_F(Main_Window_Test, NamesAreShownAsTheyAre)
{
    fs::create_directories(dir / "PROJECTS/<b>Proj");
    test::Write_Bytes(dir / "Lantrov.xml", "<c><lastproj><projectname>&lt;b&gt;Proj</projectname></lastproj></c>");
    auto window = Start();
    ASSERT_TRUE(workspace.Project_Active());
    EXPECT_EQ(Accessible_Name(Find(window.get(), "L_Name_Conf_L2")), QString("<b>Proj"));

    TFOpenConf& dialog = window->FOpenConf();
    dialog.show();
    EXPECT_EQ(Find<QListWidget>(&dialog, "ListBox1")->currentItem()->text(), QString("<b>Proj"));
    dialog.reject();
}

TEST_F(Main_Window_Test, MakersAddressIsABoldLabelInsideTheWindow)
{
    std::vector<QString> opened;
    ui::Set_Url_Opener([&opened](const QString& url) { opened.push_back(url); });
    auto window = Start();
    window->show();
    auto* label = Find<QLabel>(window.get(), "L_Tarvello");
    EXPECT_EQ(label->text(), QString::fromStdString(Web_Host_Caption())) << "a label, not a link";
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(label->y(), Find(window.get(), "L_Step_4")->y()) << "level with step 4";
    EXPECT_LE(label->geometry().right(), window->width() - 8);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(opened, std::vector<QString>{QString::fromStdString(Home_Page_Url())});
    ui::Set_Url_Opener(nullptr);
}

TEST_F(Main_Window_Test, StartNamesTheFilesItCouldNotRead)
{
    // A settings file that is not XML, and a language file in the settings
    // that is far larger than a language file may be (without data blocks).
    test::Write_Bytes(dir / "Lantrov.xml", "<Conf_Settings><lastlang><language>Italiano");
    fs::create_directories(dir / "LANGUAGE");
    test::Write_Bytes(dir / "LANGUAGE/Italiano.lng", "");
    fs::resize_file(dir / "LANGUAGE/Italiano.lng", 30ull << 30);
    auto window = Start();
    window->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.contains("Lantrov.xml")) << boxes.shown[0].text.toStdString();
    EXPECT_EQ(workspace.Language_Name, "English");

    // Named in the settings, the huge language file is refused by its size.
    test::Write_Bytes(dir / "Lantrov.xml", "<Conf_Settings><lastlang><language>Italiano</language></lastlang></Conf_Settings>");
    TApplication second{dir.Path(), [] { return false; }};
    auto second_window = Start_Main_Window(second);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(boxes.shown[1].text.contains("Italiano.lng")) << boxes.shown[1].text.toStdString();
    EXPECT_TRUE(boxes.shown[1].text.contains("larger than")) << boxes.shown[1].text.toStdString();
    EXPECT_EQ(second.Workspace.Language_Name, "English");
    EXPECT_EQ(second.String_Table[0], "Begin");
}

TEST_F(Main_Window_Test, ClosingWritesTheSettings)
{
    test::Write_Bytes(dir / "Lantrov.xml", "<c><lastproj><projectname>Gone</projectname></lastproj></c>");
    auto window = Start();
    EXPECT_FALSE(Find<QTimer>(window.get(), "Timer_Update")->isActive());
    window->show();
    window->close();
    const std::string saved = test::Read_Bytes(dir / "Lantrov.xml");
    EXPECT_NE(saved.find("<projectname>Gone</projectname>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<ipaddress>192.168.2.205</ipaddress>"), std::string::npos) << saved;
}

}  // namespace
}  // namespace lantrov::app
