#include "update/send_ping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace lantrov::update {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Time that passes only when the check or the echo client says so.
class Fake_Clock : public Ping_Clock {
public:
    Clock::time_point Now() override { return now; }
    void Sleep(std::chrono::milliseconds duration) override { now += duration; }
    Clock::time_point now{};
};

// An echo client that answers from a script (bytes of each reply, 0 for
// none; the last entry repeats) and spends the time a real one would.
class Scripted_Echo : public Echo_Client {
public:
    Scripted_Echo(Fake_Clock& clock, std::vector<std::size_t> replies) : clock_(clock), replies_(std::move(replies)) {}

    std::size_t Echo(const std::string& host, const std::function<void()>& idle) override
    {
        hosts.push_back(host);
        if (fail_with_unavailable) throw Echo_Unavailable("no ICMP socket permitted");
        if (host.find_first_not_of("0123456789.") != std::string::npos) throw Error("not an address");
        const std::size_t bytes = replies_[std::min(hosts.size() - 1, replies_.size() - 1)];
        const auto spent = bytes > 0 ? 1ms : 400ms;
        for (auto t = 0ms; t < spent; t += 10ms) {
            clock_.now += std::min(10ms, spent - t);
            idle();
        }
        return bytes;
    }

    std::vector<std::string> hosts;
    bool fail_with_unavailable = false;

private:
    Fake_Clock& clock_;
    std::vector<std::size_t> replies_;
};

struct Schedule_Case {
    const char* name;
    std::vector<std::size_t> replies;
    bool answered;
    std::int32_t ping_res;
    std::size_t attempts;
};

TEST(Send_Ping, FollowsTheScheduleOfAttempts)
{
    // A silent attempt takes 410 ms with its wait, an answered one 11 ms: the
    // check goes on while no more than 5000 ms have passed after an attempt.
    const Schedule_Case cases[] = {
        {"an answering device is found after two replies", {1016}, true, Ping_Replied, 2},
        {"a silent device is given up after 5 s", {0}, false, Ping_No_Reply, 13},
        {"two replies need not be in a row", {1016, 0, 0, 1016}, true, Ping_Replied, 4},
        {"one reply is not enough", {0, 1016, 0}, false, Ping_No_Reply, 14},
    };
    for (const Schedule_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake_Clock clock;
        Scripted_Echo echo(clock, c.replies);
        const TPing_Check check = Send_Ping("192.168.2.205", echo, clock, [] {});
        EXPECT_EQ(check.answered, c.answered);
        EXPECT_EQ(check.ping_res, c.ping_res);
        EXPECT_EQ(echo.hosts.size(), c.attempts);
        EXPECT_EQ(echo.hosts.front(), "192.168.2.205");
        EXPECT_TRUE(check.error.empty());
    }
}

TEST(Send_Ping, ASilentDeviceTakesALittleOverFiveSecondsAndTheEventsKeepRunning)
{
    Fake_Clock clock;
    Scripted_Echo echo(clock, {0});
    Clock::time_point last_event{};
    std::chrono::milliseconds longest_gap{0};
    Send_Ping("10.0.0.1", echo, clock, [&] {
        longest_gap = std::max(longest_gap, std::chrono::duration_cast<std::chrono::milliseconds>(clock.now - last_event));
        last_event = clock.now;
    });
    EXPECT_GT(clock.now - Clock::time_point{}, 5000ms);
    EXPECT_LT(clock.now - Clock::time_point{}, 5500ms);
    EXPECT_LE(longest_gap, 10ms);
}

TEST(Send_Ping, AnErrorEndsTheCheckAtOnce)
{
    Fake_Clock clock;
    Scripted_Echo echo(clock, {1016});
    const TPing_Check bad_address = Send_Ping("192.168.2.x", echo, clock, [] {});
    EXPECT_FALSE(bad_address.answered);
    EXPECT_EQ(bad_address.ping_res, Ping_None);
    EXPECT_EQ(bad_address.error, "not an address");
    EXPECT_FALSE(bad_address.unavailable);
    EXPECT_EQ(echo.hosts.size(), 1u);

    echo.fail_with_unavailable = true;
    const TPing_Check no_socket = Send_Ping("127.0.0.1", echo, clock, [] {});
    EXPECT_FALSE(no_socket.answered);
    EXPECT_TRUE(no_socket.unavailable);
    EXPECT_EQ(no_socket.error, "no ICMP socket permitted");
}

// The same schedule on the machine's clock, with an echo client that really waits.
TEST(Send_Ping, ASilentDeviceOnTheRealClockGivesUpAfterMoreThanFiveSeconds)
{
    class Silent : public Echo_Client {
    public:
        std::size_t Echo(const std::string&, const std::function<void()>&) override
        {
            std::this_thread::sleep_for(400ms);
            return 0;
        }
    } silent;
    System_Ping_Clock clock;
    const auto start = Clock::now();
    const TPing_Check check = Send_Ping("192.0.2.1", silent, clock, [] {});
    const auto took = Clock::now() - start;
    EXPECT_FALSE(check.answered);
    EXPECT_EQ(check.ping_res, Ping_No_Reply);
    EXPECT_GT(took, 5s);
    EXPECT_LT(took, 15s);
}

}  // namespace
}  // namespace lantrov::update
