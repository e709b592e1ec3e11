/*
 * Runs the device simulator as a child process so tests have a real device to talk to. The
 * constructor makes a private dump folder and picks a random loopback address. It then starts the
 * program and reads its standard output through a pipe until the first line arrives, retrying on a
 * new address unless that output contains "ready". Stop sends SIGTERM, collects the rest of the
 * output until the pipe closes, and reaps the child. The destructor stops a child that is still
 * running and deletes the dump folder, so any Read_Dump must come before the object goes away.
 */
#pragma once

// Runs lantrov-device-sim as a child process on a loopback address of its
// own (127.x.y.z), so parallel tests never share the fixed ports.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lantrov::device::testing {

class Sim_Process {
public:
    Sim_Process(const std::string& program, const std::vector<std::string>& options)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lantrov-device-sim-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string in place, which is why `pattern` is a mutable
        // copy.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a dump folder");
        dump_ = pattern;
        std::mt19937 random(std::random_device{}());
        // An address taken by another test makes the simulator end at once: take another.
        for (int attempt = 0; attempt < 20; ++attempt) {
            address_ = "127." + std::to_string(1 + random() % 254) + "." + std::to_string(random() % 256) + "." +
                       std::to_string(2 + random() % 253);
            std::vector<std::string> args{program, "--dump", dump_, "--address", address_};
            args.insert(args.end(), options.begin(), options.end());
            // Start returns false when the child gives no "ready" line; the loop then tries a
            // fresh address.
            if (Start(args)) return;
        }
        // Twenty failed starts in a row end the test with an exception instead of a hang.
        throw std::runtime_error("the simulator did not start on any address");
    }

    ~Sim_Process()
    {
        // pid_ is above zero only while a started child has not been stopped, so Stop never runs
        // twice.
        if (pid_ > 0) Stop();
        std::error_code ignored;
        std::filesystem::remove_all(dump_, ignored);
    }
    // Copies are deleted because two owners would each signal and reap the same child and delete
    // the same folder.
    Sim_Process(const Sim_Process&) = delete;
    Sim_Process& operator=(const Sim_Process&) = delete;

    const std::string& Address() const { return address_; }
    const std::string& Dump() const { return dump_; }

    // Ends it with SIGTERM, as a user would; gives what it printed after "ready".
    std::string Stop()
    {
        ::kill(pid_, SIGTERM);
        std::string rest;
        char buffer[4096];
        // Reading to end of file waits until the child closes its output, which is when it has
        // exited.
        for (ssize_t n; (n = ::read(output_, buffer, sizeof buffer)) > 0;) rest.append(buffer, std::size_t(n));
        ::close(output_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // pid_ = -1 marks the child as reaped so the destructor leaves it alone.
        pid_ = -1;
        return rest;
    }

    std::string Read_Dump(const std::string& name) const
    {
        std::ifstream in(dump_ + "/" + name, std::ios::binary);
        // A dump that does not exist reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    bool Start(const std::vector<std::string>& args)
    {
        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0) throw std::runtime_error("cannot make a pipe");
        pid_ = ::fork();
        // The child sends its standard output into the pipe and runs the simulator; _exit(127)
        // ends a child whose execv failed, so it never carries on as the test.
        if (pid_ == 0) {
            ::dup2(pipe_ends[1], STDOUT_FILENO);
            ::close(pipe_ends[0]);
            ::close(pipe_ends[1]);
            std::vector<char*> argv;
            // execv takes char* pointers; the strings in `args` outlive the call because only the
            // exec or _exit follows.
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipe_ends[1]);
        output_ = pipe_ends[0];
        std::string seen;
        char buffer[256];
        // Output is collected until the first newline; 20 seconds without output, or the pipe
        // closing, ends the wait early.
        while (seen.find('\n') == std::string::npos) {
            pollfd readable{output_, POLLIN, 0};
            if (::poll(&readable, 1, 20000) <= 0) break;
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, std::size_t(n));
        }
        // A start counts as good only if "ready" appears in the output read so far; otherwise the
        // child is killed and reaped and the pipe is closed.
        if (seen.find("ready") != std::string::npos) return true;
        ::close(output_);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return false;
    }

    std::string dump_;
    std::string address_;
    pid_t pid_ = -1;
    int output_ = -1;
};

}  // namespace lantrov::device::testing
