#pragma once

// A client session with one OPC UA server over opc.tcp: connect, pick the
// endpoint with the security mode and policy asked for, open a session as
// an anonymous user, with a user name and password or with a user
// certificate, then browse and read in batches. Every call blocks, bounded
// by the transport's time limits, and every failure is a TUa_Error.

#include "opcua_search/ua_identity.h"
#include "opcua_search/ua_pki.h"
#include "opcua_search/ua_services.h"
#include "opcua_search/ua_transport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lantrov::opcua_search {

struct TClient_Options {
    TTransport_Limits limits;
    std::string application_uri{Lantrov_Application_Uri};  // as in our certificate
    std::string application_name = "Lantrov OPC UA browser";
    std::string session_name = "Lantrov browse";
    double session_timeout_ms = 120000;
};

// The security a connection asks for. For Sign and Sign_And_Encrypt: the
// policy, our application instance certificate and its key, and the check
// of the server's certificate (it throws to refuse it), called once the
// endpoint is chosen and before the secured channel opens.
struct TSecurity_Request {
    TSecurity_Mode mode = TSecurity_Mode::None;
    const TSecurity_Policy* policy = nullptr;
    TOwn_Identity own;
    std::function<void(std::string_view url, std::string_view certificate_der)> check_server_certificate;
};

// The user of a session; anonymous when `user_name` is empty and no certificate is given.
struct TCredentials {
    std::string user_name;
    std::string password;
    std::optional<TUser_Certificate> certificate;  // instead of a user name
};

// Service requests sent since Connect, for measuring a browse.
struct TRequest_Counts {
    std::uint64_t total = 0;  // every request, channel and session ones included, token renewals not
    std::uint64_t browse = 0;
    std::uint64_t browse_next = 0;
    std::uint64_t read = 0;
};

class TUa_Client {
public:
    explicit TUa_Client(TClient_Options options = {});
    ~TUa_Client();
    TUa_Client(const TUa_Client&) = delete;
    TUa_Client& operator=(const TUa_Client&) = delete;

    // Opens a channel without security to `url`, asks for the server's
    // endpoints and picks the one with exactly the mode and policy asked for.
    // Without security the session stays on that channel; otherwise the
    // server's certificate is checked and a channel secured with it opens.
    void Connect(std::string_view url, const TSecurity_Request& security = {});

    // Creates and activates a session on the connected channel, closing the
    // one opened before, if any. A password is encrypted with the server's
    // certificate whenever the user token policy (or else the endpoint)
    // names a security policy other than None.
    void Open_Session(const TCredentials& credentials);

    // One request each, whatever the number of operations; the results
    // match the operations one to one, each with its own status. An empty
    // list sends nothing.
    std::vector<TBrowse_Result> Browse(const std::vector<TBrowse_Description>& nodes,
                                       std::uint32_t max_references_per_node = 0);
    std::vector<TBrowse_Result> Browse_Next(const std::vector<std::string>& continuation_points,
                                            bool release_continuation_points = false);
    std::vector<TData_Value> Read(const std::vector<TRead_Value_Id>& nodes);

    // The same three without waiting, for several requests in flight: each
    // sends a non-empty request and returns its request id; Receive_Any
    // gives the next response to come, for its sender to decode.
    std::uint32_t Send_Browse(const std::vector<TBrowse_Description>& nodes, std::uint32_t max_references_per_node = 0);
    std::uint32_t Send_Browse_Next(const std::vector<std::string>& continuation_points,
                                   bool release_continuation_points = false);
    std::uint32_t Send_Read(const std::vector<TRead_Value_Id>& nodes);
    TSecure_Channel::TResponse Receive_Any() { return channel_.Receive_Any(); }

    // Asked while waiting for the server; see TSecure_Channel::Set_Cancel.
    void Set_Cancel(std::function<bool()> cancelled) { channel_.Set_Cancel(std::move(cancelled)); }

    // Closes the session and the channel; never throws.
    void Close() noexcept;

    bool Is_Connected() const { return channel_.Is_Open(); }
    bool Has_Session() const { return session_active_; }
    const std::vector<TEndpoint_Description>& Endpoints() const { return endpoints_; }
    const TEndpoint_Description& Endpoint() const { return endpoint_; }
    const TUser_Token_Policy& User_Token_Policy() const { return user_token_policy_; }
    const TRequest_Counts& Requests() const { return counts_; }
    std::uint32_t Token_Renewals() const { return channel_.Token_Renewals(); }

private:
    void Close_Session() noexcept;
    TRequest_Header Next_Header();
    TBytes Call(const TBytes& request);
    std::uint32_t Send(const TBytes& request);
    TBytes Answer();

    TClient_Options options_;
    TSecure_Channel channel_;
    std::string url_;
    std::vector<TEndpoint_Description> endpoints_;
    TEndpoint_Description endpoint_;
    TUser_Token_Policy user_token_policy_;
    TSecurity_Request security_;
    TNode_Id authentication_token_;
    bool session_active_ = false;
    std::uint32_t next_handle_ = 1;
    TRequest_Counts counts_;
};

}  // namespace lantrov::opcua_search
