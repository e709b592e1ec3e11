/*
 * Runs one server's discovery from its record: the record's security and logon fields become a
 * channel request and credentials, a TUa_Client connects and opens a session, and the browse then
 * works through Session_Services, which turns each browse service into a request on that session.
 * Session_Services remembers each pipelined request by its request id, so a response can be
 * decoded by the right service's decoder with the right operation count. Discover catches any
 * std::exception into the result's error text, then reads the client's counts and closes it, so
 * even a failed run reports what was sent.
 */
#include "opcua_search/ua_discover.h"

#include <exception>
#include <unordered_map>

namespace lantrov::opcua_search {

namespace {

// The browse's services, each a request of the client's session, up to
// Requests_In_Flight of them on the channel at once.
class Session_Services : public TBrowse_Services {
public:
    // Holds a reference only, so the client must outlive these services.
    explicit Session_Services(TUa_Client& client) : client_(client) {}

    // The blocking forms pass straight through to the client; only Send and Receive pipeline
    // requests.
    std::vector<TBrowse_Result> Browse(const std::vector<TBrowse_Description>& nodes) override
    {
        return client_.Browse(nodes);
    }
    std::vector<TBrowse_Result> Browse_Next(const std::vector<std::string>& points, bool release) override
    {
        return client_.Browse_Next(points, release);
    }
    std::vector<TData_Value> Read(const std::vector<TRead_Value_Id>& nodes) override { return client_.Read(nodes); }

    // The browse may keep up to four requests outstanding before it must call Receive.
    std::size_t Max_In_Flight() const override { return Requests_In_Flight; }

    // Sends the request without waiting and records its kind and operation count under the
    // client's request id. A response body is decoded knowing how many results to expect. The id
    // is returned as the browse's ticket.
    std::uint64_t Send(TBrowse_Request request) override
    {
        std::uint32_t id = 0;
        std::size_t operations = 0;
        switch (request.kind) {
        case TBrowse_Request::TKind::Browse:
            id = client_.Send_Browse(request.nodes);
            operations = request.nodes.size();
            break;
        case TBrowse_Request::TKind::Browse_Next:
            id = client_.Send_Browse_Next(request.continuation_points);
            operations = request.continuation_points.size();
            break;
        case TBrowse_Request::TKind::Read:
            id = client_.Send_Read(request.items);
            operations = request.items.size();
            break;
        }
        sent_[id] = {request.kind, operations};
        return id;
    }

    TBrowse_Answer Receive() override
    {
        // Receive_Any yields whichever response arrives next, not necessarily the oldest one sent,
        // hence the lookup by request id.
        const TSecure_Channel::TResponse response = client_.Receive_Any();
        const auto sent = sent_.find(response.request_id);
        // A response to an id not in sent_ ends the browse with BadUnknownResponse.
        if (sent == sent_.end()) throw TUa_Error(status::BadUnknownResponse, "A response came to no request of the browse");
        const auto [kind, operations] = sent->second;
        // The entry is erased before decoding, so a failed decode leaves nothing pending for that
        // id.
        sent_.erase(sent);
        TBrowse_Answer answer;
        answer.ticket = response.request_id;
        try {
            response.Check();
            switch (kind) {
            case TBrowse_Request::TKind::Browse: answer.results = Decode_Browse_Response(response.body, operations); break;
            case TBrowse_Request::TKind::Browse_Next:
                answer.results = Decode_Browse_Next_Response(response.body, operations);
                break;
            case TBrowse_Request::TKind::Read: answer.values = Decode_Read_Response(response.body, operations); break;
            }
        } catch (const TUa_Error& error) {
            // A busy status, from the service result or from decoding, goes back to the browse in
            // service_result with neither results nor values; any other error ends the browse.
            if (!Is_Busy(error.Status())) throw;
            answer.service_result = error.Status();
        }
        return answer;
    }

private:
    static constexpr std::size_t Requests_In_Flight = 4;

    TUa_Client& client_;
    std::unordered_map<std::uint32_t, std::pair<TBrowse_Request::TKind, std::size_t>> sent_;
};

// The record's null C strings become empty strings.
std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

// Codes of the record's fields: user_pass_auth_flag 1 logs on by user name, 2 by certificate, and
// any other value anonymously with empty credentials; security_type 0, 1 and 2 are the three
// security modes.
constexpr std::int32_t Auth_User_Name = 1;
constexpr std::int32_t Auth_Certificate = 2;
constexpr std::int32_t Security_None = 0;
constexpr std::int32_t Security_Sign = 1;
constexpr std::int32_t Security_Sign_And_Encrypt = 2;

// The record's security type and policy as a request, our certificate
// included when the channel is secured.
TSecurity_Request Security_Of(const opcua_server_to_discover& server, const TDiscover_Setup& setup)
{
    TSecurity_Request request;
    // Security None returns the default request, and no application certificate is asked for.
    if (server.security_type == Security_None) return request;
    if (server.security_type != Security_Sign && server.security_type != Security_Sign_And_Encrypt) {
        throw TUa_Error(status::BadSecurityModeRejected, "unknown security type " + std::to_string(server.security_type));
    }
    request.mode = server.security_type == Security_Sign ? TSecurity_Mode::Sign : TSecurity_Mode::Sign_And_Encrypt;
    // Security_Policy_Of_Code gives null for a policy code that cannot sign a channel.
    request.policy = Security_Policy_Of_Code(server.security_policy);
    if (request.policy == nullptr) {
        throw TUa_Error(status::BadSecurityPolicyRejected,
                        "security policy " + std::to_string(server.security_policy) + " cannot sign a connection");
    }
    // The application certificate is asked for only here, once per secured connection; an empty
    // function is refused.
    if (!setup.own_certificate) throw TUa_Error(status::BadCertificateInvalid, "no application certificate for a secured connection");
    request.own = setup.own_certificate();
    request.check_server_certificate = setup.check_server_certificate;
    return request;
}

}  // namespace

// The lambdas capture pki_root by value, so the setup stays usable after the caller's string is
// gone.
TDiscover_Setup Pki_Setup(const std::string& pki_root)
{
    TDiscover_Setup setup;
    setup.own_certificate = [pki_root] { return Load_Or_Create_Own_Identity(pki_root, Lantrov_Application_Uri); };
    setup.check_server_certificate = [pki_root](std::string_view url, std::string_view certificate) {
        Check_Server_Certificate(pki_root, url, certificate);
    };
    setup.user_certificate = Load_User_Certificate;
    return setup;
}

TDiscovery Discover(const opcua_server_to_discover& server, std::chrono::milliseconds time_limit, const TBrowse_Watch& watch,
                    const TDiscover_Setup& setup)
{
    TDiscovery discovery;
    const std::string url = Text(server.server_address);
    // An empty address returns before any client exists, so the request counts stay at their
    // defaults.
    if (url.empty()) {
        discovery.error = "no server address";
        return discovery;
    }

    // The deadline is fixed before connecting, so time spent connecting and opening the session is
    // taken from the browse's allowance.
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    TUa_Client client(setup.client);
    // The cancel hook is set before Connect, so cancellation can also interrupt connecting.
    if (watch.cancelled) client.Set_Cancel(watch.cancelled);
    try {
        // The user's certificate and key are checked before anything is sent.
        TCredentials credentials;
        if (server.user_pass_auth_flag == Auth_User_Name) {
            credentials.user_name = Text(server.username);
            credentials.password = Text(server.password);
        } else if (server.user_pass_auth_flag == Auth_Certificate) {
            // The pasted certificate and key are read and matched before Connect, so bad PEM fails
            // with nothing sent.
            if (!setup.user_certificate) throw TUa_Error(status::BadIdentityTokenInvalid, "certificate logon is not available");
            credentials.certificate = setup.user_certificate(Text(server.cert), Text(server.priv_key));
        }
        client.Connect(url, Security_Of(server, setup));
        client.Open_Session(credentials);
        Session_Services services(client);
        discovery.limits = Read_Operation_Limits(services);
        TLeast_Requests least;
        discovery.variables = Browse_Variables(services, discovery.limits, deadline, watch, &least);
        // Channel and session requests and the read of the limits are the same for any browse.
        const TRequest_Counts& sent = client.Requests();
        discovery.least.browse = least.browse;
        discovery.least.browse_next = least.browse_next;
        // The +1 is the single Read of the operation limits.
        discovery.least.read = least.read + 1;
        // The fixed requests are what was sent less the browse services, and the fewest browse
        // services are then added back. For example, 20 sent with 10 Browse, 2 BrowseNext and 3
        // Read leaves 5 fixed; with least 4, 0 and 2 (+1), total is 5+4+0+3 = 12.
        discovery.least.total = sent.total - sent.browse - sent.browse_next - sent.read + discovery.least.browse +
                                discovery.least.browse_next + discovery.least.read;
    } catch (const std::exception& error) {
        discovery.error = error.what();
        // On any error the variables found so far are dropped, and only the error text is kept.
        discovery.variables.clear();
    }
    // Read after the try block, so a failed run still reports the requests it sent and the token
    // renewals.
    discovery.requests = client.Requests();
    discovery.token_renewals = client.Token_Renewals();
    client.Close();
    return discovery;
}

}  // namespace lantrov::opcua_search
