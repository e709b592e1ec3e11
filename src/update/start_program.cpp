#include "update/start_program.h"

#include <cerrno>
#include <csignal>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lantrov::update {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Poll_Interval_Ms = 10;

std::vector<std::string> Split_Command_Line(std::string_view text)
{
    std::vector<std::string> args;
    std::string current;
    bool in_arg = false;
    bool quoted = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            std::size_t count = 0;
            while (i < text.size() && text[i] == '\\') {
                ++count;
                ++i;
            }
            if (i < text.size() && text[i] == '"') {
                current.append(count / 2, '\\');
                if (count % 2 == 1) {
                    current += '"';
                    ++i;
                }
                // After an even number the quote opens or closes a quoted part next round.
            } else {
                current.append(count, '\\');
            }
            in_arg = true;
        } else if (c == '"') {
            quoted = !quoted;
            in_arg = true;
            ++i;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_arg) args.push_back(std::exchange(current, {}));
            in_arg = false;
            ++i;
        } else {
            current += c;
            in_arg = true;
            ++i;
        }
    }
    if (in_arg) args.push_back(std::move(current));
    return args;
}

class Spawn_Actions {
public:
    Spawn_Actions() { ::posix_spawn_file_actions_init(&actions_); }
    ~Spawn_Actions() { ::posix_spawn_file_actions_destroy(&actions_); }
    Spawn_Actions(const Spawn_Actions&) = delete;
    Spawn_Actions& operator=(const Spawn_Actions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class Spawn_Attributes {
public:
    Spawn_Attributes() { ::posix_spawnattr_init(&attr_); }
    ~Spawn_Attributes() { ::posix_spawnattr_destroy(&attr_); }
    Spawn_Attributes(const Spawn_Attributes&) = delete;
    Spawn_Attributes& operator=(const Spawn_Attributes&) = delete;
    posix_spawnattr_t* get() { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

// Starts the program; the process id, or -1 when it cannot be started.
pid_t Spawn(const std::string& program, const std::string& parameter, bool hidden)
{
    std::vector<std::string> args = Split_Command_Line(parameter);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_texts;
    std::vector<char*> envp;
    if (hidden) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (!std::string_view(*entry).starts_with("QT_QPA_PLATFORM=")) env_texts.emplace_back(*entry);
        }
        env_texts.emplace_back("QT_QPA_PLATFORM=offscreen");
        for (std::string& text : env_texts) envp.push_back(text.data());
        envp.push_back(nullptr);
    }

    Spawn_Actions actions;
    if (hidden) {
        ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0);
    }
    // The program gets no other descriptor of ours, even one opened without close-on-exec.
    ::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);

    // A fresh program starts with no blocked signals and default dispositions,
    // whatever this process ignores (SIGPIPE, for one) or blocks.
    Spawn_Attributes attr;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(attr.get(), &none);
    ::posix_spawnattr_setsigdefault(attr.get(), &all);
    ::posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), actions.get(), attr.get(), argv.data(),
                                 hidden ? envp.data() : environ);
    return rc == 0 ? pid : -1;
}

// The started process, watched through a pidfd when the kernel offers one. A
// pidfd names this very process, so a wait on it can never reap another child
// that happens to get the same pid after someone else reaped this one.
struct Child {
    pid_t pid;
    int pidfd;
};

int Wait(const Child& child, siginfo_t& info, int options)
{
    int rc;
    do {
        rc = child.pidfd >= 0 ? ::waitid(P_PIDFD, static_cast<id_t>(child.pidfd), &info, WEXITED | options)
                              : ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | options);
    } while (rc == -1 && errno == EINTR);
    return rc;
}

// Reaps the child when it has ended. Also true when it is no longer ours to
// wait for (someone else reaped it, or SIGCHLD is ignored).
bool Has_Ended(const Child& child)
{
    siginfo_t info{};
    if (Wait(child, info, WNOHANG) == -1) return true;
    return info.si_pid != 0;
}

void Pause(const Child& child)
{
    if (child.pidfd >= 0) {
        // Wakes early when the process ends.
        pollfd watch{child.pidfd, POLLIN, 0};
        ::poll(&watch, 1, Poll_Interval_Ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(Poll_Interval_Ms));
    }
}

void Close(const Child& child)
{
    if (child.pidfd >= 0) ::close(child.pidfd);
}

// Leaves a still running child to a thread of its own that reaps it when it
// ends, so it never stays behind as a zombie.
void Reap_In_Background(const Child& child)
{
    try {
        std::thread([child] {
            siginfo_t info{};
            Wait(child, info, 0);
            Close(child);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays unreaped until this program ends.
        Close(child);
    }
}

}  // namespace

void Start_Program(const std::string& NomeSW, const std::string& Parameter, bool tipo,
                   std::chrono::milliseconds limit)
{
    const pid_t pid = Spawn(NomeSW, Parameter, tipo);
    if (pid <= 0) return;
    const Child child{pid, static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))};

    const auto start = Clock::now();
    while (!Has_Ended(child)) {
        if (Clock::now() - start >= limit) {
            Reap_In_Background(child);
            return;
        }
        Pause(child);
    }
    Close(child);
}

}  // namespace lantrov::update
