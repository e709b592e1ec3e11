#include "app/version_check.h"
#include "app/web_links.h"

#include "support/loopback.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lantrov::app {
namespace {

using namespace std::chrono_literals;
using test::Read_Bytes;
using test::Temp_Dir;
using test::Write_Bytes;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Conv_Case {
    const char* name;
    std::string text;
    int expected;
};

void PrintTo(const Conv_Case& c, std::ostream* os) { *os << c.name; }

class Conv_Version_Test : public ::testing::TestWithParam<Conv_Case> {};

TEST_P(Conv_Version_Test, Converts)
{
    EXPECT_EQ(Conv_Version(GetParam().text), GetParam().expected) << "text: \"" << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Conv_Version_Test,
    ::testing::Values(
        Conv_Case{"bare_version", "1.001", 1001},
        Conv_Case{"after_the_first_blank", "VER. 1.002", 1002},
        Conv_Case{"lower_case_prefix", "ver. 2.000", 2000},
        Conv_Case{"no_version_offered", "VER. 0.000", 0},
        Conv_Case{"blanks_after_the_first_are_trimmed", "VER.   1.002  ", 1002},
        Conv_Case{"second_character_is_skipped", "1x234", 1234},
        Conv_Case{"non_ascii_separator_is_one_character", "1\xC2\xB7" "001", 1001},
        Conv_Case{"characters_after_the_fifth_are_ignored", "VER. 1.0025", 1002},
        Conv_Case{"too_short", "VER. 1.1", -1},
        Conv_Case{"two_digit_major", "VER. 10.01", -1},
        Conv_Case{"empty", "", -1},
        Conv_Case{"prefix_only", "VER.", -1},
        Conv_Case{"only_the_first_blank_counts", "A B 1.002", -1},
        Conv_Case{"letters", "VER. a.bcd", -1},
        Conv_Case{"sign_is_not_a_digit", "VER. 1.+01", -1},
        Conv_Case{"leading_minus", "VER. -.001", -1},
        Conv_Case{"inner_blank", "VER. 1.0 1", -1}),
    [](const auto& info) { return std::string(info.param.name); });

using test::Free_Port;

bool Accepts_Connections(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// python3 -m http.server on 127.0.0.1, serving a folder; its request log goes to a file.
class Http_Server {
public:
    Http_Server() : www_(dir_ / "www"), log_(dir_ / "requests.log"), port_(Free_Port())
    {
        fs::create_directories(www_ + "/home/download");
        const std::string port = std::to_string(port_);
        std::vector<std::string> args{"python3", "-m", "http.server", "--bind", "127.0.0.1", "--directory", www_, port};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        ::posix_spawn_file_actions_destroy(&actions);

        const auto deadline = Clock::now() + 10s;
        while (pid_ > 0 && Clock::now() < deadline) {
            if (Accepts_Connections(port_)) {
                ready_ = true;
                break;
            }
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    ~Http_Server()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Http_Server(const Http_Server&) = delete;
    Http_Server& operator=(const Http_Server&) = delete;

    bool Ready() const { return ready_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Where the server finds the version query; it ignores the query string.
    std::string Reply_Path() const { return www_ + "/home/download/GetversionSW.asp"; }
    std::string Log() const { return Read_Bytes(log_); }

private:
    Temp_Dir dir_;
    std::string www_;
    std::string log_;
    int port_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

class Check_Version_Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<Http_Server>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(server_->Ready()) << "python3 -m http.server did not start";
        fs::remove_all(server_->Reply_Path());
    }

    static std::unique_ptr<Http_Server> server_;
};

std::unique_ptr<Http_Server> Check_Version_Test::server_;

TEST_F(Check_Version_Test, ComparesTheReplyWithVersion1001)
{
    struct Reply_Case {
        const char* name;
        std::string reply;
        bool newer;
    };
    const Reply_Case cases[] = {
        {"newer", "VER. 1.002", true},
        {"same", "VER. 1.001", false},
        {"older", "VER. 1.000", false},
        {"lower_case", "ver. 2.000", true},
        {"no_version_offered", "VER. 0.000", false},
        {"empty", "", false},
        {"only_blanks", " \r\n ", false},
        {"bare_version", "1.002", true},
        {"too_short", "VER. 1.1", false},
        {"two_digit_major", "VER. 10.01", false},
        {"trimmed_before_reading", "\r\n  VER. 1.002 \r\n", true},
        {"within_the_size_cap", "VER. 1.002" + std::string(60000, ' '), true},
        {"beyond_the_size_cap", "VER. 1.002" + std::string(70000, ' '), false},
    };
    for (const Reply_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write_Bytes(server_->Reply_Path(), c.reply);
        EXPECT_EQ(Check_Version(server_->Url()), c.newer);
    }
}

TEST_F(Check_Version_Test, AsksForThisSoftwareOverHttp10)
{
    Write_Bytes(server_->Reply_Path(), "VER. 1.002");
    const std::size_t before = server_->Log().size();
    EXPECT_TRUE(Check_Version(server_->Url()));
    const std::string log = server_->Log().substr(before);
    EXPECT_NE(log.find("\"GET /home/download/GetversionSW.asp?nomesw=SWQ7R41 HTTP/1.0\" 200"), std::string::npos)
        << log;
}

TEST_F(Check_Version_Test, MissingPageIsNoUpdate)
{
    EXPECT_FALSE(Check_Version(server_->Url()));
    EXPECT_NE(server_->Log().find("\" 404 "), std::string::npos);
}

TEST_F(Check_Version_Test, RedirectIsNotFollowed)
{
    // A folder answers with a redirect to itself plus "/"; following it would reach the newer version.
    fs::create_directories(server_->Reply_Path());
    Write_Bytes(server_->Reply_Path() + "/index.html", "VER. 2.000");
    EXPECT_FALSE(Check_Version(server_->Url()));
    EXPECT_NE(server_->Log().find("\" 301 "), std::string::npos);
}

// The paths are fixed, the host is a build setting; the link tests of the
// windows take their expected targets from these.
TEST(Web_Links, FixedPathsOnTheConfiguredHost)
{
    const std::string host(Web_Host());
    EXPECT_EQ(Download_Page_Url(), host + "/Home/download/download.asp#HDQ7R41");
    EXPECT_EQ(Home_Page_Url(), host + "/HOME/default.asp?frompg=SWQ7R41");
}

TEST(Check_Version, ClosedPortIsNoUpdate)
{
    const int port = Free_Port();
    ASSERT_GT(port, 0);
    const auto start = Clock::now();
    EXPECT_FALSE(Check_Version("http://127.0.0.1:" + std::to_string(port)));
    // A hang detector four times the query's 10 s limit, not a speed check.
    EXPECT_LT(Clock::now() - start, 40s);
}

}  // namespace
}  // namespace lantrov::app
