#include "opcua_search/ua_client.h"

#include "opcua_search/ua_channel_crypto.h"
#include "opcua_search/ua_crypto.h"

#include <algorithm>
#include <utility>

namespace lantrov::opcua_search {

namespace {

constexpr std::string_view Binary_Transport = "http://opcfoundation.org/UA-Profile/Transport/uatcp-uasc-uabinary";
constexpr std::size_t Nonce_Length = 32;

// The policy a user token's secret is protected with: its own, or else the endpoint's.
std::string_view Effective_Policy(const TUser_Token_Policy& token, const TEndpoint_Description& endpoint)
{
    return token.security_policy_uri.empty() ? std::string_view(endpoint.security_policy_uri)
                                             : std::string_view(token.security_policy_uri);
}

std::string_view Mode_Name(TSecurity_Mode mode)
{
    switch (mode) {
    case TSecurity_Mode::None: return "None";
    case TSecurity_Mode::Sign: return "Sign";
    case TSecurity_Mode::Sign_And_Encrypt: return "SignAndEncrypt";
    default: return "Invalid";
    }
}

std::string Policy_Name(std::string_view uri)
{
    const std::size_t hash = uri.rfind('#');
    return std::string(hash == std::string_view::npos ? uri : uri.substr(hash + 1));
}

bool Policy_Known(std::string_view uri)
{
    try {
        User_Token_Padding(uri);
        return true;
    } catch (const TUa_Error&) {
        return false;
    }
}

}  // namespace

TUa_Client::TUa_Client(TClient_Options options) : options_(std::move(options)), channel_(options_.limits) {}

TUa_Client::~TUa_Client()
{
    Close();
}

void TUa_Client::Connect(std::string_view url, const TSecurity_Request& security)
{
    Close();
    counts_ = {};
    url_ = url;
    security_ = security;
    const bool secured = security.mode != TSecurity_Mode::None;
    if (secured && security.policy == nullptr) {
        throw TUa_Error(status::BadSecurityPolicyRejected, "A signed connection needs a security policy other than None");
    }
    const std::string_view policy_uri = secured ? security.policy->uri : Policy_None;
    channel_.Open(url);
    ++counts_.total;

    endpoints_ = Decode_Get_Endpoints_Response(Call(Encode_Get_Endpoints_Request(Next_Header(), url_)));
    const auto chosen = std::find_if(endpoints_.begin(), endpoints_.end(), [&](const TEndpoint_Description& e) {
        return e.security_mode == security.mode && e.security_policy_uri == policy_uri
               && (e.transport_profile_uri.empty() || e.transport_profile_uri == Binary_Transport);
    });
    if (chosen == endpoints_.end()) {
        std::string offered;
        for (const TEndpoint_Description& e : endpoints_) {
            offered += (offered.empty() ? "" : ", ") + std::string(Mode_Name(e.security_mode)) + "/" + Policy_Name(e.security_policy_uri);
        }
        Close();
        if (!secured) throw TUa_Error(status::BadSecurityPolicyRejected, "The server at " + url_ + " offers no endpoint without security");
        throw TUa_Error(status::BadSecurityPolicyRejected, "The server at " + url_ + " offers no endpoint with "
                                                               + std::string(Mode_Name(security.mode)) + "/"
                                                               + std::string(security.policy->name) + "; it offers "
                                                               + (offered.empty() ? "none" : offered));
    }
    endpoint_ = *chosen;
    if (!secured) return;

    if (endpoint_.server_certificate.empty()) {
        Close();
        throw TUa_Error(status::BadCertificateInvalid, "The server's endpoint has no certificate");
    }
    if (security.check_server_certificate) security.check_server_certificate(url_, endpoint_.server_certificate);
    Close();
    channel_.Open(url_, TChannel_Security{security.mode, security.policy, security.own.certificate_der, security.own.private_key,
                                          endpoint_.server_certificate});
    ++counts_.total;
}

void TUa_Client::Open_Session(const TCredentials& credentials)
{
    Close_Session();
    const bool by_certificate = credentials.certificate.has_value();
    const bool anonymous = !by_certificate && credentials.user_name.empty();
    const TToken_Type wanted = by_certificate ? TToken_Type::Certificate
                               : anonymous    ? TToken_Type::Anonymous
                                              : TToken_Type::User_Name;

    // Among the endpoint's policies for this kind of user, one whose security
    // policy is known; for a password, one that encrypts it if there is such.
    const TUser_Token_Policy* chosen = nullptr;
    bool chosen_encrypts = false;
    for (const TUser_Token_Policy& policy : endpoint_.user_identity_tokens) {
        const std::string_view uri = Effective_Policy(policy, endpoint_);
        if (policy.token_type != wanted || !Policy_Known(uri)) continue;
        const bool encrypts = User_Token_Padding(uri).has_value();
        if (chosen == nullptr || (!anonymous && encrypts && !chosen_encrypts)) {
            chosen = &policy;
            chosen_encrypts = encrypts;
        }
    }
    if (chosen == nullptr) {
        throw TUa_Error(status::BadIdentityTokenRejected, by_certificate ? "The server does not accept user certificates"
                                                          : anonymous    ? "The server does not accept anonymous users"
                                                                         : "The server does not accept user names and passwords");
    }
    user_token_policy_ = *chosen;

    TCreate_Session_Request create;
    create.client.application_uri = options_.application_uri;
    create.client.product_uri = options_.application_uri;
    create.client.application_name.text = options_.application_name;
    create.client.application_type = 1;  // client
    create.endpoint_url = url_;
    create.session_name = options_.session_name;
    create.client_nonce = Random_Bytes(Nonce_Length);
    create.requested_timeout_ms = options_.session_timeout_ms;
    create.max_response_message_size = options_.limits.max_message_size;
    const TSecurity_Policy* policy = channel_.Security().mode == TSecurity_Mode::None ? nullptr : security_.policy;
    if (policy != nullptr) create.client_certificate = security_.own.certificate_der;
    const TCreate_Session_Response session = Decode_Create_Session_Response(Call(Encode_Create_Session_Request(Next_Header(), create)));
    authentication_token_ = session.authentication_token;
    channel_.Set_Max_Request_Size(session.max_request_message_size);

    // On a secured channel the server proves its key over our certificate
    // and nonce, and we prove ours over its certificate and nonce.
    TSignature_Data client_signature;
    if (policy != nullptr) {
        if (Leaf_Certificate(session.server_certificate) != Leaf_Certificate(endpoint_.server_certificate)) {
            throw TUa_Error(status::BadCertificateInvalid, "The server's session certificate is not its endpoint's");
        }
        if (session.server_signature.algorithm != Signature_Algorithm_Uri(policy->asymmetric_signature)
            || !Rsa_Verify(session.server_certificate, create.client_certificate + create.client_nonce,
                           session.server_signature.signature, policy->asymmetric_signature)) {
            throw TUa_Error(status::BadSecurityChecksFailed, "The server's session signature is not valid");
        }
        client_signature = Sign_Server_Certificate_And_Nonce(security_.own.private_key, policy->uri, session.server_certificate,
                                                             session.server_nonce);
    }

    TIdentity_Token identity;
    identity.type = wanted;
    identity.policy_id = user_token_policy_.policy_id;
    if (by_certificate) {
        identity.certificate = credentials.certificate->certificate_der;
        identity.signature = Sign_Server_Certificate_And_Nonce(credentials.certificate->private_key,
                                                               Effective_Policy(user_token_policy_, endpoint_),
                                                               session.server_certificate, session.server_nonce);
    } else if (!anonymous) {
        identity.user_name = credentials.user_name;
        identity.password = credentials.password;
        if (const auto padding = User_Token_Padding(Effective_Policy(user_token_policy_, endpoint_))) {
            const std::string& certificate = session.server_certificate.empty() ? endpoint_.server_certificate
                                                                                : session.server_certificate;
            identity.password = Encrypt_User_Secret(certificate, credentials.password, session.server_nonce, *padding);
            identity.encryption_algorithm = Encryption_Algorithm_Uri(*padding);
        }
    }
    Decode_Activate_Session_Response(Call(Encode_Activate_Session_Request(Next_Header(), identity, client_signature)));
    session_active_ = true;
}

std::vector<TBrowse_Result> TUa_Client::Browse(const std::vector<TBrowse_Description>& nodes,
                                               std::uint32_t max_references_per_node)
{
    if (nodes.empty()) return {};
    Send_Browse(nodes, max_references_per_node);
    return Decode_Browse_Response(Answer(), nodes.size());
}

std::vector<TBrowse_Result> TUa_Client::Browse_Next(const std::vector<std::string>& continuation_points,
                                                    bool release_continuation_points)
{
    if (continuation_points.empty()) return {};
    Send_Browse_Next(continuation_points, release_continuation_points);
    return Decode_Browse_Next_Response(Answer(), continuation_points.size());
}

std::vector<TData_Value> TUa_Client::Read(const std::vector<TRead_Value_Id>& nodes)
{
    if (nodes.empty()) return {};
    Send_Read(nodes);
    return Decode_Read_Response(Answer(), nodes.size());
}

std::uint32_t TUa_Client::Send_Browse(const std::vector<TBrowse_Description>& nodes, std::uint32_t max_references_per_node)
{
    const std::uint32_t id = Send(Encode_Browse_Request(Next_Header(), max_references_per_node, nodes));
    ++counts_.browse;
    return id;
}

std::uint32_t TUa_Client::Send_Browse_Next(const std::vector<std::string>& continuation_points,
                                           bool release_continuation_points)
{
    const std::uint32_t id = Send(Encode_Browse_Next_Request(Next_Header(), release_continuation_points, continuation_points));
    ++counts_.browse_next;
    return id;
}

std::uint32_t TUa_Client::Send_Read(const std::vector<TRead_Value_Id>& nodes)
{
    const std::uint32_t id = Send(Encode_Read_Request(Next_Header(), 0, TTimestamps::Neither, nodes));
    ++counts_.read;
    return id;
}

void TUa_Client::Close() noexcept
{
    Close_Session();
    if (channel_.Is_Open()) ++counts_.total;  // CloseSecureChannel
    channel_.Close();
}

void TUa_Client::Close_Session() noexcept
{
    if (session_active_ && channel_.Is_Open()) {
        try {
            Decode_Close_Session_Response(Call(Encode_Close_Session_Request(Next_Header(), true)));
        } catch (...) {
            // The server drops the session once its time-out has passed.
        }
    }
    session_active_ = false;
    authentication_token_ = {};
}

TRequest_Header TUa_Client::Next_Header()
{
    TRequest_Header header;
    header.authentication_token = authentication_token_;
    header.request_handle = next_handle_++;
    header.timeout_hint_ms = static_cast<std::uint32_t>(options_.limits.request_timeout.count());
    return header;
}

TBytes TUa_Client::Call(const TBytes& request)
{
    ++counts_.total;
    return channel_.Request(request);
}

std::uint32_t TUa_Client::Send(const TBytes& request)
{
    const std::uint32_t id = channel_.Send_Request(request);
    ++counts_.total;
    return id;
}

// The response to the one request sent with Send.
TBytes TUa_Client::Answer()
{
    TSecure_Channel::TResponse response = channel_.Receive_Any();
    response.Check();
    return std::move(response.body);
}

}  // namespace lantrov::opcua_search
