#include "update/start_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lantrov::update {
namespace {

using namespace std::chrono_literals;
using test::Read_Bytes;
using test::Temp_Dir;
using test::Write_Bytes;
using Clock = std::chrono::steady_clock;

// The state letter of /proc/PID/stat ('R', 'S', 'Z', ...), or 0 when no such process exists.
char Process_State(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= line.size()) return 0;
    return line[name_end + 2];
}

// The pid a child wrote with `echo $$ > path`, waiting a while for it to appear.
pid_t Read_Pid(const std::string& path)
{
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
        const std::string text = Read_Bytes(path);
        if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

std::string Link_Target(const std::string& path)
{
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(path, ec);
    return ec ? std::string() : target.string();
}

TEST(Start_Program, ProgramThatEndsAtOnceIsWaitedForAndReaped)
{
    Temp_Dir dir;
    const std::string out = dir / "out";
    const auto start = Clock::now();
    Start_Program("/bin/sh", "-c \"echo $$ > " + out + "\"", false);
    EXPECT_LT(Clock::now() - start, 10s) << "waited although the program had ended";

    const std::string text = Read_Bytes(out);
    ASSERT_FALSE(text.empty()) << "the program did not run to its end";
    const pid_t pid = static_cast<pid_t>(std::stol(text));
    EXPECT_EQ(Process_State(pid), 0) << "the ended program was not reaped";
}

struct Argument_Case {
    const char* name;
    std::string parameter;
    std::string argv;  // each argument in brackets
};

void PrintTo(const Argument_Case& c, std::ostream* os) { *os << c.name; }

class Start_Program_Arguments : public ::testing::TestWithParam<Argument_Case> {};

TEST_P(Start_Program_Arguments, ReachTheProgramAsACommandLineIsRead)
{
    Temp_Dir dir;
    const std::string script = dir / "args.sh";
    const std::string out = dir / "argv";
    Write_Bytes(script, "#!/bin/sh\nout=$1\nshift\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$out\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    Start_Program(script, out + " " + GetParam().parameter, true);
    EXPECT_EQ(Read_Bytes(out), GetParam().argv) << "parameter: " << GetParam().parameter;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Start_Program_Arguments,
    ::testing::Values(
        Argument_Case{"no_arguments", "", ""},
        Argument_Case{"blanks_and_tabs_separate", "  a   b\tc  ", "[a][b][c]"},
        Argument_Case{"quotes_group", "\"a b\" c", "[a b][c]"},
        Argument_Case{"quotes_inside_an_argument", "x\"y z\"w", "[xy zw]"},
        Argument_Case{"empty_quotes_are_an_empty_argument", "\"\" end", "[][end]"},
        Argument_Case{"unclosed_quote_runs_to_the_end", "\"open  to the end", "[open  to the end]"},
        Argument_Case{"backslash_quote_is_a_quote", "a\\\"b \\\"", "[a\"b][\"]"},
        Argument_Case{"lone_backslashes_stay", "a\\b c\\\\", "[a\\b][c\\\\]"},
        Argument_Case{"double_backslash_before_closing_quote", "\"C:\\dir\\\\\" next", "[C:\\dir\\][next]"},
        Argument_Case{"single_quotes_are_plain", "'a b'", "['a][b']"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Start_Program, HiddenProgramGetsNoTerminalAndTheOffscreenPlatform)
{
    // A descriptor of ours without close-on-exec must not reach the program either way.
    const int own_fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(own_fd, 3);
    const std::string own = std::to_string(own_fd);

    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string inherited = std::string(platform != nullptr ? platform : "") + "\n" +
                                  Link_Target("/proc/self/fd/0") + "\n" + Link_Target("/proc/self/fd/1") +
                                  "\n" + Link_Target("/proc/self/fd/2") + "\nclosed\n";

    for (const bool tipo : {true, false}) {
        SCOPED_TRACE(tipo ? "hidden" : "shown");
        Temp_Dir dir;
        const std::string out = dir / "seen";
        Start_Program("/bin/sh",
                      "-c \"f=closed; [ -e /proc/$$/fd/" + own + " ] && f=open; "
                      "i=$(readlink /proc/$$/fd/0); o=$(readlink /proc/$$/fd/1); e=$(readlink /proc/$$/fd/2); "
                      "printf '%s\\n' \\\"${QT_QPA_PLATFORM-}\\\" \\\"$i\\\" \\\"$o\\\" \\\"$e\\\" \\\"$f\\\" > " +
                          out + "\"",
                      tipo);
        EXPECT_EQ(Read_Bytes(out), tipo ? "offscreen\n/dev/null\n/dev/null\n/dev/null\nclosed\n" : inherited);
    }
    ::close(own_fd);
}

TEST(Start_Program, ProgramThatCannotStartReturnsAtOnce)
{
    Temp_Dir dir;
    Write_Bytes(dir / "not_executable", "#!/bin/sh\nexit 0\n");
    for (const std::string& program : {dir / "missing", dir / "not_executable", dir.Path(), std::string()}) {
        SCOPED_TRACE(program);
        const auto start = Clock::now();
        Start_Program(program, "", false);
        EXPECT_LT(Clock::now() - start, 5s);
    }
}

TEST(Start_Program, ProgramOutlivingTheLimitKeepsRunningAndIsReapedWhenItEnds)
{
    Temp_Dir dir;
    const std::string pid_file = dir / "pid";
    const auto start = Clock::now();
    Start_Program("/bin/sh", "-c \"echo $$ > " + pid_file + "; exec sleep 30\"", true, 300ms);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 10s);

    const pid_t pid = Read_Pid(pid_file);
    ASSERT_GT(pid, 0);
    const char state = Process_State(pid);
    EXPECT_TRUE(state != 0 && state != 'Z') << "state " << state;

    // End it. Nothing in this test waits for it, so it can vanish from /proc only
    // when Start_Program's side reaps it; a zombie would stay in state Z.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const auto deadline = Clock::now() + 10s;
    while (Process_State(pid) != 0 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(Process_State(pid), 0) << "the ended program was left unreaped";
    errno = 0;
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace lantrov::update
