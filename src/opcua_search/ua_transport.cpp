/*
 * Runs the client's side of an OPC UA TCP connection: it parses opc.tcp addresses, connects a
 * nonblocking socket, agrees on buffer sizes through Hello and Acknowledge, opens and renews a
 * secure channel, and splits request bodies into chunks and joins response chunks back into
 * messages. Open has to come first; it resets every piece of per-channel state, then runs Connect,
 * Hello and Open_Channel in that order. Send_Request and Receive_Message share pending_, which
 * maps a request id to its deadline, chunk count and partial message, and ready_, which holds
 * responses that arrived while a renewal was waiting. Any socket or protocol failure goes through
 * Break, which marks the channel broken, closes the socket, drops pending_ and ready_, and throws
 * a TUa_Error. On a secured channel, OPN chunks use the asymmetric keys and every other chunk uses
 * the symmetric keys of the current token.
 */
#include "opcua_search/ua_transport.h"

#include "opcua_search/ua_channel_crypto.h"
#include "opcua_search/ua_crypto.h"
#include "opcua_search/ua_resolve.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lantrov::opcua_search {

namespace {

using TClock = std::chrono::steady_clock;

// Every chunk starts with three type letters, a chunk-type byte and a 4-byte little-endian size.
constexpr std::size_t Message_Header = 8;  // type, chunk type, size
// A symmetric chunk adds its channel id and token id, and that token id is its whole security
// header.
constexpr std::size_t Msg_Header = Message_Header + 4 + 4;  // channel, token
// With sequence number and request id added, an unsecured chunk of 8192 bytes carries 8192 - 24 =
// 8168 body bytes.
constexpr std::size_t Msg_Overhead = Msg_Header + 8;           // and the sequence header
// The constructor raises our buffer sizes to at least this value, and Hello refuses a server that
// offers less.
constexpr std::uint32_t Min_Buffer = 8192;
constexpr std::size_t Max_Url_Length = 4096;
// Send_Chunk goes back to 1 once this value is reached, and Receive_Message accepts a drop below
// 1024 only when the previous number was above it.
constexpr std::uint32_t Sequence_Wrap = 4294966271u;  // after this, numbers restart below 1024
// Shared by every place that gives up on cancellation, so all of them report the same message.
constexpr const char* Cancelled_Text = "The browse was cancelled";

// Lowers ASCII letters only, which is enough for comparing the scheme case-insensitively without
// depending on the locale.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Each message quotes the whole address, so the user can see which input was refused.
[[noreturn]] void Bad_Url(std::string_view url, const char* why)
{
    throw TUa_Error(status::BadTcpEndpointUrlInvalid, "The server address \"" + std::string(url) + "\" " + why);
}

// The clamp to the range 0 to one hour keeps the cast to int for poll from overflowing, and turns
// a deadline already past into 0, a poll that returns at once.
int Milliseconds_Left(TClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60 * 60 * 1000));
}

// How often a wait looks at the cancel request.
constexpr std::chrono::milliseconds Cancel_Poll{50};

// Ready also covers poll errors other than EINTR, so the following send or recv reports the actual
// errno.
enum class TWait { Ready, Time_Out, Cancelled };

// Waits until `fd` is ready for `events`, the deadline passes or `cancelled` says so.
TWait Wait(int fd, short events, TClock::time_point deadline, const std::function<bool()>& cancelled)
{
    // With a cancel callback, each poll sleeps at most 50 ms; with 3 s left, the loop polls about
    // 60 times and checks for cancellation before each one.
    for (;;) {
        if (cancelled && cancelled()) return TWait::Cancelled;
        int slice = Milliseconds_Left(deadline);
        if (cancelled) slice = std::min<int>(slice, static_cast<int>(Cancel_Poll.count()));
        pollfd watch{fd, events, 0};
        const int ready = ::poll(&watch, 1, slice);
        if (ready > 0) return TWait::Ready;
        // Time_Out is reported only once the deadline has really passed, because a slice cut to 50
        // ms may end with time still left.
        if (ready == 0 && TClock::now() >= deadline) return TWait::Time_Out;
        if (ready < 0 && errno != EINTR) return TWait::Ready;  // let the next call report the error
    }
}

// Makes limits readable in messages: 5000 ms gives "5 s" and 1500 ms gives "1500 ms".
std::string Seconds(std::chrono::milliseconds time)
{
    const auto ms = time.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Writes little-endian, so 0x01020304 becomes the bytes 04 03 02 01, the order the chunk headers
// use.
void Put_UInt32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

TEndpoint_Url Parse_Endpoint_Url(std::string_view url)
{
    constexpr std::string_view Scheme = "opc.tcp://";
    // The scheme is matched without regard to case; the rest of the address is kept as written.
    if (url.size() < Scheme.size() || Lower(url.substr(0, Scheme.size())) != Scheme) Bad_Url(url, "does not start with opc.tcp://");
    std::string_view rest = url.substr(Scheme.size());
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    TEndpoint_Url parsed;
    if (slash != std::string_view::npos) parsed.path = rest.substr(slash);

    std::string_view port;
    // A bracketed host is IPv6, and its colons must not be read as the port separator.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) Bad_Url(url, "has an unclosed IPv6 address");
        // The brackets themselves are dropped from the host.
        parsed.host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') Bad_Url(url, "has text after its IPv6 address");
            port = after.substr(1);
            if (port.empty()) Bad_Url(url, "has an empty port");
        }
    } else {
        const std::size_t colon = authority.find(':');
        parsed.host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            port = authority.substr(colon + 1);
            if (port.empty()) Bad_Url(url, "has an empty port");
            // A second colon outside brackets means a bare IPv6 address, which cannot be told
            // apart from a port.
            if (port.find(':') != std::string_view::npos) Bad_Url(url, "has an IPv6 address without brackets");
        }
    }
    if (parsed.host.empty()) Bad_Url(url, "has no host");
    for (char c : parsed.host) {
        if (static_cast<unsigned char>(c) <= ' ') Bad_Url(url, "has blanks or control characters in its host");
    }
    // An empty port here means the address had no colon at all, not an empty one, since that case
    // was already refused.
    if (!port.empty()) {
        unsigned long value = 0;
        for (char c : port) {
            // The value is checked before the next digit is added, so a long string of digits
            // fails as soon as it passes 65535 and cannot overflow.
            if (c < '0' || c > '9' || value > 65535) Bad_Url(url, "has an invalid port");
            value = value * 10 + static_cast<unsigned long>(c - '0');
        }
        // Port 0 is refused, so "host:0" and "host:00" both fail.
        if (value == 0 || value > 65535) Bad_Url(url, "has an invalid port");
        parsed.port = static_cast<std::uint16_t>(value);
    }
    return parsed;
}

// ---- the channel -------------------------------------------------------------

struct TSecure_Channel::TChunk {
    // The type stays as the three letters read, so comparisons against these strings select the
    // handling.
    std::string type;  // "ACK", "MSG", "OPN", "CLO"
    char chunk_type = 'F';
    TBytes bytes;      // the whole chunk, its 8-byte header included

    // Skips only the 8-byte message header; the channel id and security header come next.
    std::span<const std::uint8_t> Body() const { return std::span<const std::uint8_t>(bytes).subspan(Message_Header); }
};

// Only the buffer sizes are raised here; the other limits are used as given.
TSecure_Channel::TSecure_Channel(TTransport_Limits limits) : limits_(limits)
{
    // No peer has to take buffers smaller than this.
    limits_.receive_buffer_size = std::max(limits_.receive_buffer_size, Min_Buffer);
    limits_.send_buffer_size = std::max(limits_.send_buffer_size, Min_Buffer);
}

TSecure_Channel::~TSecure_Channel()
{
    Close();
}

// Calling Close first means reopening sends CLO on any old channel and releases its socket before
// a new one is made.
void TSecure_Channel::Open(std::string_view endpoint_url, TChannel_Security security)
{
    Close();
    const TEndpoint_Url parsed = Parse_Endpoint_Url(endpoint_url);
    // The length is checked after parsing, and the message quotes only the first 64 characters of
    // the address.
    if (endpoint_url.size() > Max_Url_Length) Bad_Url(endpoint_url.substr(0, 64), "is longer than 4096 characters");
    security_ = std::move(security);
    // A signed or encrypted channel cannot start without the policy, our key pair and the server's
    // certificate, because OPN chunks are signed with our key and encrypted for the server's.
    if (Secured()) {
        if (security_.policy == nullptr || !security_.own_key || security_.own_certificate.empty()
            || security_.server_certificate.empty()) {
            throw TUa_Error(status::BadSecurityPolicyRejected,
                            "A signed channel needs a security policy, our certificate and key, and the server's certificate");
        }
        server_leaf_ = Leaf_Certificate(security_.server_certificate);
        server_thumbprint_ = Leaf_Thumbprint(server_leaf_);
        own_thumbprint_ = Leaf_Thumbprint(security_.own_certificate);
        // The server's key size in bytes times 8 must fall within the policy's bounds; for
        // example, a 1024-bit key fails a policy whose min_key_bits is 2048.
        const std::size_t server_bits = Rsa_Key_Size(server_leaf_) * 8;
        if (server_bits < security_.policy->min_key_bits || server_bits > security_.policy->max_key_bits) {
            throw TUa_Error(status::BadCertificateInvalid,
                            "The server's RSA key of " + std::to_string(server_bits) + " bits does not suit "
                                + std::string(security_.policy->name));
        }
    }
    // Everything left from a previous channel is cleared before connecting: keys, tokens, sequence
    // and request numbers, and outstanding requests. Both counters start again at 1.
    current_ = {};
    previous_ = {};
    url_ = endpoint_url;
    broken_ = false;
    negotiated_ = {};
    token_ = {};
    renewals_ = 0;
    next_sequence_ = 1;
    next_request_id_ = 1;
    have_server_sequence_ = false;
    pending_.clear();
    Connect(parsed);
    Hello(endpoint_url);
    Open_Channel(TToken_Request::Issue);
}

// Tries each resolved address in turn under one shared connect deadline. A timeout or cancellation
// stops the whole attempt, while other failures move on to the next address. The errno of the last
// failure goes into the final message.
void TSecure_Channel::Connect(const TEndpoint_Url& url)
{
    const auto deadline = TClock::now() + limits_.connect_timeout;
    const std::string where = url.host + ":" + std::to_string(url.port);
    const std::vector<TSocket_Address> addresses = Resolve(url.host, url.port, deadline, cancelled_);
    std::string failure = "no address";
    for (const TSocket_Address& a : addresses) {
        const int fd = ::socket(a.family, a.socket_type | SOCK_NONBLOCK | SOCK_CLOEXEC, a.protocol);
        if (fd < 0) {
            failure = std::strerror(errno);
            continue;
        }
        int error = 0;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.address), a.length) != 0) {
            error = errno;
            // A nonblocking connect usually returns EINPROGRESS. Writability means it has
            // finished, and SO_ERROR then gives its actual result.
            if (error == EINPROGRESS) {
                const TWait waited = Wait(fd, POLLOUT, deadline, cancelled_);
                if (waited != TWait::Ready) {
                    ::close(fd);
                    if (waited == TWait::Cancelled) throw TUa_Error(status::BadRequestCancelledByClient, Cancelled_Text);
                    throw TUa_Error(status::BadTimeout, "Cannot connect to " + where + " within " + Seconds(limits_.connect_timeout));
                }
                socklen_t length = sizeof error;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
            }
        }
        if (error == 0) {
            // Turns off Nagle's algorithm so small chunks go out at once and do not wait for more
            // data.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            fd_ = fd;
            return;
        }
        failure = std::strerror(error);
        ::close(fd);
    }
    throw TUa_Error(status::BadCommunicationError, "Cannot connect to " + where + ": " + failure);
}

void TSecure_Channel::Hello(std::string_view endpoint_url)
{
    // Write_All and Read_Exact both measure time against deadline_, so it has to be set before the
    // first byte is sent.
    deadline_ = TClock::now() + limits_.request_timeout;
    TUa_Writer hello;
    hello.Raw(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("HELF"), 4));
    hello.UInt32(0);  // size, patched below
    hello.UInt32(0);  // protocol version
    hello.UInt32(limits_.receive_buffer_size);
    hello.UInt32(limits_.send_buffer_size);
    hello.UInt32(limits_.max_message_size);
    hello.UInt32(limits_.max_chunk_count);
    hello.String(endpoint_url);
    // The size sits at offset 4 and is known only once the URL string has been written.
    hello.Patch_UInt32(4, static_cast<std::uint32_t>(hello.Size()));
    Write_All(hello.Bytes());

    const TChunk ack = Receive_Chunk();
    if (ack.type != "ACK") Break(status::BadTcpMessageTypeInvalid, "The server answered Hello with " + ack.type);
    try {
        TUa_Reader r(ack.Body());
        r.UInt32();  // its protocol version; ours is the oldest
        const std::uint32_t receive = r.UInt32();
        const std::uint32_t send = r.UInt32();
        negotiated_.max_request_size = r.UInt32();
        negotiated_.max_request_chunks = r.UInt32();
        if (receive < Min_Buffer || send < Min_Buffer) {
            Break(status::BadConnectionRejected, "The server offers buffers smaller than 8192 bytes");
        }
        // Each direction uses the smaller of what one side sends and the other receives; our send
        // buffer of 65536 against a server receive buffer of 8192 gives 8192-byte chunks.
        negotiated_.send_chunk_size = std::min(limits_.send_buffer_size, receive);
        negotiated_.receive_chunk_size = std::min(limits_.receive_buffer_size, send);
    } catch (const TDecode_Error& e) {
        Break(status::BadDecodingError, e.what());
    }
}

void TSecure_Channel::Open_Channel(TToken_Request request_type)
{
    try {
        deadline_ = TClock::now() + limits_.request_timeout;
        // The header's request handle reads next_request_id_ before Next_Request_Id below consumes
        // it, so the handle and the chunk's request id match.
        const TRequest_Header header{{}, next_request_id_, static_cast<std::uint32_t>(limits_.request_timeout.count())};
        // The nonce length comes from the policy; an unsecured channel sends an empty nonce.
        client_nonce_ = Secured() ? Random_Bytes(security_.policy->nonce_length) : std::string();
        const TBytes body = Encode_Open_Secure_Channel_Request(header, request_type, security_.mode, client_nonce_,
                                                                limits_.requested_lifetime_ms);
        // The asymmetric security header is the policy URI, our certificate and the thumbprint of
        // the server certificate the chunk is encrypted for.
        TUa_Writer security;
        if (Secured()) {
            security.String(security_.policy->uri);
            security.Byte_String(security_.own_certificate);
            security.Byte_String(server_thumbprint_);
        } else {
            security.String(Policy_None);
            security.Null_String();  // no sender certificate
            security.Null_String();  // no receiver thumbprint
        }
        const std::uint32_t request_id = Next_Request_Id();
        TUa_Writer scratch;
        Send_Chunk("OPN", 'F', security.Bytes(), request_id, body, scratch);
        // The request is registered only after sending; Receive_Message refuses any response whose
        // request id is not in pending_.
        pending_[request_id].deadline = deadline_;

        // Passing "OPN" lets MSG responses to earlier requests arrive first; they are set aside in
        // ready_.
        const TResponse opened = Receive_Message("OPN");
        opened.Check();
        const TOpen_Secure_Channel_Response response = Decode_Open_Secure_Channel_Response(opened.body);
        // A renewal has to keep the channel id, because every chunk already sent and still due
        // carries that id.
        if (request_type == TToken_Request::Renew && response.token.channel_id != token_.channel_id) {
            Break(status::BadSecureChannelIdInvalid, "The server renewed the channel under another id");
        }
        token_ = response.token;
        // A lifetime of 0 would make the three-quarter check in Send_Request renew before every
        // request, so the requested lifetime is used in its place.
        if (token_.revised_lifetime_ms == 0) token_.revised_lifetime_ms = limits_.requested_lifetime_ms;
        token_received_ = TClock::now();
        // Runs after token_ is updated, so the new keys are stored under the new token id.
        if (Secured()) Install_Keys(response.server_nonce);
    } catch (const TUa_Error&) {
        // Without a valid token nothing more can be sent.
        broken_ = true;
        Disconnect();
        throw;
    }
}

// Our keys come from the server's nonce as secret and ours as seed, the
// server's the other way round. The token just issued secures what we send
// from now on; the one before still opens what the server sent under it.
void TSecure_Channel::Install_Keys(const std::string& server_nonce)
{
    const TSecurity_Policy& policy = *security_.policy;
    // Derive_Keys expects nonces of the policy's length, so a server nonce of any other size is
    // refused before keys are made.
    if (server_nonce.size() != policy.nonce_length) {
        throw TUa_Error(status::BadSecurityChecksFailed, "The server's nonce has " + std::to_string(server_nonce.size())
                                                             + " bytes instead of " + std::to_string(policy.nonce_length));
    }
    const bool encrypt = security_.mode == TSecurity_Mode::Sign_And_Encrypt;
    // The old receive keys stay until the server uses the new token, which Open_Chunk detects. The
    // old send keys go, because nothing more is sent under the old token.
    previous_ = std::move(current_);
    previous_.send.reset();
    current_.token_id = token_.token_id;
    // Swapping the two nonces is the only difference between the send and receive derivations, so
    // their order decides which side's keys each object holds.
    current_.send = std::make_unique<TSymmetric_Crypto>(policy, encrypt, Derive_Keys(policy, server_nonce, client_nonce_));
    current_.receive = std::make_unique<TSymmetric_Crypto>(policy, encrypt, Derive_Keys(policy, client_nonce_, server_nonce));
}

TBytes TSecure_Channel::Request(std::span<const std::uint8_t> body)
{
    // Request handles one exchange at a time; to have several requests outstanding, use
    // Send_Request and Receive_Any directly.
    if (Waiting() != 0) throw TUa_Error(status::BadInternalError, "A request waits for its response already");
    Send_Request(body);
    // This may return a response taken from ready_, which was set aside during a renewal.
    TResponse response = Receive_Any();
    response.Check();
    return std::move(response.body);
}

std::uint32_t TSecure_Channel::Send_Request(std::span<const std::uint8_t> body)
{
    if (!Is_Open()) throw TUa_Error(status::BadSecureChannelClosed, "The connection to the server is closed");

    // A renewal is due when a quarter of the lifetime is left; responses still
    // outstanding come in meanwhile and wait in ready_.
    const auto age = TClock::now() - token_received_;
    // With a lifetime of 3600000 ms, renewal happens on the first request sent once the token is
    // 2700000 ms old. It runs before chunking, so the chunks carry the new token id and keys.
    if (age >= std::chrono::milliseconds(token_.revised_lifetime_ms) * 3 / 4) {
        Open_Channel(TToken_Request::Renew);
        ++renewals_;
    }

    std::uint32_t limit = negotiated_.max_request_size;
    // The smaller nonzero limit of channel and session applies; for example, channel 0 (no limit)
    // and session 65536 give 65536.
    if (session_max_request_size_ != 0 && (limit == 0 || session_max_request_size_ < limit)) limit = session_max_request_size_;
    if (limit != 0 && body.size() > limit) {
        throw TUa_Error(status::BadRequestTooLarge, "The request of " + std::to_string(body.size())
                                                        + " bytes exceeds the server's limit of " + std::to_string(limit));
    }
    // On a secured channel the symmetric crypto subtracts its own padding and signature; without
    // security, 24 header bytes are taken off each chunk.
    const std::size_t per_chunk = Secured() ? current_.send->Max_Body(negotiated_.send_chunk_size, Msg_Header)
                                            : negotiated_.send_chunk_size - Msg_Overhead;
    // An empty body still needs one final chunk; a 20000-byte body with 8168 bytes per chunk needs
    // 3.
    const std::size_t chunks = body.empty() ? 1 : (body.size() + per_chunk - 1) / per_chunk;
    if (negotiated_.max_request_chunks != 0 && chunks > negotiated_.max_request_chunks) {
        throw TUa_Error(status::BadRequestTooLarge, "The request needs " + std::to_string(chunks)
                                                        + " chunks, the server takes " + std::to_string(negotiated_.max_request_chunks));
    }

    deadline_ = TClock::now() + limits_.request_timeout;
    std::uint8_t token_id[4];
    // These four bytes are the whole security header of each MSG chunk.
    Put_UInt32(token_id, token_.token_id);
    const std::uint32_t request_id = Next_Request_Id();
    TUa_Writer scratch;
    for (std::size_t i = 0; i < chunks; ++i) {
        const std::size_t from = i * per_chunk;
        const auto part = body.subspan(from, std::min(per_chunk, body.size() - from));
        // Every chunk except the last is marked 'C', and the last is marked 'F'.
        Send_Chunk("MSG", i + 1 == chunks ? 'F' : 'C', token_id, request_id, part, scratch);
    }
    pending_[request_id].deadline = deadline_;
    return request_id;
}

TSecure_Channel::TResponse TSecure_Channel::Receive_Any()
{
    // Responses kept during a renewal are returned first, in the order they arrived, before the
    // socket is read again.
    if (!ready_.empty()) {
        TResponse response = std::move(ready_.front());
        ready_.pop_front();
        return response;
    }
    if (pending_.empty()) throw TUa_Error(status::BadInternalError, "No request waits for a response");
    return Receive_Message("MSG");
}

std::uint32_t TSecure_Channel::Next_Request_Id()
{
    // The id wraps from 0xFFFFFFFF to 1 and never becomes 0.
    const std::uint32_t id = next_request_id_++;
    if (next_request_id_ == 0) next_request_id_ = 1;
    return id;
}

void TSecure_Channel::TResponse::Check() const
{
    // Only a response aborted by the server throws; the service status inside the body is left for
    // the Decode_ functions.
    if (aborted == status::Good) return;
    throw TUa_Error(aborted, "The server aborted its response: " + Status_Text(aborted) + (reason.empty() ? "" : " " + reason));
}

void TSecure_Channel::Close() noexcept
{
    // CLO is sent only on a live channel that has an id; after Break or a failed open, the socket
    // is just closed.
    if (fd_ >= 0 && !broken_ && token_.channel_id != 0) {
        try {
            // Capping the deadline at 2 s keeps shutdown from waiting long on a stalled peer; no
            // response to CLO is awaited.
            deadline_ = TClock::now() + std::min<std::chrono::milliseconds>(limits_.request_timeout, std::chrono::seconds(2));
            const std::uint32_t request_id = Next_Request_Id();
            const TBytes body = Encode_Close_Secure_Channel_Request({{}, request_id, 0});
            std::uint8_t token_id[4];
            Put_UInt32(token_id, token_.token_id);
            TUa_Writer scratch;
            Send_Chunk("CLO", 'F', token_id, request_id, body, scratch);
        } catch (...) {
            // The connection goes anyway.
        }
    }
    Disconnect();
    // Clearing the token makes a second Close, from the destructor for example, send nothing.
    token_ = {};
}

void TSecure_Channel::Send_Chunk(const char* type, char chunk_type, std::span<const std::uint8_t> security_header,
                                 std::uint32_t request_id, std::span<const std::uint8_t> body, TUa_Writer& scratch)
{
    scratch.Clear();
    scratch.Raw(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(type), 3));
    scratch.Byte(static_cast<std::uint8_t>(chunk_type));
    scratch.UInt32(0);  // size, patched below
    scratch.UInt32(token_.channel_id);
    scratch.Raw(security_header);
    // Each chunk uses a new sequence number, OPN and CLO included, and the numbering is shared
    // across the whole connection.
    scratch.UInt32(next_sequence_);
    next_sequence_ = next_sequence_ >= Sequence_Wrap ? 1 : next_sequence_ + 1;
    scratch.UInt32(request_id);
    scratch.Raw(body);
    // Patching happens before protection, so the size written here is the one Protect_Asymmetric
    // and Protect start from.
    scratch.Patch_UInt32(4, static_cast<std::uint32_t>(scratch.Size()));
    if (!Secured()) {
        Write_All(scratch.Bytes());
        return;
    }
    // Protection starts after the message header, the channel id and the security header; a
    // symmetric chunk gives 8 + 4 + 4 = 16.
    const std::size_t encrypt_from = Message_Header + 4 + security_header.size();
    TBytes chunk = scratch.Take();
    // OPN has to fit one chunk under the asymmetric overhead of both key sizes, so it is never
    // split.
    if (std::string_view(type) == "OPN") {
        const std::size_t own_size = Rsa_Key_Size(security_.own_key.Get());
        const std::size_t room = Asymmetric_Max_Body(*security_.policy, negotiated_.send_chunk_size, encrypt_from, own_size,
                                                     Rsa_Key_Size(server_leaf_));
        if (body.size() > room) throw TUa_Error(status::BadRequestTooLarge, "The OpenSecureChannel request does not fit one chunk");
        Protect_Asymmetric(chunk, encrypt_from, *security_.policy, security_.own_key, server_leaf_);
    } else {
        // Other chunks use the send keys of the current token, which Open_Channel installed
        // through Install_Keys.
        current_.send->Protect(chunk, encrypt_from);
    }
    Write_All(chunk);
}

TSecure_Channel::TResponse TSecure_Channel::Receive_Message(const char* type)
{
    for (;;) {
        // The limit of the request waiting longest holds, however the chunks trickle in.
        deadline_ = std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
                        return a.second.deadline < b.second.deadline;
                    })->second.deadline;
        TChunk chunk = Receive_Chunk();
        // While an OpenSecureChannel waits, responses to requests in flight may come first.
        const bool aside = chunk.type == "MSG" && std::string_view(type) == "OPN";
        if (chunk.type != type && !aside) {
            Break(status::BadTcpMessageTypeInvalid, "The server sent " + chunk.type + " instead of " + type);
        }
        std::size_t body_from = 0;
        const std::size_t body_end = Open_Chunk(chunk, body_from);
        std::uint32_t sequence = 0;
        std::uint32_t chunk_request = 0;
        try {
            TUa_Reader r(std::span<const std::uint8_t>(chunk.bytes).subspan(body_from, body_end - body_from));
            sequence = r.UInt32();
            chunk_request = r.UInt32();
            body_from += r.Position();
        } catch (const TDecode_Error& e) {
            Break(status::BadDecodingError, e.what());
        }

        if (have_server_sequence_) {
            // The first chunk after Open sets the starting point. After that, each number has to
            // be the previous one plus 1, or wrap: after 4294966300, a 5 is accepted.
            const bool next = sequence == last_server_sequence_ + 1;
            const bool wrapped = last_server_sequence_ > Sequence_Wrap && sequence < 1024;
            if (!next && !wrapped) {
                Break(status::BadSequenceNumberInvalid, "The server skipped from sequence number "
                                                            + std::to_string(last_server_sequence_) + " to " + std::to_string(sequence));
            }
        }
        last_server_sequence_ = sequence;
        have_server_sequence_ = true;
        const auto waiting = pending_.find(chunk_request);
        if (waiting == pending_.end()) {
            Break(status::BadUnknownResponse, "The server answered request " + std::to_string(chunk_request) +
                                                  ", which is not waiting for a response");
        }
        TPending& pending = waiting->second;
        // Empty chunks never grow the message: their number is bounded on its own.
        if (++pending.chunks > limits_.max_chunk_count) {
            Break(status::BadResponseTooLarge, "The server's response has more than " +
                                                   std::to_string(limits_.max_chunk_count) + " chunks");
        }

        const std::span<const std::uint8_t> part = std::span<const std::uint8_t>(chunk.bytes).subspan(body_from, body_end - body_from);
        // An abort ends the request, and its status is BadUnexpectedError when the body cannot be
        // decoded.
        if (chunk.chunk_type == 'A') {
            TResponse response;
            response.request_id = chunk_request;
            response.aborted = status::BadUnexpectedError;
            TUa_Reader r(part);
            try {
                response.aborted = r.Status_Code();
                response.reason = r.String();
            } catch (const TDecode_Error&) {
                // An abort without a readable reason is still an abort.
            }
            pending_.erase(waiting);
            if (aside) {
                ready_.push_back(std::move(response));
                continue;
            }
            return response;
        }
        if (chunk.chunk_type != 'C' && chunk.chunk_type != 'F') {
            Break(status::BadTcpMessageTypeInvalid, std::string("The server sent a chunk of type ") + chunk.chunk_type);
        }
        TBytes& message = pending.message;
        // Written so nothing underflows: with a limit of 1000, 900 bytes held and a part of 150
        // bytes, 150 > 100 and the channel breaks.
        if (part.size() > limits_.max_message_size - std::min<std::size_t>(message.size(), limits_.max_message_size)) {
            Break(status::BadResponseTooLarge, "The server's response exceeds " + std::to_string(limits_.max_message_size) + " bytes");
        }
        message.insert(message.end(), part.begin(), part.end());
        // Only the final chunk finishes the message, and its pending_ entry is erased so a late
        // chunk for the same id breaks the channel.
        if (chunk.chunk_type == 'F') {
            TResponse response{chunk_request, std::move(message)};
            pending_.erase(waiting);
            if (aside) {
                ready_.push_back(std::move(response));
                continue;
            }
            return response;
        }
    }
}

// Reads a chunk's channel id and security header, and checks and decrypts it
// as the channel is secured. Gives where its sequence header starts (in
// `body_from`) and where its body ends.
std::size_t TSecure_Channel::Open_Chunk(TChunk& chunk, std::size_t& body_from)
{
    TSymmetric_Crypto* crypto = nullptr;
    try {
        TUa_Reader r(chunk.Body());
        const std::uint32_t channel_id = r.UInt32();
        // During the first OPN no channel id is set yet, so any id is accepted and then taken from
        // the response.
        if (token_.channel_id != 0 && channel_id != token_.channel_id) {
            Break(status::BadTcpSecureChannelUnknown, "The server answered on channel " + std::to_string(channel_id));
        }
        if (chunk.type == "OPN") {
            const std::string policy = r.String();
            const std::string sender = r.Byte_String();
            const std::string receiver = r.Byte_String();
            if (Secured()) {
                if (policy != security_.policy->uri) {
                    Break(status::BadSecurityPolicyRejected, "The server opened the channel under the policy " + policy);
                }
                // Leaf certificates are compared, so a chain sent behind the leaf makes no
                // difference.
                if (Leaf_Certificate(sender) != server_leaf_) {
                    Break(status::BadCertificateInvalid,
                          "The server signed the channel with another certificate than its endpoint's");
                }
                if (receiver != own_thumbprint_) {
                    Break(status::BadCertificateInvalid, "The server encrypted the channel for another certificate than ours");
                }
            }
        } else {
            const std::uint32_t token_id = r.UInt32();
            if (Secured()) {
                // A chunk under the current token shows the server has switched, so the previous
                // keys are dropped and chunks under the old token are refused from then on.
                if (current_.receive && token_id == current_.token_id) {
                    previous_ = {};  // the server has moved to the new token
                    crypto = current_.receive.get();
                } else if (previous_.receive && token_id == previous_.token_id) {
                    crypto = previous_.receive.get();
                } else {
                    Break(status::BadSecurityChecksFailed, "The server used the unknown security token " + std::to_string(token_id));
                }
            }
        }
        // body_from is made absolute within the chunk by adding the 8-byte header to the reader's
        // position.
        body_from = Message_Header + r.Position();
    } catch (const TDecode_Error& e) {
        Break(status::BadDecodingError, e.what());
    }
    // Without security there is no signature or padding, so the body runs to the end of the chunk.
    if (!Secured()) return chunk.bytes.size();
    try {
        // A crypto failure is passed through Break, so a chunk that fails its checks also closes
        // the channel.
        if (crypto != nullptr) return crypto->Unprotect(chunk.bytes, body_from);
        return Unprotect_Asymmetric(chunk.bytes, body_from, *security_.policy, security_.own_key, server_leaf_);
    } catch (const TUa_Error& e) {
        Break(e.Status(), e.what());
    }
}

TSecure_Channel::TChunk TSecure_Channel::Receive_Chunk()
{
    std::uint8_t header[Message_Header];
    Read_Exact(header, sizeof header);
    TChunk chunk;
    chunk.type.assign(reinterpret_cast<const char*>(header), 3);
    chunk.chunk_type = static_cast<char>(header[3]);
    // The size is read as little-endian; it counts the whole chunk, header included.
    const std::uint32_t size = static_cast<std::uint32_t>(header[4]) | (static_cast<std::uint32_t>(header[5]) << 8)
                               | (static_cast<std::uint32_t>(header[6]) << 16) | (static_cast<std::uint32_t>(header[7]) << 24);
    // ERR is accepted here only so it can be turned into a Break carrying the server's status.
    const bool known = chunk.type == "ACK" || chunk.type == "ERR" || chunk.type == "MSG" || chunk.type == "OPN" || chunk.type == "CLO";
    if (!known) Break(status::BadTcpMessageTypeInvalid, "The server sent something that is not OPC UA");
    // A chunk larger than the receive buffer we announced is refused before any memory is
    // allocated for it.
    if (size < Message_Header || size > limits_.receive_buffer_size) {
        Break(status::BadTcpMessageTooLarge, "The server sent a chunk of " + std::to_string(size) + " bytes");
    }
    chunk.bytes.resize(size);
    std::copy(header, header + Message_Header, chunk.bytes.begin());
    Read_Exact(chunk.bytes.data() + Message_Header, size - Message_Header);

    if (chunk.type == "ERR") {
        std::uint32_t code = status::BadCommunicationError;
        std::string reason;
        try {
            TUa_Reader r(chunk.Body());
            code = r.Status_Code();
            reason = r.String();
        } catch (const TDecode_Error&) {
            // The status alone says enough.
        }
        Break(code, "The server reported an error: " + Status_Text(code) + (reason.empty() ? "" : " " + reason));
    }
    return chunk;
}

void TSecure_Channel::Read_Exact(std::uint8_t* into, std::size_t count)
{
    // deadline_ and cancellation are checked before every recv, so a server sending one byte at a
    // time still times out.
    while (count > 0) {
        // The limit holds for the whole response, however it trickles in.
        if (TClock::now() >= deadline_) {
            Break(status::BadTimeout, "The server did not answer within " + Seconds(limits_.request_timeout));
        }
        if (cancelled_ && cancelled_()) Break(status::BadRequestCancelledByClient, Cancelled_Text);
        // The socket is nonblocking, so EAGAIN means no data yet and leads to a wait on
        // readability.
        const ssize_t got = ::recv(fd_, into, count, 0);
        if (got > 0) {
            into += got;
            count -= static_cast<std::size_t>(got);
        } else if (got == 0) {
            Break(status::BadConnectionClosed, "The server closed the connection");
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            const TWait waited = Wait(fd_, POLLIN, deadline_, cancelled_);
            if (waited == TWait::Cancelled) Break(status::BadRequestCancelledByClient, Cancelled_Text);
            if (waited == TWait::Time_Out) {
                Break(status::BadTimeout, "The server did not answer within " + Seconds(limits_.request_timeout));
            }
        } else if (errno != EINTR) {
            Break(status::BadCommunicationError, std::string("Cannot receive from the server: ") + std::strerror(errno));
        }
    }
}

void TSecure_Channel::Write_All(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer produce EPIPE here and not a SIGPIPE signal.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            const TWait waited = Wait(fd_, POLLOUT, deadline_, cancelled_);
            if (waited == TWait::Cancelled) Break(status::BadRequestCancelledByClient, Cancelled_Text);
            if (waited == TWait::Time_Out) {
                Break(status::BadTimeout, "The server took no data within " + Seconds(limits_.request_timeout));
            }
        } else if (errno != EINTR) {
            Break(status::BadCommunicationError, std::string("Cannot send to the server: ") + std::strerror(errno));
        }
    }
}

void TSecure_Channel::Break(std::uint32_t code, const std::string& message)
{
    // broken_ stops Close from sending CLO on a connection whose state can no longer be trusted.
    broken_ = true;
    Disconnect();
    throw TUa_Error(code, message);
}

void TSecure_Channel::Disconnect() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Outstanding and kept responses are dropped, so none of them can reach a request made on a
    // later channel.
    pending_.clear();
    ready_.clear();
}

}  // namespace lantrov::opcua_search
