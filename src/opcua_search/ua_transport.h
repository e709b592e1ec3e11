#pragma once

// opc.tcp: one TCP connection, the Hello/Acknowledge handshake, message
// chunks in both directions, and a secure channel on top: without security,
// or signed, or signed and encrypted under one of the RSA security
// policies. Blocking, every wait bounded; several requests may wait for
// their responses at once, and those may come in any order. Every chunk
// goes out through Send_Chunk and comes in through Receive_Chunk.

#include "opcua_search/ua_binary.h"
#include "opcua_search/ua_crypto.h"
#include "opcua_search/ua_security_policy.h"
#include "opcua_search/ua_services.h"

#include <chrono>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lantrov::opcua_search {

struct TEndpoint_Url {
    std::string host;  // without the brackets of an IPv6 literal
    std::uint16_t port = 4840;
    std::string path;  // from the first "/" on, may be empty
};

// Splits "opc.tcp://host[:port][/path]"; the host may be a name, an IPv4
// address or a bracketed IPv6 address. Anything else throws a TUa_Error.
TEndpoint_Url Parse_Endpoint_Url(std::string_view url);

struct TTransport_Limits {
    std::chrono::milliseconds connect_timeout{5000};
    std::chrono::milliseconds request_timeout{10000};  // from sending a request to its whole response
    std::uint32_t receive_buffer_size = 65536;         // the largest chunk accepted
    std::uint32_t send_buffer_size = 65536;            // the largest chunk sent
    std::uint32_t max_message_size = 8u << 20;         // the largest response accepted
    std::uint32_t max_chunk_count = 4096;              // the most chunks a response may have
    std::uint32_t requested_lifetime_ms = 600000;      // of a security token
};

// What the handshake settled.
struct TNegotiated {
    std::uint32_t send_chunk_size = 0;     // our chunks are at most this long
    std::uint32_t receive_chunk_size = 0;  // the server's are at most this long
    std::uint32_t max_request_size = 0;    // the server's limit on a request body, 0 none
    std::uint32_t max_request_chunks = 0;  // and on its chunks, 0 none
};

// How a channel is secured. With mode Sign or Sign_And_Encrypt every field
// must be set: the policy, our certificate and key, and the server's
// certificate from the endpoint chosen; the channel takes no other.
struct TChannel_Security {
    TSecurity_Mode mode = TSecurity_Mode::None;
    const TSecurity_Policy* policy = nullptr;
    std::string own_certificate;  // DER
    TPrivate_Key own_key;
    std::string server_certificate;  // DER, issuers may follow
};

class TSymmetric_Crypto;

class TSecure_Channel {
public:
    explicit TSecure_Channel(TTransport_Limits limits = {});
    ~TSecure_Channel();
    TSecure_Channel(const TSecure_Channel&) = delete;
    TSecure_Channel& operator=(const TSecure_Channel&) = delete;

    // Connects, says Hello, and opens the secure channel. Throws a TUa_Error.
    void Open(std::string_view endpoint_url, TChannel_Security security = {});

    // Sends one request (a message body from ua_services) and returns the
    // body of its response; no other request may be waiting. Renews the
    // security token first once 75 % of its lifetime has passed. A time-out,
    // a broken connection or an error from the server's transport leaves the
    // channel unusable; an aborted response or an oversized request does not.
    TBytes Request(std::span<const std::uint8_t> body);

    // Request in two halves, for several requests in flight: Send_Request
    // sends one and returns its request id (renewing the token first when it
    // is due, with responses still outstanding); Receive_Any waits for the next whole
    // response to any of them, each within the request time limit from its
    // sending. An aborted response comes back with its status, not thrown.
    struct TResponse {
        std::uint32_t request_id = 0;
        TBytes body;
        std::uint32_t aborted = status::Good;
        std::string reason;

        // Throws the server's abort as a TUa_Error; nothing for a response.
        void Check() const;
    };
    std::uint32_t Send_Request(std::span<const std::uint8_t> body);
    TResponse Receive_Any();
    std::size_t Waiting() const { return pending_.size() + ready_.size(); }

    // Sends CloseSecureChannel and closes the connection; never throws.
    void Close() noexcept;

    bool Is_Open() const { return fd_ >= 0 && !broken_; }

    // Asked while waiting, from connecting on: once it gives true, the wait
    // ends with BadRequestCancelledByClient and the channel is unusable.
    void Set_Cancel(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }

    // The session's limit on a request body, 0 for none.
    void Set_Max_Request_Size(std::uint32_t size) { session_max_request_size_ = size; }

    const TChannel_Security_Token& Token() const { return token_; }
    const TNegotiated& Negotiated() const { return negotiated_; }
    std::uint32_t Token_Renewals() const { return renewals_; }
    const TChannel_Security& Security() const { return security_; }

private:
    struct TChunk;

    // The symmetric crypto of one security token, each way.
    struct TToken_Crypto {
        std::uint32_t token_id = 0;
        std::unique_ptr<TSymmetric_Crypto> send;
        std::unique_ptr<TSymmetric_Crypto> receive;
    };

    bool Secured() const { return security_.mode != TSecurity_Mode::None; }
    std::size_t Open_Chunk(TChunk& chunk, std::size_t& body_from);
    void Install_Keys(const std::string& server_nonce);

    void Connect(const TEndpoint_Url& url);
    void Hello(std::string_view endpoint_url);
    void Open_Channel(TToken_Request request_type);
    void Send_Chunk(const char* type, char chunk_type, std::span<const std::uint8_t> security_header,
                    std::uint32_t request_id, std::span<const std::uint8_t> body, TUa_Writer& scratch);
    TResponse Receive_Message(const char* type);
    std::uint32_t Next_Request_Id();
    TChunk Receive_Chunk();
    void Read_Exact(std::uint8_t* into, std::size_t count);
    void Write_All(std::span<const std::uint8_t> bytes);
    [[noreturn]] void Break(std::uint32_t status, const std::string& message);
    void Disconnect() noexcept;

    TTransport_Limits limits_;
    TChannel_Security security_;
    std::string server_leaf_;       // the server certificate alone, without issuers
    std::string own_thumbprint_;    // what the server must name as the receiver
    std::string server_thumbprint_;
    std::string client_nonce_;      // of the last OpenSecureChannel
    TToken_Crypto current_;
    TToken_Crypto previous_;        // receives until the server uses the current token
    std::function<bool()> cancelled_;
    std::string url_;
    int fd_ = -1;
    bool broken_ = false;
    std::chrono::steady_clock::time_point deadline_{};
    TNegotiated negotiated_;
    std::uint32_t session_max_request_size_ = 0;
    TChannel_Security_Token token_;
    std::chrono::steady_clock::time_point token_received_{};
    std::uint32_t renewals_ = 0;
    std::uint32_t next_sequence_ = 1;
    std::uint32_t next_request_id_ = 1;
    std::uint32_t last_server_sequence_ = 0;
    bool have_server_sequence_ = false;

    // A request waiting for its response, and the chunks of it received.
    struct TPending {
        std::chrono::steady_clock::time_point deadline;
        TBytes message;
        std::uint32_t chunks = 0;
    };
    std::map<std::uint32_t, TPending> pending_;
    std::deque<TResponse> ready_;  // responses that came while a token renewal waited
};

}  // namespace lantrov::opcua_search
