#pragma once

// The node-opcua test server of tests/peers, started on 127.0.0.1 with a
// free port and its own PKI folder, stopped with SIGTERM.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/loopback.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace lantrov::test {

class TOpcua_Peer {
public:
    // Starts the server and waits for its "READY" line. The free port is
    // chosen before node binds it, so another process may take it first: a
    // server that ends before it is ready is started again on another port.
    // `options` are more arguments for the server, e.g. its limits.
    // Empty when it runs; otherwise why it does not.
    std::string Start(const std::string& pki_dir, int big_folder_size = 100, const std::vector<std::string>& options = {})
    {
        const std::filesystem::path peers = std::filesystem::path(LANTROV_SOURCE_DIR) / "tests" / "peers";
        if (!std::filesystem::exists(peers / "node_modules" / "node-opcua")) return "node-opcua is not installed in tests/peers";
        std::filesystem::create_directories(pki_dir);
        const std::string log = pki_dir + "/server.log";
        for (int attempt = 0; attempt < 3; ++attempt) {
            switch (Start_Once((peers / "opcua_server.js").string(), pki_dir, big_folder_size, options, log)) {
            case TStart::Ready: return {};
            case TStart::Ended: continue;
            case TStart::Failed: return "the OPC UA test server did not start; see " + log;
            }
        }
        return "the OPC UA test server ended before it was ready, three times; see " + log;
    }

    ~TOpcua_Peer() { Stop(); }

    void Stop()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    int Port() const { return port_; }

    // Flags for node itself, given before the script, for the next Start.
    std::vector<std::string> node_flags;
    // The port of the next Start; 0 for a free one.
    int fixed_port = 0;
    std::string Url() const { return "opc.tcp://127.0.0.1:" + std::to_string(port_); }

private:
    enum class TStart { Ready, Ended, Failed };

    // One start on a fresh port. Loading node-opcua takes seconds, and longer
    // on a busy machine: the wait for "READY" is a hang detector of three minutes.
    TStart Start_Once(const std::string& script, const std::string& pki_dir, int big_folder_size,
                      const std::vector<std::string>& options, const std::string& log)
    {
        port_ = fixed_port != 0 ? fixed_port : Free_Port();
        const std::string port = std::to_string(port_);
        const std::string big = std::to_string(big_folder_size);
        std::vector<char*> argv{const_cast<char*>("node")};
        for (const std::string& flag : node_flags) argv.push_back(const_cast<char*>(flag.c_str()));
        for (const std::string* word : {&script, &Port_Flag, &port, &Pki_Flag, &pki_dir, &Big_Flag, &big}) {
            argv.push_back(const_cast<char*>(word->c_str()));
        }
        for (const std::string& option : options) argv.push_back(const_cast<char*>(option.c_str()));
        argv.push_back(nullptr);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return TStart::Failed;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        ::posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int spawned = ::posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            pid_ = -1;
            return TStart::Failed;
        }
        const std::string ready = "READY " + port;
        std::string seen;
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (seen.find(ready) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd watch{out[0], POLLIN, 0};
            if (::poll(&watch, 1, 500) <= 0) continue;
            char buffer[256];
            const ssize_t got = ::read(out[0], buffer, sizeof buffer);
            if (got <= 0) {
                ended = true;
                break;
            }
            seen.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(out[0]);
        if (seen.find(ready) != std::string::npos) return TStart::Ready;
        Stop();
        return ended ? TStart::Ended : TStart::Failed;
    }

    static inline const std::string Port_Flag = "--port";
    static inline const std::string Pki_Flag = "--pki";
    static inline const std::string Big_Flag = "--big";

    pid_t pid_ = -1;
    int port_ = 0;
};

// A variable the peer lists in its expected.json, keyed as
// "namespace|identifier type code|identifier text": a GUID in upper case, a
// byte string one character per byte, zero bytes included, as the browsing
// record's Node_ID_Text gives it.
struct TPeer_Variable {
    std::string key;
    int built_in_type = 0;  // the standard's built-in data type identifier, 0 for none
    int access_level = 0;
    std::string display_name;
};

// expected.json of the peer, turned into lines of hex fields by node itself.
inline std::vector<TPeer_Variable> Read_Peer_Variables(const std::string& file)
{
    const std::string script =
        "const e=require(process.argv[1]);"
        "const h=s=>Buffer.from(String(s),'utf8').toString('hex');"
        "for(const v of e.variables){"
        "let id=String(v.id);"
        "if(v.idType==='guid')id=id.toUpperCase();"
        "if(v.idType==='opaque')id=Buffer.from(id,'hex').toString('latin1');"
        "const t={numeric:0,string:3,guid:4,opaque:5}[v.idType];"
        "process.stdout.write([h(v.ns+'|'+t+'|'+id),v.dataType,v.accessLevel,h(v.displayName)].join(' ')+'\\n');}";
    const std::string command = "node -e \"" + script + "\" '" + file + "'";
    std::vector<TPeer_Variable> variables;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return variables;
    std::string output;
    char buffer[65536];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    ::pclose(pipe);
    const auto unhex = [](const std::string& hex) {
        std::string bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return bytes;
    };
    std::istringstream lines(output);
    std::string key, name;
    int built_in = 0, access = 0;
    while (lines >> key >> built_in >> access >> name) variables.push_back({unhex(key), built_in, access, unhex(name)});
    return variables;
}

// One test server for a whole test suite, with `Big_Folder_Size` variables in
// its Big folder. Its tests are skipped when it cannot start, except on CI,
// where the install script provides it and its absence is a failure.
template <int Big_Folder_Size>
class TPeer_Suite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pki_ = std::make_unique<Temp_Dir>();
        peer_ = std::make_unique<TOpcua_Peer>();
        problem_ = peer_->Start(pki_->Path(), Big_Folder_Size);
    }
    static void TearDownTestSuite()
    {
        peer_.reset();
        pki_.reset();
    }
    void SetUp() override
    {
        if (!problem_.empty() && std::getenv("CI")) FAIL() << problem_;
        if (!problem_.empty()) GTEST_SKIP() << problem_;
    }

    static std::string Url() { return peer_->Url(); }

    static inline std::unique_ptr<Temp_Dir> pki_;
    static inline std::unique_ptr<TOpcua_Peer> peer_;
    static inline std::string problem_;
};

}  // namespace lantrov::test
