// The updater's window over a run against the device simulator, offscreen.

#include "device/job_files.h"
#include "device/sim_process.h"
#include "support/temp_dir.h"
#include "updater_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace lantrov::updater {
namespace {

using device::testing::Random_Bytes;
using device::testing::Sim_Process;
using ::testing::HasSubstr;

class Updater_Window_Test : public ::testing::Test {
protected:
    // Writes random files for the firmware-and-configuration option with read-back on, sized
    // firmware_size, 2048 and 3000 bytes. The job is written into work_, and its path is returned
    // for Start.
    std::string Job(const std::string& address, std::size_t firmware_size)
    {
        const update::TUpdate_Request request = device::testing::Job_Files(
            work_.Path(), address, update::job::Firmware_And_Configuration, true, Random_Bytes(firmware_size, 1),
            Random_Bytes(2048, 2), Random_Bytes(3000, 3));
        update::Compile_XML_Parameter_New_Boot(request, work_.Path());
        return update::Update_Job_Path(work_.Path());
    }

    // Lets the window follow the run until it reports its end.
    static std::optional<bool> Wait_For_End(Updater_Window& window)
    {
        std::optional<bool> ended;
        // Replaces On_Finished to catch the outcome, then pumps events in slices of up to 20 ms
        // for at most 60 s; nullopt means the run never reported an end.
        window.On_Finished = [&](bool success) { ended = success; };
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && std::chrono::steady_clock::now() < give_up) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return ended;
    }

    test::Temp_Dir work_;
};

TEST_F(Updater_Window_Test, ShowsEveryOperationFullAndNamesEveryControl)
{
    Sim_Process sim(LANTROV_DEVICE_SIM, {});
    device::Update_Runner runner;
    runner.Start(Job(sim.Address(), 40 * 1024));
    Updater_Window window(runner);
    window.show();
    ASSERT_EQ(Wait_For_End(window), true);

    // Each operation bar and the overall bar must be full after a successful run.
    for (const char* name : {"PB_Operation_1", "PB_Operation_2", "PB_Operation_3", "PB_Overall"}) {
        const auto* bar = window.findChild<QProgressBar*>(name);
        ASSERT_NE(bar, nullptr) << name;
        EXPECT_EQ(bar->value(), bar->maximum()) << name;
    }
    EXPECT_EQ(window.findChild<QLabel*>("L_Operation_2")->text(), "Operation 2 (bank 1 at 0x07000)");
    EXPECT_EQ(window.findChild<QLabel*>("L_Status")->text(), "Update complete.");
    EXPECT_THAT(window.findChild<QPlainTextEdit*>("M_Log")->toPlainText().toStdString(),
                HasSubstr("Update complete: every operation succeeded."));
    EXPECT_EQ(window.findChild<QAbstractButton*>("Btn_Close")->text(), "Close");

    // Only labels, progress bars, the log and buttons must carry an object name and an accessible
    // name; layout containers are skipped.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(control) && !qobject_cast<QProgressBar*>(control) &&
            !qobject_cast<QPlainTextEdit*>(control) && !qobject_cast<QAbstractButton*>(control))
            continue;
        EXPECT_FALSE(control->objectName().isEmpty()) << control->metaObject()->className();
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
}

TEST_F(Updater_Window_Test, ClosingTheWindowCancelsTheRunAndAFailureStaysShown)
{
    Sim_Process sim(LANTROV_DEVICE_SIM, {"--die-after", "30"});
    device::Update_Runner runner;
    // A 480 KiB firmware keeps operation 1 busy when the window closes.
    runner.Start(Job(sim.Address(), 480 * 1024));
    Updater_Window window(runner);
    window.show();
    // One pass of events lets the window show before it is closed.
    QApplication::processEvents();
    window.close();
    // Closing cancels the run, which ends with false, and the status keeps naming the cancelled
    // operation instead of disappearing with the window.
    ASSERT_EQ(Wait_For_End(window), false);
    EXPECT_EQ(window.findChild<QLabel*>("L_Status")->text(),
              "Failed: Operation 1 (firmware at 0x08000): cancelled.");
}

}  // namespace
}  // namespace lantrov::updater
