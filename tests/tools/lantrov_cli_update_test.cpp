// lantrov-cli update against lantrov-device-sim on a loopback address of its own.
#include "device/sim_process.h"
#include "support/temp_dir.h"
#include "tools/cli_run.h"
#include "update/icmp_echo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace lantrov {
namespace {

namespace fs = std::filesystem;

// Why this system permits no echo requests; empty when it does.
std::string Echo_Unavailable()
{
    try {
        update::ICMP_Echo_Client().Echo("127.0.0.1", [] {});
    } catch (const update::Echo_Unavailable& error) {
        return std::string("lantrov-cli update checks the device with ICMP echo: ") + error.what();
    }
    return {};
}

using device::testing::Sim_Process;
using test::Cli_Run;
using test::Quoted;

// A copy of lantrov-cli in a workspace folder of its own, as it is installed
// beside the configurator, with an empty project (it compiles to the default
// banks).
class Cli_Update_Test : public ::testing::Test {
protected:
    // dir is declared before project, so it exists when project's initializer builds its path from
    // it. The copied program sits at the workspace root with MASTER beside PROJECTS, and the
    // missing-firmware case expects the firmware path inside that MASTER folder.
    Cli_Update_Test()
    {
        fs::copy_file(LANTROV_CLI, dir / "lantrov-cli");
        fs::create_directories(dir / "MASTER");
        fs::create_directories(project + "/bin");
    }

    Cli_Run Update(const std::string& arguments) const
    {
        return test::Run_Program(Quoted(dir / "lantrov-cli"), "update " + Quoted(project) + " " + arguments);
    }

    test::Temp_Dir dir;
    const std::string project = dir / "PROJECTS/Line1";
};

TEST_F(Cli_Update_Test, SendsTheConfigurationAndTheDeviceHoldsBothBanks)
{
    if (const std::string why = Echo_Unavailable(); !why.empty()) GTEST_SKIP() << why;
    // The simulator drops, duplicates and reorders datagrams, so the update has to deliver both
    // banks intact despite these faults.
    Sim_Process sim(LANTROV_DEVICE_SIM, {"--loss", "10", "--duplicate", "10", "--reorder", "10"});
    const Cli_Run run = Update("--ip " + sim.Address() + " --option 2 --read-back");
    ASSERT_EQ(run.status, 0) << run.output;

    const std::string bank1 = test::Read_Bytes(project + "/bin/bank1.bin");
    const std::string bank2 = test::Read_Bytes(project + "/bin/bank2.bin");
    ASSERT_EQ(bank1.size(), 2048u);
    ASSERT_FALSE(bank2.empty());
    const std::string memory = sim.Read_Dump("memory.bin");
    // The whole device memory is dumped: 0x100000 bytes. Bank 1 is expected at 0x07000 and bank 2
    // at 0x80000, the addresses the output names for operations 1 and 2.
    ASSERT_EQ(memory.size(), 0x100000u);
    EXPECT_EQ(memory.substr(0x07000, bank1.size()), bank1);
    EXPECT_EQ(memory.substr(0x80000, bank2.size()), bank2);
    // The firmware area at 0x08000 must still read as 0xFF bytes, since option 2 writes only the
    // two banks.
    EXPECT_EQ(memory.substr(0x08000, 16), std::string(16, '\xFF')) << "option 2 sends no firmware";
    // The simulator must log exactly two writes, bank 1 then bank 2, each marked verified.
    EXPECT_EQ(sim.Read_Dump("writes.txt"),
              "0x07000 2048 verified\n0x80000 " + std::to_string(bank2.size()) + " verified\n");

    for (const char* line : {"wrote ", "checking " , "Operation 1 (bank 1 at 0x07000): 4096 bytes to transfer\n",
                             "Operation 2 (bank 2 at 0x80000): 100%\n", "holds every file\n"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << " in\n" << run.output;
    }
}

TEST_F(Cli_Update_Test, FailuresNameWhatFailed)
{
    if (const std::string why = Echo_Unavailable(); !why.empty()) GTEST_SKIP() << why;
    // Nothing listens on this address, though it answers echo requests as every loopback address does.
    const Cli_Run silent = Update("--ip 127.0.0.213 --option 2");
    EXPECT_EQ(silent.status, 1) << silent.output;
    EXPECT_NE(silent.output.find("update failed: Operation 1 (bank 1 at 0x07000)"), std::string::npos)
        << silent.output;

    // No firmware in MASTER: refused before a single datagram.
    Sim_Process sim(LANTROV_DEVICE_SIM, {});
    // No --option is given here. The run is refused at a firmware operation whose file is absent
    // from MASTER, and sim.Stop then confirms that the simulator received no datagram.
    const Cli_Run refused = Update("--ip " + sim.Address());
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("refused before sending anything: Operation 1 (firmware at 0x08000)"),
              std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find(dir / "MASTER/SimQ7R41.sim"), std::string::npos) << refused.output;
    EXPECT_NE(sim.Stop().find("received 0 datagrams"), std::string::npos);
}

TEST_F(Cli_Update_Test, WrongUsageSendsAndWritesNothing)
{
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"", "update needs --ip ADDRESS"},
        {"--ip", "--ip needs a value"},
        {"--ip 127.0.0.1 --ip 127.0.0.2", "--ip is given twice"},
        {"--ip 127.0.0", "\"127.0.0\" is not an IPv4 address"},
        {"--ip localhost", "\"localhost\" is not an IPv4 address"},
        {"--ip 127.0.0.1 --option 3", "--option is 0, 1 or 2, not \"3\""},
        {"--ip 127.0.0.1 --read-back --read-back", "--read-back is given twice"},
        {"--ip 127.0.0.1 --verify", "unknown option \"--verify\""},
        {"other --ip 127.0.0.1", "update takes one project folder"},
    };
    // Every bad argument list must exit with 2 and leave no bank1.bin, so the arguments are
    // rejected before any compile.
    for (const auto& c : cases) {
        const Cli_Run run = Update(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
        EXPECT_FALSE(fs::exists(project + "/bin/bank1.bin")) << c.arguments;
    }
}

}  // namespace
}  // namespace lantrov
