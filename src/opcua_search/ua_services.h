#pragma once

// The service messages the client exchanges, in the binary encoding. Each
// Encode_* returns a message body: the request's encoding id, then the
// request. Each Decode_* takes a response body; it throws a TUa_Error
// carrying the server's status for a ServiceFault or a bad service result,
// and a TDecode_Error for bytes that do not decode.

#include "opcua_search/ua_binary.h"
#include "opcua_search/ua_crypto.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lantrov::opcua_search {

inline constexpr std::string_view Policy_None = "http://opcfoundation.org/UA/SecurityPolicy#None";
inline constexpr std::string_view Policy_Basic128Rsa15 = "http://opcfoundation.org/UA/SecurityPolicy#Basic128Rsa15";
inline constexpr std::string_view Policy_Basic256 = "http://opcfoundation.org/UA/SecurityPolicy#Basic256";
inline constexpr std::string_view Policy_Basic256Sha256 = "http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256";
inline constexpr std::string_view Policy_Aes128_Sha256_RsaOaep =
    "http://opcfoundation.org/UA/SecurityPolicy#Aes128_Sha256_RsaOaep";
inline constexpr std::string_view Policy_Aes256_Sha256_RsaPss =
    "http://opcfoundation.org/UA/SecurityPolicy#Aes256_Sha256_RsaPss";

enum class TSecurity_Mode : std::uint32_t { Invalid = 0, None = 1, Sign = 2, Sign_And_Encrypt = 3 };
enum class TToken_Type : std::uint32_t { Anonymous = 0, User_Name = 1, Certificate = 2, Issued_Token = 3 };
enum class TToken_Request : std::uint32_t { Issue = 0, Renew = 1 };
enum class TBrowse_Direction : std::uint32_t { Forward = 0, Inverse = 1, Both = 2 };

// Node classes, as reported in a ReferenceDescription and used in masks.
namespace node_class {
inline constexpr std::uint32_t Object = 1;
inline constexpr std::uint32_t Variable = 2;
inline constexpr std::uint32_t Method = 4;
inline constexpr std::uint32_t Object_Type = 8;
inline constexpr std::uint32_t Variable_Type = 16;
inline constexpr std::uint32_t Reference_Type = 32;
inline constexpr std::uint32_t Data_Type = 64;
inline constexpr std::uint32_t View = 128;
}  // namespace node_class

namespace attribute {
inline constexpr std::uint32_t Node_Class = 2;
inline constexpr std::uint32_t Browse_Name = 3;
inline constexpr std::uint32_t Display_Name = 4;
inline constexpr std::uint32_t Value = 13;
inline constexpr std::uint32_t Data_Type = 14;
inline constexpr std::uint32_t Access_Level = 17;
inline constexpr std::uint32_t User_Access_Level = 18;
}  // namespace attribute

// Well-known nodes of namespace 0.
namespace node {
inline constexpr std::uint32_t Hierarchical_References = 33;
inline constexpr std::uint32_t Has_Subtype = 45;
inline constexpr std::uint32_t Objects_Folder = 85;
inline constexpr std::uint32_t Max_Browse_Continuation_Points = 2735;
inline constexpr std::uint32_t Max_Nodes_Per_Read = 11705;
inline constexpr std::uint32_t Max_Nodes_Per_Browse = 11710;
}  // namespace node

// ---- headers ---------------------------------------------------------------

struct TRequest_Header {
    TNode_Id authentication_token;
    std::uint32_t request_handle = 0;
    std::uint32_t timeout_hint_ms = 0;
};

struct TResponse_Header {
    std::int64_t timestamp = 0;
    std::uint32_t request_handle = 0;
    std::uint32_t service_result = status::Good;
    std::vector<std::string> string_table;
};

// ---- secure channel --------------------------------------------------------

struct TChannel_Security_Token {
    std::uint32_t channel_id = 0;
    std::uint32_t token_id = 0;
    std::int64_t created_at = 0;
    std::uint32_t revised_lifetime_ms = 0;
};

struct TOpen_Secure_Channel_Response {
    std::uint32_t server_protocol_version = 0;
    TChannel_Security_Token token;
    std::string server_nonce;
};

TBytes Encode_Open_Secure_Channel_Request(const TRequest_Header& header, TToken_Request request_type,
                                          TSecurity_Mode mode, std::string_view client_nonce,
                                          std::uint32_t requested_lifetime_ms);
TOpen_Secure_Channel_Response Decode_Open_Secure_Channel_Response(std::span<const std::uint8_t> body);

TBytes Encode_Close_Secure_Channel_Request(const TRequest_Header& header);

// ---- discovery -------------------------------------------------------------

struct TUser_Token_Policy {
    std::string policy_id;
    TToken_Type token_type = TToken_Type::Anonymous;
    std::string issued_token_type;
    std::string issuer_endpoint_url;
    std::string security_policy_uri;  // empty: the endpoint's policy applies
};

struct TApplication_Description {
    std::string application_uri;
    std::string product_uri;
    TLocalized_Text application_name;
    std::uint32_t application_type = 0;  // 0 server, 1 client, 2 both, 3 discovery server
    std::string gateway_server_uri;
    std::string discovery_profile_uri;
    std::vector<std::string> discovery_urls;
};

struct TEndpoint_Description {
    std::string endpoint_url;
    TApplication_Description server;
    std::string server_certificate;  // DER, possibly followed by its issuers
    TSecurity_Mode security_mode = TSecurity_Mode::Invalid;
    std::string security_policy_uri;
    std::vector<TUser_Token_Policy> user_identity_tokens;
    std::string transport_profile_uri;
    std::uint8_t security_level = 0;
};

TBytes Encode_Get_Endpoints_Request(const TRequest_Header& header, std::string_view endpoint_url);
std::vector<TEndpoint_Description> Decode_Get_Endpoints_Response(std::span<const std::uint8_t> body);

// ---- session ---------------------------------------------------------------

struct TCreate_Session_Request {
    TApplication_Description client;
    std::string endpoint_url;
    std::string session_name;
    std::string client_nonce;
    std::string client_certificate;  // DER; empty on a channel without security
    double requested_timeout_ms = 60000;
    std::uint32_t max_response_message_size = 0;  // 0: no limit
};

struct TCreate_Session_Response {
    TNode_Id session_id;
    TNode_Id authentication_token;
    double revised_timeout_ms = 0;
    std::string server_nonce;
    std::string server_certificate;
    std::vector<TEndpoint_Description> endpoints;
    TSignature_Data server_signature;  // over our certificate and nonce
    std::uint32_t max_request_message_size = 0;  // 0: no limit
};

TBytes Encode_Create_Session_Request(const TRequest_Header& header, const TCreate_Session_Request& request);
TCreate_Session_Response Decode_Create_Session_Response(std::span<const std::uint8_t> body);

// The user identity of ActivateSession. `password` holds the bytes to send:
// the plain password, or the encrypted secret with `encryption_algorithm`
// naming how it was encrypted. A certificate identity carries the user's
// certificate and, in `signature`, the user token signature.
struct TIdentity_Token {
    TToken_Type type = TToken_Type::Anonymous;  // Anonymous, User_Name or Certificate
    std::string policy_id;
    std::string user_name;
    std::string password;
    std::string encryption_algorithm;
    std::string certificate;  // DER
    TSignature_Data signature;
};

struct TActivate_Session_Response {
    std::string server_nonce;
    std::vector<std::uint32_t> results;
};

// `client_signature` proves our certificate's key on a secured channel; empty otherwise.
TBytes Encode_Activate_Session_Request(const TRequest_Header& header, const TIdentity_Token& identity,
                                       const TSignature_Data& client_signature = {});
TActivate_Session_Response Decode_Activate_Session_Response(std::span<const std::uint8_t> body);

TBytes Encode_Close_Session_Request(const TRequest_Header& header, bool delete_subscriptions);
void Decode_Close_Session_Response(std::span<const std::uint8_t> body);

// ---- browse and read -------------------------------------------------------

// What to browse from one node; by default every hierarchical reference
// forward, to nodes of any class, with every field of the result.
struct TBrowse_Description {
    TNode_Id node_id;
    TBrowse_Direction direction = TBrowse_Direction::Forward;
    TNode_Id reference_type_id = TNode_Id::Numeric(node::Hierarchical_References);
    bool include_subtypes = true;
    std::uint32_t node_class_mask = 0;  // 0: all classes
    std::uint32_t result_mask = 0x3F;   // all fields
};

struct TReference_Description {
    TNode_Id reference_type_id;
    bool is_forward = true;
    TExpanded_Node_Id node_id;
    TQualified_Name browse_name;
    TLocalized_Text display_name;
    std::uint32_t node_class = 0;
    TExpanded_Node_Id type_definition;
};

struct TBrowse_Result {
    std::uint32_t status = status::Good;
    std::string continuation_point;  // empty when every reference was returned
    std::vector<TReference_Description> references;
};

TBytes Encode_Browse_Request(const TRequest_Header& header, std::uint32_t max_references_per_node,
                             const std::vector<TBrowse_Description>& nodes);
TBytes Encode_Browse_Next_Request(const TRequest_Header& header, bool release_continuation_points,
                                  const std::vector<std::string>& continuation_points);

// A Browse or BrowseNext response, with exactly `expected` results (one per
// node or continuation point asked for); any other count is an error.
std::vector<TBrowse_Result> Decode_Browse_Response(std::span<const std::uint8_t> body, std::size_t expected);
std::vector<TBrowse_Result> Decode_Browse_Next_Response(std::span<const std::uint8_t> body, std::size_t expected);

struct TRead_Value_Id {
    TNode_Id node_id;
    std::uint32_t attribute_id = attribute::Value;
};

enum class TTimestamps : std::uint32_t { Source = 0, Server = 1, Both = 2, Neither = 3 };

TBytes Encode_Read_Request(const TRequest_Header& header, double max_age_ms, TTimestamps timestamps,
                           const std::vector<TRead_Value_Id>& nodes);
// One DataValue per node read; any other count is an error.
std::vector<TData_Value> Decode_Read_Response(std::span<const std::uint8_t> body, std::size_t expected);

}  // namespace lantrov::opcua_search
