// The browsing library through its C interface, against the node-opcua test server.
#include "opcua/enumerations.h"
#include "opcua/node_id_text.h"
#include "opcua_search/opcua_search_api.h"
#include "opcua_peer.h"
#include "support/loopback.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

namespace lantrov::opcua_search {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int Big_Folder_Size = 2000;

using Expected = test::TPeer_Variable;

// The peer's variables by key.
std::map<std::string, Expected> Read_Expected(const std::string& file)
{
    std::map<std::string, Expected> expected;
    for (Expected& variable : test::Read_Peer_Variables(file)) expected[variable.key] = std::move(variable);
    return expected;
}

opcua_server_to_discover Server(const char* url, int auth = 0, const char* user = "", const char* password = "")
{
    return {url, auth, user, password, "", "", 0, 0};
}

// Compares the `n` variables the last browse kept with `expected`: each once,
// with its identifier, type, access level and display name.
void Expect_Listing(const std::map<std::string, Expected>& expected, std::int32_t n)
{
    std::map<std::string, int> seen;
    int mismatches = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        opcua_structure record{};
        ASSERT_EQ(opcua_return_variable(&record, i), 0);
        const std::string key = std::to_string(record.nameSpaceIndex) + "|" + std::to_string(record.identifierType) + "|" +
                                opcua::Node_ID_Text(record);
        ++seen[key];
        const auto wanted = expected.find(key);
        if (wanted == expected.end()) {
            if (++mismatches < 5) ADD_FAILURE() << "not expected: " << key;
            continue;
        }
        // The library reports Boolean (1) to ByteString (15) as the built-in type minus one.
        const int built_in = wanted->second.built_in_type;
        const bool type_matches = built_in >= 1 && built_in <= 15 ? record.dataType == built_in - 1
                                                                  : record.dataType < 0 || record.dataType > 14;
        if (!type_matches || record.accessLevel != wanted->second.access_level ||
            std::string(record.displayName) != wanted->second.display_name) {
            if (++mismatches < 5) {
                ADD_FAILURE() << key << ": type " << record.dataType << " access " << int(record.accessLevel) << " name \""
                              << record.displayName << "\"; expected built-in type " << built_in << " "
                              << wanted->second.access_level << " \"" << wanted->second.display_name << "\"";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << key << " reported more than once";
}

class Opcua_Search_Peer : public test::TPeer_Suite<Big_Folder_Size> {};

TEST_F(Opcua_Search_Peer, EveryVariableOnceWithItsIdentifierTypeAndAccess)
{
    const std::map<std::string, Expected> expected = Read_Expected(*pki_ / "expected.json");
    ASSERT_GT(expected.size(), static_cast<std::size_t>(Big_Folder_Size));

    const std::string url = Url();
    for (const auto& [auth, user, password] :
         {std::tuple{0, "", ""}, std::tuple{1, "operator", "secret"}}) {
        const std::int32_t n = opcua_client_begin(Server(url.c_str(), auth, user, password));
        ASSERT_EQ(n, static_cast<std::int32_t>(expected.size())) << "authorization " << auth;
        Expect_Listing(expected, n);
    }
    opcua_structure record{};
    EXPECT_EQ(opcua_return_variable(&record, -1), -1);
    EXPECT_EQ(opcua_return_variable(nullptr, 0), -1);
}

// Servers that hold one or two continuation points per session and give a few
// references per answer: every variable is still found, or the browse fails.
TEST(Opcua_Search, TightContinuationPointLimitsGiveEveryVariable)
{
    const std::vector<std::string> limits[] = {{"--max-cps", "1", "--max-refs", "2"}, {"--max-cps", "2", "--max-refs", "4"}};
    for (const std::vector<std::string>& options : limits) {
        const std::string name = options[1] + " continuation points, " + options[3] + " references per answer";
        test::Temp_Dir pki;
        test::TOpcua_Peer peer;
        const std::string problem = peer.Start(pki.Path(), 300, options);
        if (!problem.empty() && std::getenv("CI")) FAIL() << problem;
        if (!problem.empty()) GTEST_SKIP() << problem;

        const std::map<std::string, Expected> expected = Read_Expected(pki / "expected.json");
        ASSERT_GT(expected.size(), 300u) << name;
        const std::string url = peer.Url();
        const std::int32_t n = opcua_client_begin(Server(url.c_str()));
        ASSERT_EQ(n, static_cast<std::int32_t>(expected.size())) << name;
        Expect_Listing(expected, n);
    }
}

// Runs a watched browse on a thread of its own, as the scan dialog does.
class Watched_Browse {
public:
    explicit Watched_Browse(std::string url) : url_(std::move(url))
    {
        thread_ = std::thread([this] {
            result_ = opcua_client_begin_watched(Server(url_.c_str()), &watch_);
            done_.store(true);
        });
    }
    ~Watched_Browse() { Result(); }

    std::int32_t Found() { return std::atomic_ref(watch_.found).load(); }
    void Cancel() { std::atomic_ref(watch_.cancel).store(1); }
    bool Done() const { return done_.load(); }

    // Waits for `condition`, for `limit` at most; false if it never came.
    template <class Condition>
    static bool Wait_For(Condition condition, std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + limit;
        while (!condition()) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The result, once the browse has ended.
    std::int32_t Result()
    {
        if (thread_.joinable()) thread_.join();
        return result_;
    }

private:
    std::string url_;
    opcua_browse_watch watch_{};
    std::atomic<bool> done_{false};
    std::int32_t result_ = -1;
    std::thread thread_;
};

TEST_F(Opcua_Search_Peer, WatchedBrowseCountsUpToTheWholeList)
{
    const std::map<std::string, Expected> expected = Read_Expected(*pki_ / "expected.json");
    Watched_Browse browse(Url());
    std::vector<std::int32_t> seen;
    while (!browse.Done()) {
        seen.push_back(browse.Found());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const std::int32_t n = browse.Result();
    ASSERT_EQ(n, static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(browse.Found(), n);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the count never goes back";
    Expect_Listing(expected, n);

    const std::string url = Url();
    EXPECT_EQ(opcua_client_begin_watched(Server(url.c_str()), nullptr), n) << "no watch";
}

// The hang detector of a cancel: far longer than "soon", far shorter than
// the 10 s a silent server is waited for.
constexpr auto Cancel_Hang_Limit = std::chrono::seconds(5);

TEST(Opcua_Search, CancelEndsABigBrowse)
{
    test::Temp_Dir pki;
    test::TOpcua_Peer peer;
    const std::string problem = peer.Start(pki.Path(), 20000);
    if (!problem.empty() && std::getenv("CI")) FAIL() << problem;
    if (!problem.empty()) GTEST_SKIP() << problem;

    Watched_Browse browse(peer.Url());
    // Under way: variables are being found, then cancelled.
    ASSERT_TRUE(Watched_Browse::Wait_For([&] { return browse.Found() > 0 || browse.Done(); }, std::chrono::minutes(1)));
    ASSERT_FALSE(browse.Done()) << "the browse ended before it could be cancelled";
    browse.Cancel();
    EXPECT_TRUE(Watched_Browse::Wait_For([&] { return browse.Done(); }, Cancel_Hang_Limit));
    EXPECT_EQ(browse.Result(), 0);
    opcua_structure record{};
    EXPECT_EQ(opcua_return_variable(&record, 0), -1) << "nothing kept of a cancelled browse";
}

TEST(Opcua_Search, CancelEndsTheWaitForASilentServer)
{
    int port = 0;
    const int listener = test::Listen_On_Loopback(port);
    Watched_Browse browse("opc.tcp://127.0.0.1:" + std::to_string(port));
    // Connected and waiting for an answer to Hello that never comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    browse.Cancel();
    EXPECT_TRUE(Watched_Browse::Wait_For([&] { return browse.Done(); }, Cancel_Hang_Limit));
    EXPECT_EQ(browse.Result(), 0);
    ::close(listener);
}

TEST_F(Opcua_Search_Peer, RefusalsGiveNothing)
{
    const std::string url = Url();
    const struct {
        const char* name;
        opcua_server_to_discover server;
    } cases[] = {
        {"wrong password", Server(url.c_str(), 1, "operator", "wrong")},
        {"unknown user", Server(url.c_str(), 1, "nobody", "secret")},
        {"certificate logon", Server(url.c_str(), 2)},
        {"signed channel under policy None", {url.c_str(), 0, "", "", "", "", 1, 0}},
        {"unknown security type", {url.c_str(), 0, "", "", "", "", 3, 3}},
        {"no address", Server("")},
    };
    for (const auto& c : cases) {
        const auto start = Clock::now();
        EXPECT_LE(opcua_client_begin(c.server), 0) << c.name;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(15)) << c.name;
        opcua_structure record{};
        EXPECT_EQ(opcua_return_variable(&record, 0), -1) << c.name << ": nothing kept from before";
    }
}

// A listening socket on 127.0.0.1 that never answers: connections are taken
// into its backlog and left alone.
class Silent_Listener {
public:
    Silent_Listener() { fd_ = test::Listen_On_Loopback(port_); }
    ~Silent_Listener() { ::close(fd_); }
    std::string Url() const { return "opc.tcp://127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(Opcua_Search, UnreachableServersGiveNothingWithinTheLimits)
{
    Silent_Listener silent;
    std::string closed_url;
    {
        Silent_Listener gone;  // its port is closed again when it ends
        closed_url = gone.Url();
    }
    const std::string silent_url = silent.Url();
    const struct {
        const char* name;
        std::string url;
        std::chrono::seconds limit;
    } cases[] = {
        {"closed port", closed_url, std::chrono::seconds(6)},
        {"listener that never answers", silent_url, std::chrono::seconds(25)},
        {"not an opc.tcp address", "http://127.0.0.1:80/", std::chrono::seconds(2)},
        {"garbage address", "opc.tcp://", std::chrono::seconds(2)},
    };
    for (const auto& c : cases) {
        const auto start = Clock::now();
        EXPECT_LE(opcua_client_begin(Server(c.url.c_str())), 0) << c.name;
        EXPECT_LT(Clock::now() - start, c.limit) << c.name;
    }
}

}  // namespace
}  // namespace lantrov::opcua_search
