#include "opcua_search/ua_transport.h"

#include "support/loopback.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace lantrov::opcua_search {
namespace {

using namespace std::chrono_literals;

TEST(Parse_Endpoint_Url, FormsOfTheAddress)
{
    const struct {
        const char* url;
        const char* host;
        std::uint16_t port;
        const char* path;
    } good[] = {
        {"opc.tcp://127.0.0.1:4841", "127.0.0.1", 4841, ""},
        {"OPC.TCP://plc.local/UA/Server", "plc.local", 4840, "/UA/Server"},
        {"opc.tcp://[::1]:48010/x", "::1", 48010, "/x"},
        {"opc.tcp://[fe80::1%eth0]", "fe80::1%eth0", 4840, ""},
    };
    for (const auto& c : good) {
        const TEndpoint_Url url = Parse_Endpoint_Url(c.url);
        EXPECT_EQ(url.host, c.host) << c.url;
        EXPECT_EQ(url.port, c.port) << c.url;
        EXPECT_EQ(url.path, c.path) << c.url;
    }
    for (const char* bad : {"", "http://host:4840", "opc.tcp://", "opc.tcp://:4840", "opc.tcp://host:", "opc.tcp://host:0",
                            "opc.tcp://host:65536", "opc.tcp://host:99999999999", "opc.tcp://host:12a", "opc.tcp://::1:4840",
                            "opc.tcp://[::1", "opc.tcp://[::1]x", "opc.tcp://a b:4840"}) {
        EXPECT_THROW(Parse_Endpoint_Url(bad), TUa_Error) << bad;
    }
}

// The server side of one connection, scripted by a test.
class TPeer {
public:
    explicit TPeer(int fd) : fd_(fd) {}

    struct TChunk {
        std::string type;  // empty once the client has closed
        char chunk_type = 0;
        TBytes body;       // after the 8-byte header
    };

    TChunk Read()
    {
        TChunk chunk;
        std::uint8_t header[8];
        if (!Read_Exact(header, 8)) return chunk;
        chunk.type.assign(reinterpret_cast<char*>(header), 3);
        chunk.chunk_type = static_cast<char>(header[3]);
        const std::uint32_t size = header[4] | (header[5] << 8) | (header[6] << 16) | (static_cast<std::uint32_t>(header[7]) << 24);
        chunk.body.resize(size - 8);
        if (!Read_Exact(chunk.body.data(), chunk.body.size())) chunk.type.clear();
        return chunk;
    }

    // False once the client has gone.
    bool Send(std::string_view type, char chunk_type, const TBytes& body)
    {
        TUa_Writer w;
        w.Raw(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(type.data()), 3));
        w.Byte(static_cast<std::uint8_t>(chunk_type));
        w.UInt32(static_cast<std::uint32_t>(body.size() + 8));
        w.Raw(body);
        return Send_Raw(w.Bytes());
    }

    bool Send_Raw(const TBytes& bytes)
    {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void Hang_Up() { ::shutdown(fd_, SHUT_RDWR); }

    void Accept_Hello()
    {
        EXPECT_EQ(Read().type, "HEL");
        TUa_Writer ack;
        for (std::uint32_t v : {0u, 8192u, 8192u, 0u, 0u}) ack.UInt32(v);
        Send("ACK", 'F', ack.Bytes());
    }

    struct TOpen_Request {
        std::uint32_t request_id = 0;
        std::uint32_t request_type = 0;
    };

    TOpen_Request Read_Open()
    {
        const TChunk opn = Read();
        EXPECT_EQ(opn.type, "OPN");
        TUa_Reader r(opn.body);
        r.UInt32();
        EXPECT_EQ(r.String(), Policy_None);
        r.Byte_String();
        r.Byte_String();
        r.UInt32();
        const std::uint32_t request_id = r.UInt32();
        EXPECT_EQ(r.Node_Id(), TNode_Id::Numeric(446));
        r.Node_Id();
        r.Skip(8 + 4 + 4);
        r.String();
        r.UInt32();
        r.Extension_Object();
        r.UInt32();
        return {request_id, r.UInt32()};
    }

    // One chunk of an OpenSecureChannel response carrying `part`.
    bool Send_Open_Chunk(char chunk_type, std::uint32_t request_id, const TBytes& part)
    {
        TUa_Writer w;
        Open_Chunk_Header(w, request_id);
        w.Raw(part);
        return Send("OPN", chunk_type, w.Bytes());
    }

    // Answers an OpenSecureChannel request with the given token; returns its request type.
    std::uint32_t Accept_Open(std::uint32_t token_id, std::uint32_t lifetime_ms)
    {
        const auto [request_id, request_type] = Read_Open();
        TUa_Writer w;
        Open_Chunk_Header(w, request_id);
        Response_Header(w, 449);
        w.UInt32(0);
        w.UInt32(Channel_Id);
        w.UInt32(token_id);
        w.Int64(0);
        w.UInt32(lifetime_ms);
        w.Null_String();
        Send("OPN", 'F', w.Bytes());
        return request_type;
    }

    struct TRequest {
        std::uint32_t request_id = 0;
        std::uint32_t token_id = 0;
        std::vector<std::uint32_t> sequences;
        std::string chunk_types;
        TBytes body;
    };

    TRequest Read_Request()
    {
        TRequest request;
        for (;;) {
            const TChunk chunk = Read();
            if (chunk.type != "MSG") return request;
            TUa_Reader r(chunk.body);
            EXPECT_EQ(r.UInt32(), Channel_Id);
            request.token_id = r.UInt32();
            request.sequences.push_back(r.UInt32());
            request.request_id = r.UInt32();
            request.chunk_types += chunk.chunk_type;
            const auto rest = r.Take(r.Remaining());
            request.body.insert(request.body.end(), rest.begin(), rest.end());
            if (chunk.chunk_type == 'F') return request;
        }
    }

    bool Send_Msg(char chunk_type, std::uint32_t request_id, const TBytes& part, std::uint32_t skip_sequence = 0)
    {
        TUa_Writer w;
        w.UInt32(Channel_Id);
        w.UInt32(7);
        sequence_ += skip_sequence;
        w.UInt32(sequence_++);
        w.UInt32(request_id);
        w.Raw(part);
        return Send("MSG", chunk_type, w.Bytes());
    }

    static constexpr std::uint32_t Channel_Id = 5;

private:
    void Open_Chunk_Header(TUa_Writer& w, std::uint32_t request_id)
    {
        w.UInt32(Channel_Id);
        w.String(Policy_None);
        w.Null_String();
        w.Null_String();
        w.UInt32(sequence_++);
        w.UInt32(request_id);
    }

    static void Response_Header(TUa_Writer& w, std::uint32_t type)
    {
        w.Node_Id(TNode_Id::Numeric(type));
        w.Int64(0);
        w.UInt32(0);
        w.UInt32(0);
        w.Byte(0);
        w.Null_Array();
        w.Extension_Object({});
    }

    bool Read_Exact(std::uint8_t* into, std::size_t count)
    {
        while (count > 0) {
            pollfd watch{fd_, POLLIN, 0};
            if (::poll(&watch, 1, 5000) <= 0) return false;
            const ssize_t got = ::recv(fd_, into, count, 0);
            if (got <= 0) return false;
            into += got;
            count -= static_cast<std::size_t>(got);
        }
        return true;
    }

    int fd_;
    std::uint32_t sequence_ = 100;
};

// A listener on 127.0.0.1 that runs `script` on the first connection.
class TFake_Server {
public:
    explicit TFake_Server(std::function<void(TPeer&)> script)
    {
        listener_ = test::Listen_On_Loopback(port_);
        thread_ = std::thread([this, script = std::move(script)] {
            pollfd watch{listener_, POLLIN, 0};
            if (::poll(&watch, 1, 5000) <= 0) return;
            const int fd = ::accept(listener_, nullptr, nullptr);
            TPeer peer(fd);
            script(peer);
            // Hold the connection until the client has gone.
            while (!peer.Read().type.empty()) {
            }
            ::close(fd);
        });
    }
    ~TFake_Server()
    {
        thread_.join();
        ::close(listener_);
    }

    std::string Url() const { return "opc.tcp://127.0.0.1:" + std::to_string(port_); }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TTransport_Limits Quick_Limits()
{
    TTransport_Limits limits;
    limits.connect_timeout = 1000ms;
    limits.request_timeout = 300ms;
    return limits;
}

// The status of the error `action` throws, and its message.
std::pair<std::uint32_t, std::string> Failure_Of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TUa_Error& e) {
        return {e.Status(), e.what()};
    }
    return {status::Good, ""};
}

std::uint32_t Status_Of(const std::function<void()>& action)
{
    return Failure_Of(action).first;
}

TEST(Secure_Channel, ServersThatFailTheHandshake)
{
    TBytes huge_chunk = {'A', 'C', 'K', 'F', 0xFF, 0xFF, 0xFF, 0x7F};
    TUa_Writer err;
    err.UInt32(status::BadTcpEndpointUrlInvalid);
    err.String("unknown endpoint");
    const struct {
        const char* name;
        std::function<void(TPeer&)> script;
        std::uint32_t status;
        const char* says = "";
    } cases[] = {
        {"never answers", [](TPeer&) { std::this_thread::sleep_for(500ms); }, status::BadTimeout},
        {"closes at once", [](TPeer& p) { p.Hang_Up(); }, status::BadConnectionClosed},
        {"answers with an error", [&](TPeer& p) { p.Read(); p.Send("ERR", 'F', err.Bytes()); }, status::BadTcpEndpointUrlInvalid,
         "BadTcpEndpointUrlInvalid (0x80830000) unknown endpoint"},
        {"answers in HTTP", [](TPeer& p) { p.Read(); p.Send_Raw({'H', 'T', 'T', 'P', '/', '1', '.', '1', ' ', '4'}); },
         status::BadTcpMessageTypeInvalid},
        {"announces a 2 GiB chunk", [&](TPeer& p) { p.Read(); p.Send_Raw(huge_chunk); }, status::BadTcpMessageTooLarge},
        {"has tiny buffers", [](TPeer& p) {
             p.Read();
             TUa_Writer ack;
             for (std::uint32_t v : {0u, 1024u, 1024u, 0u, 0u}) ack.UInt32(v);
             p.Send("ACK", 'F', ack.Bytes());
         }, status::BadConnectionRejected},
    };
    for (const auto& c : cases) {
        TFake_Server server(c.script);
        TSecure_Channel channel(Quick_Limits());
        const auto start = std::chrono::steady_clock::now();
        const auto [code, message] = Failure_Of([&] { channel.Open(server.Url()); });
        EXPECT_EQ(code, c.status) << c.name << ": " << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << c.name;
        EXPECT_FALSE(channel.Is_Open()) << c.name;
    }
}

TEST(Secure_Channel, ClosedPortIsRefused)
{
    // A port just bound and released has no listener.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    TSecure_Channel channel(Quick_Limits());
    EXPECT_EQ(Status_Of([&] { channel.Open("opc.tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port))); }),
              status::BadCommunicationError);
}

TEST(Secure_Channel, ChunksBothWays)
{
    // A request three chunks long, answered in three chunks.
    TBytes request(20000);
    for (std::size_t i = 0; i < request.size(); ++i) request[i] = static_cast<std::uint8_t>(i * 7);
    TBytes response(30000);
    for (std::size_t i = 0; i < response.size(); ++i) response[i] = static_cast<std::uint8_t>(i * 3);
    TPeer::TRequest received;
    TFake_Server server([&](TPeer& p) {
        p.Accept_Hello();
        p.Accept_Open(7, 600000);
        received = p.Read_Request();
        const auto at = [&](std::size_t from, std::size_t to) { return TBytes(response.begin() + from, response.begin() + to); };
        p.Send_Msg('C', received.request_id, at(0, 8000));
        p.Send_Msg('C', received.request_id, at(8000, 16000));
        p.Send_Msg('F', received.request_id, at(16000, 30000 - 0));
    });
    TTransport_Limits limits = Quick_Limits();
    limits.receive_buffer_size = 16384;
    TSecure_Channel channel(limits);
    channel.Open(server.Url());
    EXPECT_EQ(channel.Token().token_id, 7u);
    EXPECT_EQ(channel.Negotiated().send_chunk_size, 8192u);
    EXPECT_EQ(channel.Request(request), response);
    channel.Close();

    EXPECT_EQ(received.body, request);
    EXPECT_EQ(received.chunk_types, "CCF");
    EXPECT_EQ(received.token_id, 7u);
    ASSERT_EQ(received.sequences.size(), 3u);
    EXPECT_EQ(received.sequences[1], received.sequences[0] + 1);
    EXPECT_EQ(received.sequences[2], received.sequences[1] + 1);
}

TEST(Secure_Channel, FaultyResponses)
{
    const TBytes part(100, 0x11);
    TUa_Writer abort;
    abort.UInt32(status::BadTooManyOperations);
    abort.String("too many");
    const struct {
        const char* name;
        std::function<void(TPeer&, std::uint32_t)> answer;
        std::uint32_t status;
        bool still_open;
    } cases[] = {
        {"abort chunk", [&](TPeer& p, std::uint32_t id) { p.Send_Msg('C', id, part); p.Send_Msg('A', id, abort.Bytes()); },
         status::BadTooManyOperations, true},
        {"another request's answer", [&](TPeer& p, std::uint32_t id) { p.Send_Msg('F', id + 1, part); },
         status::BadUnknownResponse, false},
        {"skipped sequence number", [&](TPeer& p, std::uint32_t id) { p.Send_Msg('F', id, part, 5); },
         status::BadSequenceNumberInvalid, false},
        {"unknown chunk type", [&](TPeer& p, std::uint32_t id) { p.Send_Msg('X', id, part); },
         status::BadTcpMessageTypeInvalid, false},
        {"response beyond the message limit", [&](TPeer& p, std::uint32_t id) {
             for (int i = 0; i < 4; ++i) p.Send_Msg('C', id, TBytes(7000, 0));
         }, status::BadResponseTooLarge, false},
        {"no answer", [](TPeer&, std::uint32_t) {}, status::BadTimeout, false},
    };
    for (const auto& c : cases) {
        TFake_Server server([&](TPeer& p) {
            p.Accept_Hello();
            p.Accept_Open(7, 600000);
            c.answer(p, p.Read_Request().request_id);
            if (c.still_open) {
                const auto again = p.Read_Request();
                p.Send_Msg('F', again.request_id, part);
            }
        });
        TTransport_Limits limits = Quick_Limits();
        limits.max_message_size = 20000;
        TSecure_Channel channel(limits);
        channel.Open(server.Url());
        EXPECT_EQ(Status_Of([&] { channel.Request(part); }), c.status) << c.name;
        EXPECT_EQ(channel.Is_Open(), c.still_open) << c.name;
        if (c.still_open) {
            EXPECT_EQ(channel.Request(part), part) << c.name;
        }
        channel.Close();
    }
}

TEST(Secure_Channel, ResponsesInAnyOrderReachTheirRequests)
{
    // Three requests in flight; the server answers the last first, interleaves
    // the chunks of the other two, and aborts one of them.
    const TBytes bodies[] = {{1, 1, 1}, {2, 2}, {3}};
    TUa_Writer abort;
    abort.UInt32(status::BadTooManyOperations);
    abort.String("later");
    TFake_Server server([&](TPeer& p) {
        p.Accept_Hello();
        p.Accept_Open(7, 600000);
        std::vector<TPeer::TRequest> requests;
        for (int i = 0; i < 3; ++i) requests.push_back(p.Read_Request());
        const auto echo = [](const TPeer::TRequest& r) { return r.body; };
        p.Send_Msg('F', requests[2].request_id, echo(requests[2]));
        p.Send_Msg('C', requests[0].request_id, {0xAA});
        p.Send_Msg('C', requests[1].request_id, {0xBB});
        p.Send_Msg('F', requests[0].request_id, echo(requests[0]));
        p.Send_Msg('A', requests[1].request_id, abort.Bytes());
        const auto again = p.Read_Request();
        p.Send_Msg('F', again.request_id, echo(again));
    });
    TSecure_Channel channel(Quick_Limits());
    channel.Open(server.Url());
    std::uint32_t ids[3];
    for (int i = 0; i < 3; ++i) ids[i] = channel.Send_Request(bodies[i]);
    EXPECT_EQ(channel.Waiting(), 3u);

    const TSecure_Channel::TResponse third = channel.Receive_Any();
    EXPECT_EQ(third.request_id, ids[2]);
    EXPECT_EQ(third.body, bodies[2]);
    const TSecure_Channel::TResponse first = channel.Receive_Any();
    EXPECT_EQ(first.request_id, ids[0]);
    EXPECT_EQ(first.body, (TBytes{0xAA, 1, 1, 1})) << "its own chunks only, in order";
    const TSecure_Channel::TResponse second = channel.Receive_Any();
    EXPECT_EQ(second.request_id, ids[1]);
    EXPECT_EQ(second.aborted, status::BadTooManyOperations);
    EXPECT_EQ(Status_Of([&] { second.Check(); }), status::BadTooManyOperations);
    EXPECT_EQ(channel.Waiting(), 0u);
    EXPECT_TRUE(channel.Is_Open()) << "an abort ends one response, not the channel";
    EXPECT_EQ(channel.Request(bodies[0]), bodies[0]);
    channel.Close();
}

TEST(Secure_Channel, EndlessEmptyChunksEndTheResponse)
{
    // A server that answers with empty continuation chunks as fast as it can and
    // never sends a final one: the data never stops arriving and the message never grows.
    const struct {
        const char* name;
        bool at_open;
        std::uint32_t max_chunks;
        std::uint32_t status;
    } cases[] = {
        {"opening, past the chunk limit", true, 64, status::BadResponseTooLarge},
        {"request, past the chunk limit", false, 64, status::BadResponseTooLarge},
        {"opening, past the time limit", true, 1u << 30, status::BadTimeout},
        {"request, past the time limit", false, 1u << 30, status::BadTimeout},
    };
    for (const auto& c : cases) {
        TFake_Server server([&](TPeer& p) {
            p.Accept_Hello();
            const auto send = [&](std::uint32_t id) {
                return c.at_open ? p.Send_Open_Chunk('C', id, {}) : p.Send_Msg('C', id, {});
            };
            std::uint32_t id = 0;
            if (c.at_open) {
                id = p.Read_Open().request_id;
            } else {
                p.Accept_Open(7, 600000);
                id = p.Read_Request().request_id;
            }
            // Until the client goes, for 6 s at most: a client without the limits fails the test, not hangs it.
            const auto stop = std::chrono::steady_clock::now() + 6s;
            while (std::chrono::steady_clock::now() < stop && send(id)) {
            }
        });
        TTransport_Limits limits = Quick_Limits();
        limits.max_chunk_count = c.max_chunks;
        TSecure_Channel channel(limits);
        const auto start = std::chrono::steady_clock::now();
        const auto [code, message] = Failure_Of([&] {
            channel.Open(server.Url());
            channel.Request(TBytes{1, 2, 3});
        });
        EXPECT_EQ(code, c.status) << c.name << ": " << message;
        // A hang detector ten times the request limit, not a speed check.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << c.name;
        EXPECT_FALSE(channel.Is_Open()) << c.name;
    }
}

// The renewal tests give their first token 2 s, so that its renewal is due
// after 1.5 s; the fake server never lets a token expire, so a late wake-up
// changes nothing.
constexpr std::uint32_t lifetime_ms = 2000;

// A channel to `server` that waits long for answers: the machine may be busy,
// and the renewal tests are not about time-outs.
std::unique_ptr<TSecure_Channel> Patient_Channel(const TFake_Server& server)
{
    TTransport_Limits limits = Quick_Limits();
    limits.request_timeout = 10s;
    auto channel = std::make_unique<TSecure_Channel>(limits);
    channel->Open(server.Url());
    return channel;
}

// Sleeps until surely past the renewal point of a token received at `received`.
void Sleep_Past_Renewal(std::chrono::steady_clock::time_point received)
{
    std::this_thread::sleep_until(received + std::chrono::milliseconds(lifetime_ms * 3 / 4) + 100ms);
}

TEST(Secure_Channel, RenewsTheTokenBeforeItExpires)
{
    // The first two requests have all of the token's time, and the third is
    // sent surely past its renewal point, counted from after it arrived.
    std::uint32_t renewal_type = 99;
    std::vector<std::uint32_t> tokens_used;
    TFake_Server server([&](TPeer& p) {
        p.Accept_Hello();
        p.Accept_Open(7, lifetime_ms);
        for (int i = 0; i < 2; ++i) {
            const auto request = p.Read_Request();
            tokens_used.push_back(request.token_id);
            p.Send_Msg('F', request.request_id, request.body);
        }
        renewal_type = p.Accept_Open(8, 600000);
        const auto request = p.Read_Request();
        tokens_used.push_back(request.token_id);
        p.Send_Msg('F', request.request_id, request.body);
    });
    const auto channel_owner = Patient_Channel(server);
    TSecure_Channel& channel = *channel_owner;
    const auto token_received = std::chrono::steady_clock::now();
    const TBytes body{1, 2, 3};
    channel.Request(body);
    channel.Request(body);
    EXPECT_EQ(channel.Token_Renewals(), 0u);
    Sleep_Past_Renewal(token_received);
    EXPECT_EQ(channel.Request(body), body);
    EXPECT_EQ(channel.Token_Renewals(), 1u);
    EXPECT_EQ(channel.Token().token_id, 8u);
    channel.Close();
    EXPECT_EQ(renewal_type, static_cast<std::uint32_t>(TToken_Request::Renew));
    EXPECT_EQ(tokens_used, (std::vector<std::uint32_t>{7, 7, 8}));
}

// The renewal does not wait for the requests in flight: a response that comes
// while the new token is awaited is kept for its receiver, and one that
// comes after it still reaches its request.
TEST(Secure_Channel, RenewsWithResponsesStillOutstanding)
{
    std::uint32_t renewal_type = 99;
    std::vector<std::uint32_t> tokens_used;
    TFake_Server server([&](TPeer& p) {
        p.Accept_Hello();
        p.Accept_Open(7, lifetime_ms);
        const auto first = p.Read_Request();
        const auto second = p.Read_Request();
        p.Send_Msg('F', first.request_id, first.body);
        renewal_type = p.Accept_Open(8, 600000);
        p.Send_Msg('F', second.request_id, second.body);
        const auto third = p.Read_Request();
        tokens_used = {first.token_id, second.token_id, third.token_id};
        p.Send_Msg('F', third.request_id, third.body);
    });
    const auto channel_owner = Patient_Channel(server);
    TSecure_Channel& channel = *channel_owner;
    const auto token_received = std::chrono::steady_clock::now();
    const std::uint32_t first = channel.Send_Request(TBytes{1});
    const std::uint32_t second = channel.Send_Request(TBytes{2});
    Sleep_Past_Renewal(token_received);
    const std::uint32_t third = channel.Send_Request(TBytes{3});
    EXPECT_EQ(channel.Token_Renewals(), 1u);
    EXPECT_EQ(channel.Waiting(), 3u);
    std::map<std::uint32_t, TBytes> answers;
    for (int i = 0; i < 3; ++i) {
        TSecure_Channel::TResponse response = channel.Receive_Any();
        answers[response.request_id] = response.body;
    }
    EXPECT_EQ(answers, (std::map<std::uint32_t, TBytes>{{first, {1}}, {second, {2}}, {third, {3}}}));
    channel.Close();
    EXPECT_EQ(renewal_type, static_cast<std::uint32_t>(TToken_Request::Renew));
    EXPECT_EQ(tokens_used, (std::vector<std::uint32_t>{7, 7, 8}));
}

}  // namespace
}  // namespace lantrov::opcua_search
