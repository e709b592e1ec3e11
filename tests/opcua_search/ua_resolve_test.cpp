#include "opcua_search/ua_resolve.h"

#include "opcua_search/ua_status.h"

#include <gtest/gtest.h>

namespace lantrov::opcua_search {
namespace {

const auto Soon = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(5); };

TEST(Resolve, NumericAddressesAndNames)
{
    const auto v4 = Resolve("127.0.0.1", 4840, Soon());
    ASSERT_EQ(v4.size(), 1u);
    EXPECT_EQ(v4[0].family, AF_INET);
    const auto v6 = Resolve("::1", 4840, Soon());
    ASSERT_EQ(v6.size(), 1u);
    EXPECT_EQ(v6[0].family, AF_INET6);
    // A name goes through the resolver on its own thread.
    EXPECT_FALSE(Resolve("localhost", 4840, Soon()).empty());
}

TEST(Resolve, UnknownNameIsAnErrorWithTheReason)
{
    try {
        Resolve("no-such-host.invalid", 4840, Soon());
        FAIL() << "no error";
    } catch (const TUa_Error& error) {
        EXPECT_NE(std::string(error.what()).find("no-such-host.invalid"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace lantrov::opcua_search
