// The device protocol client against the device simulator.

#include "device/run_update.h"
#include "job_files.h"
#include "sim_process.h"
#include "support/temp_dir.h"
#include "update/update_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace lantrov::device {
namespace {

using testing::Bytes;
using testing::Random_Bytes;
using testing::Sim_Process;

// Each test gets a fresh temporary folder for the job's files and three files from fixed seeds, so
// every run sends the same bytes and a failure can be reproduced.
class Device_Protocol : public ::testing::Test {
protected:
    // Writes `bytes` under `name` in the test's folder and gives the path, so a test can point one
    // operation at a file it built itself.
    std::string File(const std::string& name, const Bytes& bytes)
    {
        const std::string path = folder_ / name;
        testing::Write_File(path, bytes);
        return path;
    }

    // Firmware, bank 1 and bank 2 to the simulator at `address`: the job of the
    // "Firmware + Configuration" option as the configurator writes it.
    TUpdate_Job Full_Job(const std::string& address, bool read_back)
    {
        // Job_Files writes the firmware and both banks where the configurator would put them and
        // returns the request that names them.
        const update::TUpdate_Request request = testing::Job_Files(
            folder_.Path(), address, update::job::Firmware_And_Configuration, read_back, firmware_, bank1_, bank2_);
        // The request is turned into a job document and parsed back, so the test runs the job as
        // read from its document rather than a hand-built TUpdate_Job.
        return update::Read_Update_Job(update::Update_Job_Document(request), "job");
    }

    test::Temp_Dir folder_;
    // 480 * 1024 = 491520 bytes, the size the simulator's writes.txt must report for the firmware.
    const Bytes firmware_ = Random_Bytes(480 * 1024, 1);
    const Bytes bank1_ = Random_Bytes(2048, 2);
    const Bytes bank2_ = Random_Bytes(100000, 3);  // not a whole number of chunks
};

TEST_F(Device_Protocol, TransfersTheFilesByteForByteOverAGoodOrABadLink)
{
    // A clean link and an impaired one, each with and without read-back, so verification is
    // checked under loss, duplicates and reordering too.
    const testing::Link_Case cases[] = {
        {"clean link", {}, false},
        {"clean link, read back", {}, true},
        {"20 % loss, duplicates and reordering", {"--loss", "20", "--duplicate", "10", "--reorder", "10"}, false},
        {"20 % loss, duplicates and reordering, read back", {"--loss", "20", "--duplicate", "10", "--reorder", "10"}, true},
    };
    for (const testing::Link_Case& c : cases) {
        // A new simulator per case keeps one case's impairments and memory from carrying into the
        // next.
        Sim_Process sim(LANTROV_DEVICE_SIM, c.impairments);
        std::vector<Update_Progress> shown;
        const Update_Result result =
            Run_Update(Full_Job(sim.Address(), c.read_back), [&](const Update_Progress& p) { shown.push_back(p); });
        ASSERT_TRUE(result.success) << c.name << ": " << result.message;

        // The dump of the device's going to its application, before the simulator ends.
        const std::string memory = sim.Read_Dump("memory.bin");
        // 0x100000 bytes is the full memory image that Expected_Memory also builds.
        ASSERT_EQ(memory.size(), 0x100000u) << c.name;
        const Bytes expected = testing::Expected_Memory(firmware_, bank1_, bank2_);
        EXPECT_TRUE(Bytes(memory.begin(), memory.end()) == expected) << c.name << ": memory.bin differs";

        // writes.txt has one line per file, "address size", ending in " verified" when the job
        // read that file back.
        const std::string mark = c.read_back ? " verified\n" : "\n";
        EXPECT_EQ(sim.Read_Dump("writes.txt"), "0x08000 491520" + mark + "0x07000 2048" + mark + "0x80000 100000" + mark)
            << c.name;

        // Progress runs per operation up to its total: each file, twice with read-back.
        ASSERT_FALSE(shown.empty());
        // Operation 0 is the firmware, 1 is bank 1 and 2 is bank 2, the order the job runs them
        // in.
        for (std::size_t op = 0; op < 3; ++op) {
            const std::uint64_t size = (op == 0 ? firmware_ : op == 1 ? bank1_ : bank2_).size();
            std::uint64_t last = 0;
            for (const Update_Progress& p : shown) {
                if (p.operation != op) continue;
                // With read-back, each byte counts once for the write and once for the check, so
                // bank 1's total is 2 * 2048 = 4096.
                EXPECT_EQ(p.total, size * (c.read_back ? 2 : 1)) << c.name;
                // Within one operation, done never goes down, even when the link drops or repeats
                // datagrams.
                EXPECT_GE(p.done, last) << c.name;
                last = p.done;
            }
            // The last report must reach the total, for example 491520 for the firmware without
            // read-back, so a transfer that stops short fails here.
            EXPECT_EQ(last, size * (c.read_back ? 2 : 1)) << c.name << ", operation " << op;
        }
    }
}

TEST_F(Device_Protocol, ADeviceThatStopsAnsweringFailsTheJobWithinABoundedTime)
{
    // The simulator stops answering after the count given to --die-after, partway into the
    // firmware.
    Sim_Process sim(LANTROV_DEVICE_SIM, {"--die-after", "150"});
    const auto start = std::chrono::steady_clock::now();
    const Update_Result result = Run_Update(Full_Job(sim.Address(), false));
    // The whole run is timed, so endless retries against a silent device fail the test.
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(result.success);
    // failed_operation counts from 0 while the message counts from 1, so index 0 appears as
    // "Operation 1".
    EXPECT_EQ(result.failed_operation, 0u);
    // Some writes reached the device before it fell silent, so the result must say that something
    // was sent.
    EXPECT_TRUE(result.anything_sent);
    EXPECT_EQ(result.message.rfind("Operation 1 (firmware at 0x08000): no answer to the write at 0x", 0), 0u)
        << result.message;
    // The message must name the device, the port and the number of tries made before giving up.
    EXPECT_NE(result.message.find("(device " + sim.Address() + " port 2008) after 16 tries"), std::string::npos)
        << result.message;
    EXPECT_LT(took, std::chrono::seconds(30));
}

TEST_F(Device_Protocol, WritesWhileLockedAreRefusedAndLeaveTheMemoryErased)
{
    Sim_Process sim(LANTROV_DEVICE_SIM, {});
    TUpdate_Job job = Full_Job(sim.Address(), false);
    job.Operations[1].Protection_Enabled = false;  // bank 1 never unlocks
    job.Operations[0].GoToApp_After = true;       // and the firmware locks the device when done
    const Update_Result result = Run_Update(job);
    EXPECT_FALSE(result.success);
    // Index 1 is bank 1, the operation whose writes the locked device refuses.
    EXPECT_EQ(result.failed_operation, 1u);
    EXPECT_EQ(result.message.rfind("Operation 2 (bank 1 at 0x07000): the device refused the write at 0x07", 0), 0u)
        << result.message;
    EXPECT_NE(result.message.find(": memory locked by its protection"), std::string::npos) << result.message;
    sim.Stop();
    const std::string memory = sim.Read_Dump("memory.bin");
    ASSERT_EQ(memory.size(), 0x100000u);
    // 0x07000 to 0x07800 is bank 1's 2048 bytes, which stay 0xFF, the erased value that
    // Expected_Memory also fills with.
    EXPECT_TRUE(std::all_of(memory.begin() + 0x07000, memory.begin() + 0x07800, [](char b) { return b == '\xFF'; }));
    // Only the firmware's write went through; the refused bank 1 and the bank 2 operation after it
    // leave no line.
    EXPECT_EQ(sim.Read_Dump("writes.txt"), "0x08000 491520\n");
}

TEST_F(Device_Protocol, AFirmwareTooLargeForItsRegionIsRefusedBeforeAnythingIsSent)
{
    Sim_Process sim(LANTROV_DEVICE_SIM, {});
    TUpdate_Job job = Full_Job(sim.Address(), true);
    // A zero-filled file of 0x78000 + 1024 bytes replaces the firmware; read-back is on, yet the
    // size check must still come before any datagram.
    job.Operations[0].FileName = File("large.sim", Bytes(0x78000 + 1024, 0));
    const Update_Result result = Run_Update(job);
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.anything_sent);
    EXPECT_EQ(result.failed_operation, 0u);
    EXPECT_EQ(result.message.rfind("Operation 1 (firmware at 0x08000): the file", 0), 0u) << result.message;
    // The simulator's output after "ready" reports how many datagrams it saw, which proves the
    // refusal happened before sending.
    EXPECT_NE(sim.Stop().find("received 0 datagrams"), std::string::npos);
}

TEST_F(Device_Protocol, ACancelledJobStopsWithAClearMessage)
{
    Sim_Process sim(LANTROV_DEVICE_SIM, {"--die-after", "50"});
    std::atomic<bool> cancel{false};
    const Update_Result result = Run_Update(Full_Job(sim.Address(), false), [&](const Update_Progress& p) {
        // Cancellation is asked for at the first progress report that shows bytes done, so it
        // lands while the firmware is being transferred.
        if (p.done > 0) cancel = true;
    }, &cancel);
    EXPECT_FALSE(result.success);
    // The whole message is compared, so it must name the operation and nothing more.
    EXPECT_EQ(result.message, "Operation 1 (firmware at 0x08000): cancelled");
}

}  // namespace
}  // namespace lantrov::device
