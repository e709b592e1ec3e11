/*
 * Runs lantrov-cli through Cli on project folders built in a temporary directory. It checks the
 * exit status, the printed text and the bank files left in the project's bin folder. Make_Project
 * writes ParGen.xml and OPC_UA_Client.xml with one read variable, and a case can vary the
 * variable's position and the IP1 value. The cases cover a passing check, compile and dump;
 * failures that print a reason and write no bank 1; a compile that replaces both banks or neither;
 * project files that exist but cannot be read; and usage errors.
 */
#include "support/temp_dir.h"
#include "tools/cli_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace lantrov {
namespace {

namespace fs = std::filesystem;

using test::Cli;
using test::Cli_Run;
using test::Quoted;

// One enabled server with one enabled Int16 read variable. Make_Project replaces the POSITION
// placeholder, and the server address reappears as a string in the compiled bank 2.
const char* const Client_File =
    "<OPC_UA_Client><OPC_UA_Server_List><OPC_UA_Server Enable=\"1\" ServerAddress=\"opc.tcp://plc:4840\" "
    "Authorization=\"Anonymous\" UserName=\"\" Password=\"\" Certificate=\"\" PrivateKey=\"\" "
    "SecurityType=\"None\" SecurityPolicy=\"None\" Mnemonic=\"\"><OPC_UA_Variables><OPC_UA_Read_Var>"
    "<Variable Enable=\"1\" DisplayName=\"Speed\" NodeType=\"Numeric\" NodeID=\"5\" VarType=\"Int16\" "
    "NameSpaceIndex=\"1\" VarArray=\"Variable\" Start=\"0\" Length=\"0\" OnChange=\"0\" OnCMD=\"0\" OnTimer=\"0\" "
    "Time=\"1000\" Position=\"POSITION\" StartBit=\"0\" Swap=\"0\" Swap_Word=\"0\" Swap_All=\"0\" Mnemonic=\"\"/>"
    "</OPC_UA_Read_Var><OPC_UA_Write_Var/></OPC_UA_Variables></OPC_UA_Server></OPC_UA_Server_List>"
    "</OPC_UA_Client>";

// A project folder as the configurator makes it, with the read variable at `position`.
std::string Make_Project(const test::Temp_Dir& dir, const std::string& position, const std::string& ip1 = "10")
{
    // Every call writes into the same Line1 folder of dir, so calling it again overwrites both XML
    // files of an existing project; create_directories succeeds when the folders already exist.
    const std::string project = dir / "Line1";
    fs::create_directories(project + "/bin");
    test::Write_Bytes(project + "/ParGen.xml",
                      "<Par_Gen><OPC_UA_Client_IP1>" + ip1 + "</OPC_UA_Client_IP1><NTP_Server_URL>10.1.2.3"
                      "</NTP_Server_URL></Par_Gen>");
    std::string client = Client_File;
    // Replaces the 8 characters of POSITION with the given text. For example "0" gives
    // Position="0", while "x" or "1500" make the variable invalid.
    client.replace(client.find("POSITION"), 8, position);
    test::Write_Bytes(project + "/OPC_UA_Client.xml", client);
    return project;
}

TEST(Lantrov_Cli, CompilesChecksAndDumpsAProject)
{
    test::Temp_Dir dir;
    const std::string project = Make_Project(dir, "0");

    const Cli_Run check = Cli("check " + Quoted(project));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "all checks pass\n");

    const Cli_Run compile = Cli("compile " + Quoted(project));
    ASSERT_EQ(compile.status, 0) << compile.output;
    // Bank 1 has a fixed size of 2048 bytes here, while bank 2 grows with the strings the project
    // holds.
    EXPECT_EQ(fs::file_size(project + "/bin/bank1.bin"), 2048u);
    // 16 header + 40 server + 36 variable + empty text + "10.1.2.3\0" + "opc.tcp://plc:4840\0"
    EXPECT_EQ(fs::file_size(project + "/bin/bank2.bin"), 16u + 40 + 36 + 1 + 9 + 19);
    // The compiler reports the bank 2 size it wrote: 16 + 40 + 36 + 1 + 9 + 19 = 121, the same as
    // the file size checked above.
    EXPECT_NE(compile.output.find("bank2.bin (121 bytes)"), std::string::npos) << compile.output;

    const Cli_Run bank1 = Cli("dump " + Quoted(project + "/bin/bank1.bin"));
    EXPECT_EQ(bank1.status, 0);
    // The dump names each bank 1 field; the ip_address line carries the 10 written as IP1 by
    // Make_Project.
    EXPECT_NE(bank1.output.find("ip_address            10.168.0.10"), std::string::npos) << bank1.output;
    EXPECT_NE(bank1.output.find("(ok)"), std::string::npos) << bank1.output;

    const Cli_Run bank2 = Cli("dump " + Quoted(project + "/bin/bank2.bin"));
    EXPECT_EQ(bank2.status, 0);
    EXPECT_NE(bank2.output.find("\"opc.tcp://plc:4840\""), std::string::npos) << bank2.output;
    EXPECT_NE(bank2.output.find("\"10.1.2.3\""), std::string::npos) << bank2.output;
}

TEST(Lantrov_Cli, FailuresSayWhyAndWriteNothing)
{
    const struct {
        const char* name;
        std::string position;
        std::string ip1;
        std::string command;
        int status;
        std::string message;
    } cases[] = {
        {"parameter check", "0", "256", "check", 1,
         "ParGen.xml: Error OPC UA Client!! IP Address 1 must be between 0 and 255\n"},
        {"variable check", "1500", "10", "check", 1,
         "OPC_UA_Client.xml: Error in Server Number 1 in Read Variable 1!! Position must be between 0 and 1499\n"},
        {"compile of a bad position", "x", "10", "compile", 1, "Position"},
        {"broken parameter file", "0", "<", "compile", 1, "ParGen.xml\" is not valid XML"},
    };
    for (const auto& c : cases) {
        test::Temp_Dir dir;
        const std::string project = Make_Project(dir, c.position, c.ip1);
        const Cli_Run run = Cli(c.command + " " + Quoted(project));
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << ": " << run.output;
        // bank1.bin is the file a compile writes, so its absence shows that a failing run stopped
        // before writing any output.
        EXPECT_FALSE(fs::exists(project + "/bin/bank1.bin")) << c.name;
    }
}

// Compiles once, then sets IP1 to 11 so that a new compile would give a different bank 1. Bank 1
// must keep its old bytes whenever bank 2 or bank 1 itself cannot be written.
TEST(Lantrov_Cli, CompileReplacesBothBanksOrNeither)
{
    test::Temp_Dir dir;
    const std::string project = Make_Project(dir, "0");
    ASSERT_EQ(Cli("compile " + Quoted(project)).status, 0);
    const std::string bank1 = test::Read_Bytes(project + "/bin/bank1.bin");
    // Make_Project rewrites the XML files in the same Line1 folder, so project still names this
    // folder.
    Make_Project(dir, "0", "11");  // a new address: the next bank 1 differs

    // bank2.bin cannot be written: bank 1 stays the one that matches the old bank 2.
    fs::remove(project + "/bin/bank2.bin");
    // A directory standing where bank2.bin goes makes that write fail.
    fs::create_directory(project + "/bin/bank2.bin");
    const Cli_Run blocked = Cli("compile " + Quoted(project));
    EXPECT_EQ(blocked.status, 1) << blocked.output;
    EXPECT_NE(blocked.output.find("bank2.bin"), std::string::npos) << blocked.output;
    EXPECT_EQ(test::Read_Bytes(project + "/bin/bank1.bin"), bank1);

    // A read-only bank 1 is refused, not replaced behind the user's back.
    fs::remove(project + "/bin/bank2.bin");
    // Makes bank 1 read-only for everyone. The compile must fail with the system's permission
    // error, and because bank2.bin was removed just before, it must not create a new bank 2
    // either.
    fs::permissions(project + "/bin/bank1.bin", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Cli_Run read_only = Cli("compile " + Quoted(project));
    EXPECT_EQ(read_only.status, 1) << read_only.output;
    EXPECT_NE(read_only.output.find("Permission denied"), std::string::npos) << read_only.output;
    EXPECT_EQ(test::Read_Bytes(project + "/bin/bank1.bin"), bank1);
    EXPECT_FALSE(fs::exists(project + "/bin/bank2.bin"));
}

TEST(Lantrov_Cli, ProjectFileThatIsThereButUnreadableStopsTheCompile)
{
    // Only a path with nothing at it is a missing file; anything else that
    // cannot be read would otherwise compile into an empty configuration.
    const struct {
        const char* name;
        const char* file;
        std::function<void(const std::string&)> make;
        const char* reason;
    } cases[] = {
        {"folder", "OPC_UA_Client.xml", [](const std::string& p) { fs::create_directory(p); }, "Is a directory"},
        {"broken link", "OPC_UA_Client.xml", [](const std::string& p) { fs::create_symlink("gone.xml", p); },
         "No such file or directory"},
        {"link loop", "ParGen.xml", [](const std::string& p) { fs::create_symlink(fs::path(p).filename(), p); },
         "Too many levels of symbolic links"},
        {"larger than a project file", "ParGen.xml",
         [](const std::string& p) {
             test::Write_Bytes(p, "");
             // Sets the size to 2^36 bytes (64 GiB) without writing any data. The compile must
             // then refuse the file by its size, with a "larger than" message.
             fs::resize_file(p, 1ull << 36);
         },
         "larger than"},
    };
    for (const auto& c : cases) {
        test::Temp_Dir dir;
        const std::string project = Make_Project(dir, "0");
        const std::string path = project + "/" + c.file;
        // The good file is removed first so that make can put a folder, a link or an oversized
        // file in its place.
        fs::remove(path);
        c.make(path);
        const Cli_Run run = Cli("compile " + Quoted(project));
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.output;
        // The message must name the full path of the file as well as the reason the system gives.
        EXPECT_NE(run.output.find(path), std::string::npos) << c.name << ": " << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.name << ": " << run.output;
        EXPECT_FALSE(fs::exists(project + "/bin/bank2.bin")) << c.name;
    }
}

// Exit status 2 marks bad usage (no command, an unknown command), 0 a help request, and 1 a valid
// command that fails, such as compiling a folder that does not exist or dumping a missing bank
// file.
TEST(Lantrov_Cli, UsageErrors)
{
    test::Temp_Dir dir;
    EXPECT_EQ(Cli("").status, 2);
    EXPECT_EQ(Cli("frobnicate x").status, 2);
    EXPECT_EQ(Cli("--help").status, 0);
    const Cli_Run missing = Cli("compile " + Quoted(dir / "nothing"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("is not a project folder"), std::string::npos) << missing.output;
    EXPECT_EQ(Cli("dump " + Quoted(dir / "nothing.bin")).status, 1);
}

}  // namespace
}  // namespace lantrov
