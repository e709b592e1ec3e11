/*
 * Tests the update window (TFBoot) by showing it, typing into its controls and pressing its
 * buttons in-process. The fixture puts the workspace folders in a temporary directory and loads
 * the English string table. It gives the window a starter callback that only records program
 * paths, so no program is ever run. Set_Ping points the reachability check at a scripted device
 * and clock, so each test decides whether the device answers and can measure elapsed time on the
 * clock. Results are read back from the workspace fields, the job file under the exe folder, the
 * recorded message boxes and the list of started programs.
 */
#include "update/boot_window.h"

#include "support/find_control.h"
#include "support/scripted_boxes.h"
#include "support/scripted_echo.h"
#include "support/temp_dir.h"
#include "update/update_job.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace lantrov::update {
namespace {

using namespace std::chrono_literals;

class TFBoot_Test : public ::testing::Test {
protected:
    // The workspace folders and the string table are filled before the window is built because its
    // constructor takes both; Set_Ping comes after construction and replaces the echo client and
    // clock the check uses.
    TFBoot_Test()
    {
        workspace.Exe_Dir = exe_dir.Path();
        workspace.Master_Dir = exe_dir / "MASTER";
        workspace.Project_Dir = exe_dir / "PROJECTS/Line1";
        strings.Load_English_Table();
        window = std::make_unique<TFBoot>(workspace, strings, [this](const std::string& program) {
            started.push_back(program);
        });
        window->Set_Ping(&device, &clock);
    }

    // Making the window active is what lets QApplication::focusWidget report the focused field in
    // the focus checks.
    void Open()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    // The default QLineEdit lets the four address fields be looked up without a template argument.
    template <class Control = QLineEdit>
    Control* Find(const char* name) const
    {
        return test::Find<Control>(window.get(), name);
    }

    std::array<QString, 4> Fields() const
    {
        return {Find("E_IP1")->text(), Find("E_IP2")->text(), Find("E_IP3")->text(), Find("E_IP4")->text()};
    }

    // setText fills the fields directly, bypassing the key handling that the dot test exercises
    // with real key presses.
    void Type_Address(const std::array<const char*, 4>& octets)
    {
        for (int k = 0; k < 4; ++k) Find(("E_IP" + std::to_string(k + 1)).c_str())->setText(octets[k]);
    }

    void Press_Update() { QTest::mouseClick(Find<ui::Picture_Button>("Btn_Update"), Qt::LeftButton); }

    // Serves as Exe_Dir, so the job file and the started updater path are expected directly under
    // it.
    test::Temp_Dir exe_dir;
    app::TWorkspace workspace;
    lang::String_Table strings;
    // Collects each message box the window raises, as kind and text, in shown; no box is
    // displayed.
    test::Scripted_Boxes boxes;
    test::Scripted_Clock clock;
    // Built from clock, so it must stay declared after clock: members are initialised in
    // declaration order.
    test::Scripted_Device device{clock};
    std::vector<std::string> started;
    // Declared last, so the window is built after every member it is given and destroyed before
    // them.
    std::unique_ptr<TFBoot> window;
};

using Octets = std::array<QString, 4>;

// An address replaces the fields only when it splits into exactly four octets of at most 255.
// Surrounding spaces are dropped and leading zeros kept ("002"). A 256 octet, three or five
// octets, or an empty address leave the typed text untouched.
TEST_F(TFBoot_Test, ShowingFillsTheFieldsFromTheRememberedAddressWhenItSplits)
{
    struct Case {
        const char* device_ip;
        Octets fields;
    };
    // Must match what Type_Address enters at the top of each pass, so a rejected address shows up
    // as unchanged fields.
    const Octets typed{"10", "x", "", "7"};
    const Case cases[] = {
        {"192.168.2.205", {"192", "168", "2", "205"}},
        {" 192.168.002.205 ", {"192", "168", "002", "205"}},
        {"192.168.2.256", typed},
        {"192.168.2", typed},
        {"192.168.2.205.1", typed},
        {"", typed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device_ip);
        // Hiding first makes the following Open a fresh showing, which is when the fields are
        // refilled.
        window->hide();
        Type_Address({"10", "x", "", "7"});
        workspace.Device_IP = c.device_ip;
        Open();
        EXPECT_EQ(Fields(), c.fields);
    }
}

TEST_F(TFBoot_Test, ShowingSelectsTheRememberedChoicesAndFocusesTheFirstField)
{
    // Before the first showing each field holds "0".
    EXPECT_EQ(Fields(), (Octets{"0", "0", "0", "0"}));
    workspace.Update_Option = 2;
    workspace.Read_Back = false;
    Open();
    EXPECT_EQ(Find<QComboBox>("CB_Update_Options")->currentIndex(), 2);
    EXPECT_FALSE(Find<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), Find("E_IP1"));
}

TEST_F(TFBoot_Test, ADotMovesToTheNextFieldAndIsNeverTyped)
{
    workspace.Device_IP = "";
    Open();
    // Each character is sent as a key press to whichever widget has focus, so the dots alone
    // decide which field receives the digits; the trailing dot checks that the last field neither
    // moves on nor types it.
    for (const char key : std::string("10.0.2.205.")) QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(Fields(), (Octets{"10", "0", "2", "205"}));
    EXPECT_EQ(QApplication::focusWidget(), Find("E_IP4")) << "a dot in the last field goes nowhere";
}

TEST_F(TFBoot_Test, AnAnsweringDeviceGetsItsJobAndTheUpdaterStartsOnce)
{
    Open();
    Type_Address({"192", "168", "002", "205"});
    Find<QComboBox>("CB_Update_Options")->setCurrentIndex(2);
    Find<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);
    // One press runs the echo check, stores the choices, writes Ethernet_Update.xml and starts the
    // updater.
    Press_Update();

    EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().front().toStdString();
    EXPECT_EQ(window->ping_res, Ping_Replied);
    // An answering device receives two echo requests.
    EXPECT_EQ(device.requests, 2);
    // The address is stored as typed, leading zeros included, and goes into the job the same way.
    EXPECT_EQ(workspace.Device_IP, "192.168.002.205");
    EXPECT_EQ(workspace.Update_Option, 2);
    EXPECT_FALSE(workspace.Read_Back);
    const TUpdate_Job job = Load_Update_Job(exe_dir / "Ethernet_Update.xml");
    EXPECT_EQ(job.IP_Address_Dev, "192.168.002.205");
    // Two operations are expected for option 2, the first being bank1.bin under Project_Dir/bin.
    ASSERT_EQ(job.Operations.size(), 2u);
    EXPECT_EQ(job.Operations[0].FileName, exe_dir / "PROJECTS/Line1/bin/bank1.bin");
    EXPECT_FALSE(job.Operations[0].Read_Back);
    EXPECT_EQ(started, std::vector<std::string>{exe_dir / "Ethernet_Update"});
    EXPECT_TRUE(window->isVisible()) << "the window stays open";

    // The next showing offers the same choices.
    window->hide();
    Open();
    EXPECT_EQ(Fields(), (Octets{"192", "168", "002", "205"}));
    EXPECT_EQ(Find<QComboBox>("CB_Update_Options")->currentIndex(), 2);
}

// A silent device gives a warning after 5 to 6 s on the scripted clock. A letter in a field, or a
// device the check cannot reach, gives an error without any ping (Ping_None). In every case
// nothing is stored, no job is written and nothing starts.
TEST_F(TFBoot_Test, NoAnswerOrNoAddressStoresAndStartsNothing)
{
    struct Case {
        const char* name;
        std::array<const char*, 4> fields;
        bool answers;
        bool unavailable;
        test::Scripted_Boxes::Shown shown;
        std::int32_t ping_res;
    };
    const Case cases[] = {
        {"a silent device", {"192", "168", "2", "99"}, false, false,
         {test::Scripted_Boxes::Shown::Warning, "Device Not Found!"}, Ping_No_Reply},
        {"a letter in a field", {"192", "168", "2", "2O5"}, true, false,
         {test::Scripted_Boxes::Shown::Error, "Error!!! Check the Ip Address"}, Ping_None},
        {"no ICMP permitted", {"192", "168", "2", "205"}, true, true,
         {test::Scripted_Boxes::Shown::Error, "Error!!! Check the Ip Address\n\nICMP is not permitted here."},
         Ping_None},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        device.answers = c.answers;
        device.unavailable = c.unavailable;
        Type_Address(c.fields);
        // Option 1 is picked before each press so the check at the end proves the choice was not
        // stored.
        Find<QComboBox>("CB_Update_Options")->setCurrentIndex(1);
        const auto start = clock.now;
        Press_Update();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, c.shown.kind);
        EXPECT_EQ(boxes.shown[0].text, c.shown.text);
        EXPECT_EQ(window->ping_res, c.ping_res);
        if (c.ping_res == Ping_No_Reply) {
            EXPECT_GT(clock.now - start, 5000ms);
            EXPECT_LT(clock.now - start, 6000ms);
        }
        // Device_IP and Update_Option keep the values they had before the first press.
        EXPECT_EQ(workspace.Device_IP, "192.168.2.205");
        EXPECT_EQ(workspace.Update_Option, 0);
        EXPECT_FALSE(std::filesystem::exists(exe_dir / "Ethernet_Update.xml"));
        EXPECT_TRUE(started.empty());
    }
}

TEST_F(TFBoot_Test, AJobThatCannotBeWrittenIsReportedAndTheUpdaterNotStarted)
{
    // Pointing Exe_Dir at a folder that does not exist makes the job write fail.
    workspace.Exe_Dir = exe_dir / "gone";
    Open();
    Type_Address({"10", "0", "0", "1"});
    Press_Update();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, test::Scripted_Boxes::Shown::Error);
    EXPECT_TRUE(boxes.shown[0].text.contains(QString::fromStdString(exe_dir / "gone/Ethernet_Update.xml")));
    EXPECT_EQ(workspace.Device_IP, "10.0.0.1") << "the choices were kept before the job was written";
    EXPECT_TRUE(started.empty());
}

TEST_F(TFBoot_Test, TheButtonsAndTheCloseBoxRestWhileTheCheckRuns)
{
    Open();
    Type_Address({"10", "0", "0", "1"});
    std::vector<bool> enabled;
    // Stands in for the echo client. During the call it records whether either button is enabled,
    // then tries to close the window and to click Cancel, both of which must be ignored while the
    // check runs.
    struct Watching : Echo_Client {
        std::function<void()> during;
        std::size_t Echo(const std::string&, const std::function<void()>& idle) override
        {
            during();
            idle();
            return 1016;
        }
    } watching;
    watching.during = [&] {
        enabled.push_back(Find<ui::Picture_Button>("Btn_Update")->isEnabled() ||
                          Find<ui::Picture_Button>("Btn_Cancel")->isEnabled());
        window->close();
        Find<ui::Picture_Button>("Btn_Cancel")->click();
    };
    window->Set_Ping(&watching, &clock);
    Press_Update();
    // Two entries show that Echo was called twice, with both buttons disabled each time.
    EXPECT_EQ(enabled, (std::vector<bool>{false, false}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(Find<ui::Picture_Button>("Btn_Update")->isEnabled());
    // Once the check is over, Cancel works again and rejects the dialog.
    Find<ui::Picture_Button>("Btn_Cancel")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

TEST_F(TFBoot_Test, TakesItsTextsFromTheStringTableAndNamesEveryControl)
{
    strings.Set(1002, "Aggiorna");
    strings.Set(1016, "Solo firmware");
    strings.Set(1022, "Secondo byte");
    strings.Set(1020, "Esegui");
    // Set_Lang reapplies every text from the table, so entries changed after construction take
    // effect.
    window->Set_Lang();
    EXPECT_EQ(window->windowTitle(), "Aggiorna");
    EXPECT_EQ(Find<QComboBox>("CB_Update_Options")->itemText(1), "Solo firmware");
    EXPECT_EQ(Find("E_IP2")->toolTip(), "Secondo byte");

    // Accessible names follow the same table entries as the visible texts, so the changed entries
    // appear here too.
    const std::pair<const char*, const char*> names[] = {
        {"L_IP_Address", "Insert the IP Address of Device"},
        {"E_IP1", "Insert first byte of IP Address"},
        {"E_IP2", "Secondo byte"},
        {"E_IP4", "Insert fourth byte of IP Address"},
        {"L_Update_Option", "Select Update Options"},
        {"CB_Update_Options", "Select Update Options"},
        {"CB_Update_Option_Read_Back", "Read Back"},
        {"Btn_Cancel", "Cancel"},
        {"Btn_Update", "Esegui"},
    };
    for (const auto& [control, name] : names) {
        SCOPED_TRACE(control);
        EXPECT_EQ(Find<QWidget>(control)->accessibleName(), name);
    }
}

TEST_F(TFBoot_Test, HasItsFixedSizeAndPanels)
{
    Open();
    EXPECT_EQ(window->size(), QSize(449, 230));
    // The panels are stacked from the top at full width: 69 + 49 + 72 + 40 = 230, the window
    // height.
    const std::pair<const char*, int> panels[] = {{"P_Title", 69}, {"P_IP_Address", 49}, {"P_Options", 72}, {"P_Button", 40}};
    int top = 0;
    for (const auto& [panel, height] : panels) {
        SCOPED_TRACE(panel);
        EXPECT_EQ(Find<QWidget>(panel)->geometry(), QRect(0, top, 449, height));
        top += height;
    }
    EXPECT_EQ(Find("E_IP3")->width(), 41);
    EXPECT_EQ(Find<QWidget>("Btn_Update")->size(), QSize(228, 28));
    EXPECT_EQ(Find<QWidget>("Btn_Cancel")->size(), QSize(110, 28));
}

}  // namespace
}  // namespace lantrov::update
