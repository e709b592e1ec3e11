// Secured browses against the node-opcua test server: every policy in both
// modes, user names, endpoint choice, a tampered chunk, token renewal.
#include "opcua_search/ua_discover.h"

#include "opcua_peer.h"
#include "support/loopback.h"
#include "support/temp_dir.h"
#include "test_certificates.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

namespace lantrov::opcua_search {
namespace {

// Passed to the peer as its folder size; Expect_Complete also requires the peer to list more
// variables than this.
constexpr int Big_Folder_Size = 300;
// Values for the record's auth and security_type fields as these tests use them; auth 2, written
// as a literal below, goes with a user certificate and key.
constexpr std::int32_t Anonymous = 0;
constexpr std::int32_t User_Name = 1;
constexpr std::int32_t Sign = 1;
constexpr std::int32_t Sign_And_Encrypt = 2;

// RSA PKCS#1 v1.5 decryption, which Basic128Rsa15 needs on the server, is
// off in node 20 unless this flag turns it back on.
const std::vector<std::string> Node_Flags = {"--security-revert=CVE-2023-46809"};

// The peer's key for a variable found: "namespace|identifier type code|identifier text".
std::string Key_Of(const TNode_Id& id)
{
    // The type codes 0, 3, 5 and 4 must match the ones the peer writes into expected.json; they
    // are compared as text only.
    const std::string prefix = std::to_string(id.ns) + "|";
    switch (id.kind) {
    case TId_Kind::Numeric: return prefix + "0|" + std::to_string(id.numeric);
    case TId_Kind::String: return prefix + "3|" + id.text;
    // Each byte is taken as a code point from 0 to 255 and written as UTF-8: bytes below 0x80 stay
    // as they are, and others become two bytes. For example, 0xE9 becomes 0xC3 0xA9.
    case TId_Kind::Byte_String: {
        // One character per byte, as UTF-8.
        std::string text;
        for (const unsigned char byte : id.text) {
            if (byte < 0x80) {
                text += static_cast<char>(byte);
            } else {
                text += static_cast<char>(0xC0 | (byte >> 6));
                text += static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
        return prefix + "5|" + text;
    }
    case TId_Kind::Guid: {
        const TGuid& g = id.guid;
        char text[40];
        // Upper-case hex in 8-4-4-4-12 groups; the 40-byte buffer holds the 36 characters and the
        // terminator.
        std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.data1, g.data2, g.data3,
                      g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
        return prefix + "4|" + text;
    }
    }
    // Reached only for a kind outside the enumerators; the key then carries no type code or
    // identifier.
    return prefix;
}

// Every variable the peer lists, found once with its display name.
void Expect_Complete(const TDiscovery& found, const std::string& pki_dir, const std::string& what)
{
    // An ASSERT in this void helper returns from the helper only, and the calling test goes on.
    ASSERT_FALSE(found.error) << what << ": " << *found.error;
    std::map<std::string, std::string> expected;
    for (const test::TPeer_Variable& v : test::Read_Peer_Variables(pki_dir + "/expected.json")) expected[v.key] = v.display_name;
    ASSERT_GT(expected.size(), static_cast<std::size_t>(Big_Folder_Size)) << what;
    std::map<std::string, std::string> seen;
    // emplace fails on a key already seen, so a variable reported twice fails the check.
    for (const TFound_Variable& v : found.variables) EXPECT_TRUE(seen.emplace(Key_Of(v.node_id), v.display_name).second) << what;
    // One counter limits the messages: at most five for missing or misnamed variables, and
    // unexpected ones are reported only while the shared count stays at ten or below.
    int shown = 0;
    for (const auto& [key, name] : expected) {
        const auto found_one = seen.find(key);
        if (found_one == seen.end() || found_one->second != name) {
            if (++shown <= 5) ADD_FAILURE() << what << ": missing or misnamed " << key << " " << name;
        }
    }
    for (const auto& [key, name] : seen) {
        if (!expected.contains(key) && ++shown <= 10) ADD_FAILURE() << what << ": not expected " << key << " " << name;
    }
}

// The record points at `url`, which must outlive it.
opcua_server_to_discover Record(const std::string& url, std::int32_t security_type, std::int32_t policy,
                                std::int32_t auth = Anonymous, const char* user = "", const char* password = "")
{
    // Only the pointers go into the record, not copies; the default literals live for the whole
    // program.
    return {url.c_str(), auth, user, password, "", "", security_type, policy};
}

// The library's own PKI folder in a temporary folder, with the server
// certificates its trust check was asked about; the check may be told to refuse.
struct TTest_Pki {
    test::Temp_Dir dir;
    std::vector<std::pair<std::string, std::string>> checked;  // url, certificate
    bool refuse = false;

    TDiscover_Setup Setup()
    {
        // Wraps the library's own check. Every call is recorded first; it is then refused with
        // BadCertificateInvalid if refuse is set, or else passed on to the original check, which
        // may still throw. The lambda holds this, so the TTest_Pki must outlive every Discover
        // that uses the setup.
        TDiscover_Setup setup = Pki_Setup(dir.Path());
        setup.check_server_certificate = [this, trust = setup.check_server_certificate](std::string_view url,
                                                                                        std::string_view certificate) {
            checked.emplace_back(url, certificate);
            if (refuse) throw TUa_Error(status::BadCertificateInvalid, "the test refuses the server's certificate");
            trust(url, certificate);
        };
        return setup;
    }
};

// One server offering every policy in both modes, and None.
class Secure_Peer : public ::testing::Test {
protected:
    // Starts one peer for the whole suite. A failure to start is kept in problem_ rather than
    // raised here, and SetUp turns it into a failure under CI and a skip elsewhere.
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<test::Temp_Dir>();
        peer_ = std::make_unique<test::TOpcua_Peer>();
        peer_->node_flags = Node_Flags;
        problem_ = peer_->Start(dir_->Path(), Big_Folder_Size,
                                {"--policies", "None,Basic128Rsa15,Basic256,Basic256Sha256,Aes128_Sha256_RsaOaep,Aes256_Sha256_RsaPss",
                                 "--modes", "None,Sign,SignAndEncrypt"});
        pki_ = std::make_unique<TTest_Pki>();
        url_ = peer_->Url();
    }
    static void TearDownTestSuite()
    {
        // The peer is stopped before the folder it runs in is removed.
        peer_.reset();
        dir_.reset();
        pki_.reset();
    }
    void SetUp() override
    {
        if (!problem_.empty() && std::getenv("CI")) FAIL() << problem_;
        if (!problem_.empty()) GTEST_SKIP() << problem_;
        // The PKI, including what it has learned to trust, is shared by every test in the suite;
        // only the record of checks and the refusal flag are reset.
        pki_->checked.clear();
        pki_->refuse = false;
    }

    static const std::string& Peer_Url() { return url_; }

    static inline std::unique_ptr<test::Temp_Dir> dir_;
    static inline std::unique_ptr<test::TOpcua_Peer> peer_;
    static inline std::unique_ptr<TTest_Pki> pki_;
    static inline std::string problem_;
    static inline std::string url_;
};

TEST_F(Secure_Peer, EveryPolicyInBothModesBrowsesEveryVariable)
{
    const std::string url = peer_->Url();
    // Each policy in each mode opens its own channel. checked is cleared on every pass, so exactly
    // one trust check must be counted for each browse.
    for (const TSecurity_Policy& policy : Security_Policies()) {
        for (const std::int32_t mode : {Sign, Sign_And_Encrypt}) {
            const std::string what = std::string(policy.name) + (mode == Sign ? " Sign" : " SignAndEncrypt");
            pki_->checked.clear();
            const TDiscovery found = Discover(Record(url, mode, policy.code), std::chrono::seconds(120), {}, pki_->Setup());
            Expect_Complete(found, dir_->Path(), what);
            // The certificate checked is the one the endpoint offered, for the address browsed.
            ASSERT_EQ(pki_->checked.size(), 1u) << what;
            EXPECT_EQ(pki_->checked[0].first, url) << what;
            EXPECT_FALSE(pki_->checked[0].second.empty()) << what;
        }
    }
}

TEST_F(Secure_Peer, UserNameOnAnEncryptedChannel)
{
    const std::string url = peer_->Url();
    // Policy code 3 is the one the endpoint errors below call Basic256Sha256.
    const TDiscovery good = Discover(Record(url, Sign_And_Encrypt, 3, User_Name, "operator", "secret"), std::chrono::seconds(120),
                                     {}, pki_->Setup());
    Expect_Complete(good, dir_->Path(), "operator");
    const TDiscovery bad = Discover(Record(url, Sign_And_Encrypt, 3, User_Name, "operator", "wrong"), std::chrono::seconds(120),
                                    {}, pki_->Setup());
    // A wrong password must end in an error, with no variables reported at all.
    EXPECT_TRUE(bad.error);
    EXPECT_TRUE(bad.variables.empty());
}

TEST_F(Secure_Peer, RefusedServerCertificateOpensNoSecuredChannel)
{
    // The refusal is thrown from inside the trust check, so its text must reach found.error. Only
    // two requests may have gone out.
    pki_->refuse = true;
    const TDiscovery found = Discover(Record(Peer_Url(), Sign, 3), std::chrono::seconds(120), {}, pki_->Setup());
    ASSERT_TRUE(found.error);
    EXPECT_NE(found.error->find("refuses the server's certificate"), std::string::npos) << *found.error;
    // The first channel and GetEndpoints, nothing more.
    EXPECT_EQ(found.requests.total, 2u);
}

TEST_F(Secure_Peer, UserCertificateIdentity)
{
    const std::string certificate = test::Make_Certificate({.key = test::Test_Key(2), .subject = "operator"});
    const std::string certificate_pem = test::Certificate_Pem(certificate);
    const std::string key_pem = test::Key_Pem(test::Test_Key(2), test::TKey_Pem::Pkcs8);
    // Each policy code is used with auth 2, with the certificate and key given as PEM text through
    // the record's cert and priv_key pointers.
    for (const std::int32_t policy : {1, 3, 5}) {
        opcua_server_to_discover record = Record(Peer_Url(), Sign_And_Encrypt, policy, 2);
        record.cert = certificate_pem.c_str();
        record.priv_key = key_pem.c_str();
        Expect_Complete(Discover(record, std::chrono::seconds(120), {}, pki_->Setup()), dir_->Path(),
                        "user certificate, policy " + std::to_string(policy));
    }
    // A key that is not the certificate's fails before anything is sent.
    const std::string other_key = test::Key_Pem(test::Test_Key(3), test::TKey_Pem::Pkcs8);
    opcua_server_to_discover record = Record(Peer_Url(), Sign_And_Encrypt, 3, 2);
    record.cert = certificate_pem.c_str();
    record.priv_key = other_key.c_str();
    const TDiscovery found = Discover(record, std::chrono::seconds(120), {}, pki_->Setup());
    EXPECT_TRUE(found.error);
    EXPECT_TRUE(found.variables.empty());
    // Zero requests in total: the mismatch is caught while the identity is loaded.
    EXPECT_EQ(found.requests.total, 0u);
}

// A token lifetime of 2.5 s, the least the peer grants, under a browse
// stretched to several lifetimes: the channel renews its token with
// requests in flight, and the server's answers under the old token and the
// new one all arrive.
TEST_F(Secure_Peer, TokenRenewalsDuringTheBrowse)
{
    TDiscover_Setup setup = pki_->Setup();
    // Asks for 1 ms, far below what the peer grants, so the token is given the shortest lifetime
    // allowed.
    setup.client.limits.requested_lifetime_ms = 1;
    const auto start = std::chrono::steady_clock::now();
    TBrowse_Watch watch;
    // Sleeping 100 ms on each found callback during the first 6 seconds stretches the browse over
    // about 2.4 token lifetimes of 2.5 s; after that the browse runs at full speed.
    watch.found = [&](std::size_t) {
        if (std::chrono::steady_clock::now() - start < std::chrono::seconds(6)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    const TDiscovery found = Discover(Record(Peer_Url(), Sign_And_Encrypt, 5), std::chrono::seconds(120), watch, setup);
    Expect_Complete(found, dir_->Path(), "short token lifetime");
    EXPECT_GE(found.token_renewals, 1u);
}

// Passes every byte between the client and the peer on 127.0.0.1, except
// that it flips one byte in the server's MSG chunk number `tamper_chunk`
// (from 1; 0 for none) on the second connection, the secured one.
class TTampering_Proxy {
public:
    // port_ starts at 0 and Url() reports it, so Listen_On_Loopback is relied on to fill it in.
    // The thread starts only after listen_ is set.
    TTampering_Proxy(int server_port, int tamper_chunk) : server_port_(server_port), tamper_chunk_(tamper_chunk)
    {
        listen_ = test::Listen_On_Loopback(port_);
        thread_ = std::thread([this] { Run(); });
    }
    // Both loops check stop_ at least every 100 ms of idle polling, so the join follows shortly
    // after the flag is set.
    ~TTampering_Proxy()
    {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    std::string Url() const { return "opc.tcp://127.0.0.1:" + std::to_string(port_); }
    bool Tampered() const { return tampered_; }

private:
    void Run()
    {
        // connection counts every accepted client, including one whose connect to the peer fails,
        // so the second connection is tampered with even then.
        for (int connection = 1; !stop_;) {
            pollfd watch{listen_, POLLIN, 0};
            if (::poll(&watch, 1, 100) <= 0) continue;
            const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(server_port_));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // If the connect to the peer fails, the client is closed at once without any bytes
            // being relayed.
            if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                Pump(client, server, connection == 2);
            }
            ::close(server);
            ::close(client);
            ++connection;
        }
    }

    // Until either side closes: client bytes as they come, server bytes chunk by chunk.
    void Pump(int client, int server, bool tamper)
    {
        std::vector<std::uint8_t> from_server;
        int msg_chunks = 0;
        std::uint8_t buffer[65536];
        while (!stop_) {
            pollfd watch[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(watch, 2, 100) <= 0) continue;
            if (watch[0].revents != 0) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0 || ::send(server, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) != got) return;
            }
            if (watch[1].revents != 0) {
                const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
                if (got <= 0) return;
                from_server.insert(from_server.end(), buffer, buffer + got);
                // A chunk header is three type bytes and a flag byte, then a 32-bit little-endian
                // size for the whole chunk. A chunk is forwarded only after all of its bytes have
                // arrived.
                while (from_server.size() >= 8) {
                    const std::size_t size = from_server[4] | (from_server[5] << 8) | (from_server[6] << 16)
                                             | (static_cast<std::size_t>(from_server[7]) << 24);
                    if (from_server.size() < size) break;
                    if (tamper && std::equal(from_server.begin(), from_server.begin() + 3, "MSG")
                        && ++msg_chunks == tamper_chunk_) {
                        // The flipped byte is in the middle of the chunk, offset by 12 so it lands
                        // past the header. For example, a 1000-byte chunk has byte 512 changed.
                        from_server[size / 2 + 12] ^= 0x01;
                        tampered_ = true;
                    }
                    if (::send(client, from_server.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) return;
                    // Bytes already received for the next chunk stay buffered for the next pass of
                    // the loop.
                    from_server.erase(from_server.begin(), from_server.begin() + static_cast<std::ptrdiff_t>(size));
                }
            }
        }
    }

    int server_port_;
    int tamper_chunk_;
    int port_ = 0;
    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> tampered_{false};
    std::thread thread_;
};

TEST_F(Secure_Peer, AFlippedByteInASignedChunkFailsTheBrowse)
{
    for (const std::int32_t mode : {Sign, Sign_And_Encrypt}) {
        const std::string what = mode == Sign ? "Sign" : "SignAndEncrypt";
        {
            // The proxy alone changes nothing.
            TTampering_Proxy proxy(peer_->Port(), 0);
            const std::string url = proxy.Url();
            Expect_Complete(Discover(Record(url, mode, 3), std::chrono::seconds(120), {}, pki_->Setup()), dir_->Path(),
                            what + " through the proxy");
        }
        // The fourth MSG chunk answers the first Browse.
        TTampering_Proxy proxy(peer_->Port(), 4);
        const std::string url = proxy.Url();
        // In both modes, the error must name a bad signature, and no variable found before the
        // failure may be reported.
        const TDiscovery found = Discover(Record(url, mode, 3), std::chrono::seconds(120), {}, pki_->Setup());
        EXPECT_TRUE(proxy.Tampered()) << what;
        ASSERT_TRUE(found.error) << what;
        EXPECT_NE(found.error->find("bad signature"), std::string::npos) << what << ": " << *found.error;
        EXPECT_TRUE(found.variables.empty()) << what;
    }
}

// The server at an address comes back with another certificate: trusted
// the first time, refused from then on.
TEST(Secure_Endpoints, ChangedServerCertificateIsRefused)
{
    // A single PKI serves both passes, so the certificate trusted on the first pass is what the
    // second pass is compared against.
    TTest_Pki pki;
    const int port = test::Free_Port();
    std::string url;
    for (const bool first : {true, false}) {
        test::Temp_Dir dir;
        test::TOpcua_Peer peer;
        // Both peers use the same fixed port, so the URL stays the same; each one runs in its own
        // fresh folder.
        peer.fixed_port = port;
        const std::string problem = peer.Start(dir.Path(), 10);
        if (!problem.empty() && std::getenv("CI")) FAIL() << problem;
        if (!problem.empty()) GTEST_SKIP() << problem;
        url = peer.Url();
        const TDiscovery found = Discover(Record(url, Sign, 3), std::chrono::seconds(60), {}, pki.Setup());
        if (first) {
            EXPECT_FALSE(found.error) << *found.error;
        } else {
            ASSERT_TRUE(found.error);
            EXPECT_TRUE(found.variables.empty());
            // Two requests again, the first channel and GetEndpoints, as in the refusal test.
            EXPECT_EQ(found.requests.total, 2u) << "no secured channel after the refusal";
        }
    }
    ASSERT_EQ(pki.checked.size(), 2u);
    // One trust check per pass, and the two peers offered different certificates.
    EXPECT_NE(pki.checked[0].second, pki.checked[1].second);
}

// A server with one secured endpoint only.
TEST(Secure_Endpoints, NoEndpointWithTheModeAndPolicyAskedFor)
{
    test::Temp_Dir dir;
    test::TOpcua_Peer peer;
    const std::string problem =
        peer.Start(dir.Path(), 10, {"--policies", "None,Basic256Sha256", "--modes", "None,SignAndEncrypt"});
    if (!problem.empty() && std::getenv("CI")) FAIL() << problem;
    if (!problem.empty()) GTEST_SKIP() << problem;
    TTest_Pki pki;
    const struct {
        std::int32_t mode;
        std::int32_t policy;
        const char* error;
    } cases[] = {
        {Sign, 3, "offers no endpoint with Sign/Basic256Sha256; it offers None/None, SignAndEncrypt/Basic256Sha256"},
        {Sign_And_Encrypt, 5, "offers no endpoint with SignAndEncrypt/Aes256_Sha256_RsaPss"},
        {Sign, 0, "security policy 0 cannot sign a connection"},
        {3, 3, "unknown security type 3"},
    };
    // The cases are: a policy offered only with SignAndEncrypt asked for with Sign, a policy not
    // offered at all, policy 0 with Sign, and security type 3, which is neither mode. The error
    // text must list what the server does offer where that applies.
    for (const auto& c : cases) {
        const std::string url = peer.Url();
        const TDiscovery found = Discover(Record(url, c.mode, c.policy), std::chrono::seconds(60), {}, pki.Setup());
        ASSERT_TRUE(found.error) << c.error;
        EXPECT_NE(found.error->find(c.error), std::string::npos) << *found.error;
        EXPECT_TRUE(found.variables.empty());
        // The trust check is never reached: each case fails while an endpoint is chosen or while
        // the record is read.
        EXPECT_TRUE(pki.checked.empty()) << c.error;
    }
}

}  // namespace
}  // namespace lantrov::opcua_search
