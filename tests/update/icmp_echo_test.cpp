#include "update/icmp_echo.h"

#include "update/send_ping.h"

#include <gtest/gtest.h>

#include <chrono>

namespace lantrov::update {
namespace {

using namespace std::chrono_literals;

// The kernel's own echo on loopback; skipped where this user may open no ICMP socket.
TEST(ICMP_Echo_Client, LoopbackAnswersWithTheDataSent)
{
    ICMP_Echo_Client client;
    int idle_calls = 0;
    try {
        EXPECT_EQ(client.Echo("127.0.0.1", [&] { ++idle_calls; }), ICMP_Echo_Client::Packet_Size - 8);
        // Leading zeros are decimal: 127.000.000.010 is 127.0.0.10, also loopback.
        EXPECT_GT(client.Echo("127.000.000.010", {}), 0u);
    } catch (const Echo_Unavailable& error) {
        GTEST_SKIP() << error.what();
    }
    EXPECT_GT(idle_calls, 0);

    System_Ping_Clock clock;
    const TPing_Check check = Send_Ping("127.0.0.1", client, clock, [] {});
    EXPECT_TRUE(check.answered) << check.error;
    EXPECT_EQ(check.ping_res, Ping_Replied);
}

TEST(ICMP_Echo_Client, ATextThatIsNoAddressIsAnErrorWithoutLookingItUp)
{
    ICMP_Echo_Client client;
    for (const char* host : {"192.168.2.x", "localhost", "192.168.2", ""}) {
        SCOPED_TRACE(host);
        try {
            client.Echo(host, {});
            ADD_FAILURE() << "no error";
        } catch (const Echo_Unavailable&) {
            ADD_FAILURE() << "the address is refused before a socket is opened";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), "\"" + std::string(host) + "\" is not an IPv4 address.");
        }
    }
}

}  // namespace
}  // namespace lantrov::update
