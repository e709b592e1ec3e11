// The updater's run of a job file against the device simulator.

#include "device/update_runner.h"
#include "job_files.h"
#include "sim_process.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace lantrov::device {
namespace {

using testing::Bytes;
using testing::Random_Bytes;
using testing::Sim_Process;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Stage = Operation_State::Stage;

// Builds the configurator's job file in a temporary folder and drives Update_Runner, which is
// started and then polled through State().
class Update_Runner_Test : public ::testing::Test {
protected:
    // The configurator's job of the "Firmware + Configuration" option; gives its path.
    std::string Job(const std::string& address, bool read_back, const Bytes& bank1)
    {
        const update::TUpdate_Request request = testing::Job_Files(
            work_.Path(), address, update::job::Firmware_And_Configuration, read_back, firmware_, bank1, bank2_);
        // The job is written to the work folder as a file, and its path is returned, so Start
        // reads it from disk as the updater would.
        update::Compile_XML_Parameter_New_Boot(request, work_.Path());
        return update::Update_Job_Path(work_.Path());
    }

    // Polls every 10 ms for up to 60 seconds and returns the last state, even if it has not
    // finished, so the test's own check on `finished` reports a hang.
    static Run_State Wait_For_End(const Update_Runner& runner)
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        Run_State state = runner.State();
        while (!state.finished && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            state = runner.State();
        }
        return state;
    }

    // The stages in operation order, for comparing the whole run with ElementsAre.
    static std::vector<Stage> Stages(const Run_State& state)
    {
        std::vector<Stage> stages;
        for (const Operation_State& op : state.operations) stages.push_back(op.stage);
        return stages;
    }

    test::Temp_Dir work_;
    // The files here are smaller than in the protocol test, so each run finishes quickly even over
    // a lossy link.
    const Bytes firmware_ = Random_Bytes(64 * 1024, 1);
    const Bytes bank1_ = Random_Bytes(2048, 2);
    const Bytes bank2_ = Random_Bytes(5000, 3);
};

TEST_F(Update_Runner_Test, TakesEachOperationToDoneWithItsProgressAndLogsIt)
{
    // 10 % loss makes the runner retry, and its progress and log must still come out whole.
    Sim_Process sim(LANTROV_DEVICE_SIM, {"--loss", "10"});
    std::vector<std::string> echoed;
    // The lock keeps `echoed` consistent if the runner emits lines from another thread.
    std::mutex echo_mutex;
    Run_State state;
    {
        Update_Runner runner([&](const std::string& line) {
            std::lock_guard lock(echo_mutex);
            echoed.push_back(line);
        });
        runner.Start(Job(sim.Address(), true, bank1_));
        state = Wait_For_End(runner);
    }
    ASSERT_TRUE(state.finished);
    EXPECT_TRUE(state.success) << state.failure;
    EXPECT_EQ(state.failure, "");
    EXPECT_EQ(state.device, sim.Address());
    EXPECT_THAT(Stages(state), ElementsAre(Stage::Done, Stage::Done, Stage::Done));
    const std::uint64_t sizes[] = {firmware_.size(), bank1_.size(), bank2_.size()};
    for (std::size_t i = 0; i < 3; ++i) {
        // Read-back doubles each operation's total, for example 2 * 5000 = 10000 for bank 2.
        EXPECT_EQ(state.operations[i].total, 2 * sizes[i]) << "read back doubles the work";
        EXPECT_EQ(state.operations[i].done, state.operations[i].total);
    }
    EXPECT_EQ(state.Done(), state.Total());
    EXPECT_THAT(state.log, ::testing::Contains(HasSubstr("Operation 2 (bank 1 at 0x07000): sending " + work_ / "PROJECT/bin/bank1.bin")));
    EXPECT_THAT(state.log, ::testing::Contains("Operation 3 (bank 2 at 0x80000): 5000 bytes written and read back identical."));
    EXPECT_EQ(state.log.back(), "Update complete: every operation succeeded.");
    // Every log line must also have gone to the echo callback, in the same order.
    EXPECT_EQ(echoed, state.log);
}

TEST_F(Update_Runner_Test, ARefusalOrACancelEndsTheRunAsFailedNamingTheOperation)
{
    {
        Sim_Process sim(LANTROV_DEVICE_SIM, {});
        Update_Runner runner;
        // A zero-filled bank 1 is refused while Start checks the job, so the state is final
        // without waiting.
        runner.Start(Job(sim.Address(), false, Bytes(2000, 0)));
        const Run_State state = runner.State();  // refused within Start
        EXPECT_TRUE(state.finished);
        EXPECT_FALSE(state.success);
        // Only the refused operation is marked Failed; the other two stay Waiting because nothing
        // ran.
        EXPECT_THAT(Stages(state), ElementsAre(Stage::Waiting, Stage::Failed, Stage::Waiting));
        EXPECT_THAT(state.failure, HasSubstr("Operation 2 (bank 1 at 0x07000): the file"));
        EXPECT_THAT(state.failure, HasSubstr("Nothing was sent to the device."));
        EXPECT_THAT(sim.Stop(), HasSubstr("received 0 datagrams"));
    }
    {
        Sim_Process sim(LANTROV_DEVICE_SIM, {"--die-after", "20"});
        Update_Runner runner;
        runner.Start(Job(sim.Address(), false, bank1_));
        // The cancel comes right after Start, while the firmware, the first operation, is still in
        // progress.
        runner.Cancel();
        const Run_State state = Wait_For_End(runner);
        EXPECT_TRUE(state.finished);
        EXPECT_FALSE(state.success);
        // The runner's failure text ends with a period, unlike the message Run_Update gives for
        // the same cancel.
        EXPECT_EQ(state.failure, "Operation 1 (firmware at 0x08000): cancelled.");
        EXPECT_EQ(state.operations[0].stage, Stage::Failed);
        EXPECT_EQ(state.log.back(), "Update failed.");
    }
}

}  // namespace
}  // namespace lantrov::device
