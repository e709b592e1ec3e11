// Ethernet_Update end to end: the job written by the configurator's writer
// beside a copy of the updater, lantrov-device-sim on a loopback address of
// its own, and the updater run as a real process, offscreen, as the
// configurator starts it (no arguments, another working folder).

#include "device/job_files.h"
#include "device/sim_process.h"
#include "support/temp_dir.h"
#include "update/ipv4_text.h"
#include "update/update_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lantrov::updater {
namespace {

using device::testing::Bytes;
using device::testing::Random_Bytes;
using device::testing::Sim_Process;
using ::testing::HasSubstr;

struct Updater_Run {
    int status = -1;  // exit status; -1 when it had to be killed or died of a signal
    std::string output;
    std::chrono::steady_clock::duration took{};
};

// Runs the program with no arguments from the root folder, as the configurator
// starts it; kills it after `limit`.
Updater_Run Run_Updater(const std::string& program, std::chrono::seconds limit = std::chrono::seconds(120))
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::dup2(pipe_ends[1], STDERR_FILENO);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        if (::chdir("/") != 0) ::_exit(126);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("LANTROV_UPDATER_CLOSE_MS", "0", 1);
        ::setenv("LANTROV_UPDATER_EXIT_ON_FAILURE", "1", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    Updater_Run run;
    char buffer[4096];
    bool killed = false;
    while (true) {
        const auto left = limit - (std::chrono::steady_clock::now() - start);
        pollfd readable{pipe_ends[0], POLLIN, 0};
        const int ready =
            ::poll(&readable, 1, int(std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count())));
        if (ready <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.output.append(buffer, std::size_t(n));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.took = std::chrono::steady_clock::now() - start;
    if (!killed && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

// "127.0.0.23" as a user types it into the update window: "127.000.000.023".
std::string With_Leading_Zeros(const std::string& address)
{
    const auto octets = update::Split_Device_IP(address);
    std::string text;
    for (const std::string& octet : *octets) {
        char field[8];
        std::snprintf(field, sizeof field, "%03d", std::stoi(octet));
        text += (text.empty() ? "" : ".") + std::string(field);
    }
    return text;
}

class Ethernet_Update : public ::testing::Test {
protected:
    // The folder of the program: a copy of the updater, not a link, since it
    // reads its job beside its own program file.
    std::string Updater() const
    {
        const std::string copy = exe_dir_ / "Ethernet_Update";
        std::filesystem::copy_file(LANTROV_ETHERNET_UPDATE, copy, std::filesystem::copy_options::overwrite_existing);
        return copy;
    }

    // Writes the files and the job of the "Firmware + Configuration" option for
    // the device at `address`, exactly as the update window does.
    void Write_Job(const std::string& address, bool read_back)
    {
        const update::TUpdate_Request request =
            device::testing::Job_Files(work_.Path(), With_Leading_Zeros(address), update::job::Firmware_And_Configuration,
                                       read_back, firmware_, bank1_, bank2_);
        update::Compile_XML_Parameter_New_Boot(request, exe_dir_.Path());
    }

    test::Temp_Dir exe_dir_;
    test::Temp_Dir work_;
    Bytes firmware_ = Random_Bytes(480 * 1024, 11);
    Bytes bank1_ = Random_Bytes(2048, 12);
    Bytes bank2_ = Random_Bytes(70000, 13);  // not a whole number of chunks
};

TEST_F(Ethernet_Update, PutsTheFilesIntoTheDeviceMemoryOverAGoodOrABadLink)
{
    const device::testing::Link_Case cases[] = {
        {"clean link", {}, false},
        {"20 % loss, duplicates and reordering, read back", {"--loss", "20", "--duplicate", "10", "--reorder", "10"}, true},
    };
    const std::string updater = Updater();
    for (const device::testing::Link_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim_Process sim(LANTROV_DEVICE_SIM, c.impairments);
        Write_Job(sim.Address(), c.read_back);
        const Updater_Run run = Run_Updater(updater);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_THAT(run.output, HasSubstr("Update complete"));

        const std::string memory = sim.Read_Dump("memory.bin");
        EXPECT_TRUE(Bytes(memory.begin(), memory.end()) == device::testing::Expected_Memory(firmware_, bank1_, bank2_)) << "memory.bin differs";
        const std::string mark = c.read_back ? " verified\n" : "\n";
        EXPECT_EQ(sim.Read_Dump("writes.txt"), "0x08000 491520" + mark + "0x07000 2048" + mark + "0x80000 70000" + mark);
    }
}

TEST_F(Ethernet_Update, ADeviceThatStopsAnsweringFailsNamingTheOperationWithinABoundedTime)
{
    Sim_Process sim(LANTROV_DEVICE_SIM, {"--die-after", "150"});
    Write_Job(sim.Address(), false);
    const Updater_Run run = Run_Updater(Updater());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_THAT(run.output, HasSubstr("Operation 1 (firmware at 0x08000): no answer to the write at 0x"));
    EXPECT_THAT(run.output, HasSubstr("Update failed."));
    EXPECT_LT(run.took, std::chrono::seconds(60));
}

TEST_F(Ethernet_Update, RefusesAJobItCannotCarryOutBeforeSendingAnything)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string message;
    };
    const Case cases[] = {
        {"a firmware too large for its region",
         [this] {
             device::testing::Write_File(work_ / "MASTER/SimQ7R41.sim", Bytes(0x78000 + 1024, 0));
         },
         "Operation 1 (firmware at 0x08000): the file \"" + work_ / "MASTER/SimQ7R41.sim" +
             "\" has 492544 bytes; from 0x08000 it would end at 0x803FF, but the firmware must end below 0x80000"},
        {"a missing bank file", [this] { std::filesystem::remove(work_ / "PROJECT/bin/bank2.bin"); },
         "Operation 3 (bank 2 at 0x80000): "},
        {"a job that is not XML",
         [this] { test::Write_Bytes(update::Update_Job_Path(exe_dir_.Path()), "<Ethernet_Update><"); },
         "Ethernet_Update.xml"},
    };
    const std::string updater = Updater();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim_Process sim(LANTROV_DEVICE_SIM, {});
        Write_Job(sim.Address(), true);
        c.spoil();
        const Updater_Run run = Run_Updater(updater);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.message));
        EXPECT_THAT(run.output, HasSubstr("Nothing was sent to the device."));
        EXPECT_THAT(sim.Stop(), HasSubstr("received 0 datagrams"));
    }
}

}  // namespace
}  // namespace lantrov::updater
