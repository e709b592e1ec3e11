// The real program, ended by the system: it closes its main window as the
// user would, so the settings are saved, once.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace lantrov::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous: only a program that hangs takes this long.
constexpr auto Hang_Limit = 60s;

// Whether process `pid` has a handler of its own for `signal_number`.
bool Catches(pid_t pid, int signal_number)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigCgt:")) return (std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1)) & 1;
    }
    return false;
}

// The names of the files that were written or renamed into place, as `watch` saw them.
std::vector<std::string> Written_Files(int watch)
{
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t length; (length = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0) names.emplace_back(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    return names;
}

TEST(Termination, SignalsSaveTheSettingsOnceAndEndTheProgram)
{
    for (const int signal_number : {SIGTERM, SIGHUP}) {
        const std::string what = ::strsignal(signal_number);
        test::Temp_Dir dir;
        // The program keeps its workspace beside itself.
        const std::string program = dir / "lantrov";
        fs::copy_file(LANTROV_PROGRAM, program);
        test::Write_Bytes(dir / "Lantrov.xml", "<c><lastproj><projectname>Line1</projectname></lastproj>"
                                               "<lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd>"
                                               "<lastinternet><enable_jump_field_tables>1</enable_jump_field_tables>"
                                               "</lastinternet></c>");
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, dir.Path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO), 0);

        std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen"};
        for (char** variable = environ; *variable; ++variable) {
            if (!std::string_view(*variable).starts_with("QT_QPA_PLATFORM=")) environment.emplace_back(*variable);
        }
        std::vector<char*> envp;
        for (std::string& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

        // Sent once the program has its handler, so the signal cannot end it unhandled.
        int status = 0;
        bool ended = false;
        for (const auto start = std::chrono::steady_clock::now();
             !Catches(pid, signal_number) && std::chrono::steady_clock::now() - start < Hang_Limit;) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_FALSE(ended) << what << ": the program ended by itself, status " << status;
        ::kill(pid, signal_number);
        for (const auto start = std::chrono::steady_clock::now();
             !ended && std::chrono::steady_clock::now() - start < Hang_Limit;) {
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) std::this_thread::sleep_for(10ms);
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            FAIL() << what << ": the program did not end";
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": status " << status;

        const std::vector<std::string> written = Written_Files(watch);
        ::close(watch);
        EXPECT_EQ(std::count(written.begin(), written.end(), "Lantrov.xml"), 1) << what;
        const std::string saved = test::Read_Bytes(dir / "Lantrov.xml");
        for (const char* setting : {"<Conf_Settings>", "<projectname>Line1</projectname>",
                                    "<ipaddress>10.0.0.7</ipaddress>",
                                    "<enable_jump_field_tables>1</enable_jump_field_tables>"}) {
            EXPECT_NE(saved.find(setting), std::string::npos) << what << ": " << setting << " in " << saved;
        }
    }
}

}  // namespace
}  // namespace lantrov::app
