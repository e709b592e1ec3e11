/*
 * Runs TUa_Client against one node-opcua server shared by the whole suite, whose Big folder holds
 * Big_Folder_Size variables. The tests cover an anonymous connection with browse and read,
 * continuation points, user-name logins, requests spread over several chunks, and security token
 * renewal. Each test calls Connect, then Open_Session, and only then service calls. Some tests
 * also check the client's per-service request counters and renewal count.
 */
#include "opcua_search/ua_client.h"

#include "opcua_search/opcua_peer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <memory>
#include <set>
#include <thread>

namespace lantrov::opcua_search {
namespace {

using namespace std::chrono_literals;

// The suite builds the Big folder with this many children, and the browse test expects to find
// each of them once.
constexpr int Big_Folder_Size = 100;

// One node-opcua server for the whole suite.
class Ua_Client_Peer : public test::TPeer_Suite<Big_Folder_Size> {};

// A string node id in namespace 1, where the test server's own nodes live.
TNode_Id Ns1(std::string_view id)
{
    return TNode_Id::String(id, 1);
}

// A short text of a read value: its type and value, or its bad status.
std::string Describe(const TData_Value& value)
{
    // A bad status is described by its text alone, so an expectation can be a Status_Text result.
    if (Is_Bad(value.Status())) return Status_Text(value.Status());
    if (!value.value) return "no value";
    const TVariant& v = *value.value;
    // Integer scalars print as the numeric variant type, a colon and the value, so "7:50" checks
    // both the type and the number.
    if (const auto* u = v.Scalar<std::uint64_t>()) return std::to_string(static_cast<int>(v.type)) + ":" + std::to_string(*u);
    if (const auto* id = v.Scalar<TNode_Id>()) return "NodeId:" + Format_Node_Id(*id);
    if (const auto* text = v.Scalar<TLocalized_Text>()) return "Text:" + text->text;
    return "type " + std::to_string(static_cast<int>(v.type));
}

TEST_F(Ua_Client_Peer, AnonymousSessionBrowsesAndReads)
{
    TUa_Client client;
    client.Connect(Url());
    EXPECT_EQ(client.Endpoint().security_mode, TSecurity_Mode::None);
    EXPECT_EQ(client.Endpoint().security_policy_uri, Policy_None);
    // A certificate is present even though the chosen endpoint uses no security.
    EXPECT_FALSE(client.Endpoint().server_certificate.empty());
    client.Open_Session({});
    EXPECT_EQ(client.User_Token_Policy().token_type, TToken_Type::Anonymous);

    const auto browsed = client.Browse({TBrowse_Description{TNode_Id::Numeric(node::Objects_Folder)}});
    ASSERT_EQ(browsed.size(), 1u);
    EXPECT_EQ(browsed[0].status, status::Good);
    std::set<std::string> children;
    for (const TReference_Description& ref : browsed[0].references) {
        children.insert(Format_Node_Id(ref.node_id.node_id) + " " + ref.display_name.text + " "
                        + std::to_string(ref.node_class));
    }
    // Each child is matched by node id, display name and node class number, and must appear
    // exactly once.
    for (const char* child : {"i=2253 Server 1", "ns=1;s=Types Types 1", "ns=1;i=3000000000 Ids 1", "ns=1;s=Plant Plant 1",
                              "ns=1;s=Big Big 1"}) {
        EXPECT_EQ(children.count(child), 1u) << child;
    }

    // The ids cover the numeric maximum, an opaque byte string with a zero byte, a GUID, a string
    // with spaces, separators and non-ASCII text, and an unknown node.
    const std::pair<TRead_Value_Id, std::string> reads[] = {
        {{TNode_Id::Numeric(node::Max_Nodes_Per_Browse), attribute::Value}, "7:50"},
        {{TNode_Id::Numeric(node::Max_Nodes_Per_Read), attribute::Value}, "7:50"},
        {{Ns1("Types.Double"), attribute::Display_Name}, "Text:Double"},
        {{Ns1("Types.Double"), attribute::Data_Type}, "NodeId:i=11"},
        {{Ns1("Types.Duration"), attribute::Data_Type}, "NodeId:i=290"},
        {{Ns1("Types.Double"), attribute::Access_Level}, "3:1"},
        {{Ns1("Plant.WriteOnly"), attribute::Access_Level}, "3:2"},
        {{Ns1("Plant.ReadWrite"), attribute::Access_Level}, "3:3"},
        {{TNode_Id::Numeric(4294967295u, 1), attribute::Display_Name}, "Text:NumericMax"},
        {{TNode_Id::Byte_String(std::string("\xDE\xAD\xBE\xEF\x00\x01", 6), 1), attribute::Display_Name}, "Text:OpaqueId"},
        {{TNode_Id::Guid({0x72962B91, 0xFA75, 0x4AE6, {0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}}, 1), attribute::Display_Name},
         "Text:GuidId"},
        {{Ns1("Ids/with spaces; and=signs \xC3\xBC"), attribute::Display_Name}, "Text:StringId"},
        {{Ns1("No.Such.Node"), attribute::Display_Name}, Status_Text(status::BadNodeIdUnknown)},
    };
    std::vector<TRead_Value_Id> ids;
    for (const auto& [id, expected] : reads) ids.push_back(id);
    // All ids go in one Read, and results come back in request order.
    const auto values = client.Read(ids);
    ASSERT_EQ(values.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(Describe(values[i]), reads[i].second) << Format_Node_Id(ids[i].node_id);
    }

    client.Close();
    EXPECT_FALSE(client.Is_Connected());
    // Open, GetEndpoints, CreateSession, ActivateSession, Browse, Read, CloseSession, Close.
    EXPECT_EQ(client.Requests().total, 8u);
    EXPECT_EQ(client.Requests().browse, 1u);
    EXPECT_EQ(client.Requests().read, 1u);
}

TEST_F(Ua_Client_Peer, ContinuationPointsAndBrowseNext)
{
    TUa_Client client;
    client.Connect(Url());
    client.Open_Session({});
    const TBrowse_Description big{Ns1("Big")};

    auto results = client.Browse({big});
    std::set<TNode_Id> found;
    int rounds = 0;
    for (;;) {
        ASSERT_EQ(results.size(), 1u);
        ASSERT_EQ(results[0].status, status::Good);
        for (const auto& ref : results[0].references) {
            EXPECT_EQ(ref.node_class, node_class::Variable);
            found.insert(ref.node_id.node_id);
        }
        if (results[0].continuation_point.empty()) break;
        // Caps the rounds so a server that never ends the continuation cannot hang the test.
        ASSERT_LT(++rounds, 100);
        results = client.Browse_Next({results[0].continuation_point});
    }
    // A set is used, so a node returned twice across rounds would leave the count short.
    EXPECT_EQ(found.size(), static_cast<std::size_t>(Big_Folder_Size));
    EXPECT_GT(client.Requests().browse_next, 0u);

    // A released continuation point cannot be used again.
    const auto first = client.Browse({big});
    ASSERT_FALSE(first[0].continuation_point.empty());
    // Passing true releases the point: the result is Good with no references.
    const auto released = client.Browse_Next({first[0].continuation_point}, true);
    EXPECT_EQ(released[0].status, status::Good);
    EXPECT_TRUE(released[0].references.empty());
    // After release, the same point is rejected.
    EXPECT_EQ(client.Browse_Next({first[0].continuation_point})[0].status, status::BadContinuationPointInvalid);
}

TEST_F(Ua_Client_Peer, UserNameSessions)
{
    const struct {
        const char* user;
        const char* password;
        std::uint32_t status;
    } cases[] = {
        {"operator", "secret", status::Good},
        {"operator", "wrong", status::BadUserAccessDenied},
        {"nobody", "secret", status::BadUserAccessDenied},
    };
    for (const auto& c : cases) {
        TUa_Client client;
        client.Connect(Url());
        // Outcome stays Good unless Open_Session throws, and then it takes the thrown status.
        std::uint32_t outcome = status::Good;
        try {
            client.Open_Session({c.user, c.password});
        } catch (const TUa_Error& e) {
            outcome = e.Status();
        }
        EXPECT_EQ(outcome, c.status) << c.user << "/" << c.password;
        // The test server wants the password encrypted even on this channel.
        EXPECT_EQ(client.User_Token_Policy().security_policy_uri, Policy_Basic256Sha256);
        if (outcome == status::Good) {
            EXPECT_EQ(client.Read({{TNode_Id::Numeric(node::Max_Nodes_Per_Read)}})[0].Status(), status::Good);
        }
    }
}

TEST_F(Ua_Client_Peer, RequestsLargerThanAChunk)
{
    TClient_Options options;
    // With an 8192-byte send buffer, 50 ids of over 300 characters each exceed one chunk, so the
    // Browse must be split.
    options.limits.send_buffer_size = 8192;
    TUa_Client client(options);
    client.Connect(Url());
    client.Open_Session({});
    std::vector<TBrowse_Description> nodes;
    for (int i = 0; i < 50; ++i) nodes.push_back({Ns1(std::string(300, 'x') + std::to_string(i))});
    const auto results = client.Browse(nodes);
    ASSERT_EQ(results.size(), nodes.size());
    // Every id is unknown, so each result must carry that status, which shows the server got the
    // whole request.
    for (const auto& result : results) EXPECT_EQ(result.status, status::BadNodeIdUnknown);
}

TEST_F(Ua_Client_Peer, RenewsTheSecurityToken)
{
    // The renewal is due after 3 s of the 4 s lifetime, and the server drops a
    // token 25 % after its lifetime, so a late renewal still has 2 s. The read
    // goes out surely past 3 s after the token arrived; when the session took
    // that long itself, the renewal came with it. Either way there is one.
    TClient_Options options;
    options.limits.requested_lifetime_ms = 4000;
    TUa_Client client(options);
    client.Connect(Url());
    // Timing starts once Connect returns, since the channel's token arrives during Connect.
    const auto token_received = std::chrono::steady_clock::now();
    client.Open_Session({});
    // Waits until just past the 3-second renewal point, measured from the token, not from the
    // session.
    std::this_thread::sleep_until(token_received + 3100ms);
    EXPECT_EQ(client.Read({{TNode_Id::Numeric(node::Max_Nodes_Per_Read)}})[0].Status(), status::Good);
    EXPECT_EQ(client.Token_Renewals(), 1u);
    // A second read shows the renewed token still works.
    EXPECT_EQ(client.Read({{TNode_Id::Numeric(node::Max_Nodes_Per_Read)}})[0].Status(), status::Good);
}

}  // namespace
}  // namespace lantrov::opcua_search
