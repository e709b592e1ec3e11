/*
 * Encodes OPC UA service requests into binary message bodies and decodes the matching responses.
 * Each encoder calls Start, which writes the request's encoding id and the request header, then
 * appends the service's fields with TUa_Writer and returns the bytes from Take. Each decoder reads
 * with TUa_Reader and first passes through Open_Response, which checks the encoding id and turns a
 * ServiceFault or a bad service result into a TUa_Error. The decoder then reads the remaining
 * fields strictly in wire order. Browse, BrowseNext and Read results must count exactly as many
 * entries as operations were sent.
 */
#include "opcua_search/ua_services.h"

namespace lantrov::opcua_search {

namespace {

// Binary encoding ids of the messages and of the identity tokens.
namespace encoding {
// A ServiceFault may come back for any request, so Open_Response accepts this id beside the
// expected one.
constexpr std::uint32_t Service_Fault = 397;
constexpr std::uint32_t Anonymous_Identity_Token = 321;
constexpr std::uint32_t User_Name_Identity_Token = 324;
constexpr std::uint32_t X509_Identity_Token = 327;
constexpr std::uint32_t Get_Endpoints_Request = 428;
constexpr std::uint32_t Get_Endpoints_Response = 431;
constexpr std::uint32_t Open_Secure_Channel_Request = 446;
constexpr std::uint32_t Open_Secure_Channel_Response = 449;
constexpr std::uint32_t Close_Secure_Channel_Request = 452;
constexpr std::uint32_t Create_Session_Request = 461;
constexpr std::uint32_t Create_Session_Response = 464;
constexpr std::uint32_t Activate_Session_Request = 467;
constexpr std::uint32_t Activate_Session_Response = 470;
constexpr std::uint32_t Close_Session_Request = 473;
constexpr std::uint32_t Close_Session_Response = 476;
constexpr std::uint32_t Browse_Request = 527;
constexpr std::uint32_t Browse_Response = 530;
constexpr std::uint32_t Browse_Next_Request = 533;
constexpr std::uint32_t Browse_Next_Response = 536;
constexpr std::uint32_t Read_Request = 631;
constexpr std::uint32_t Read_Response = 634;
}  // namespace encoding

// The fewest bytes each structure takes, for checking array lengths.
constexpr std::size_t Min_User_Token_Policy = 20;
// Summed from the fields read below: endpoint URL 4, application description 4+4+1+4+4+4+4 = 25,
// certificate 4, mode 4, policy URI 4, token array length 4, transport URI 4, level 1, giving 50.
constexpr std::size_t Min_Endpoint_Description = 50;
// Each entry is read below as two ByteStrings, each at least a four-byte length, hence 8.
constexpr std::size_t Min_Signed_Software_Certificate = 8;
// NodeId 2, Boolean 1, ExpandedNodeId 2, QualifiedName 2+4, LocalizedText mask 1, UInt32 4,
// ExpandedNodeId 2, giving 18.
constexpr std::size_t Min_Reference_Description = 18;
// StatusCode 4, continuation point length 4, reference array length 4, giving 12.
constexpr std::size_t Min_Browse_Result = 12;

// Writes the RequestHeader fields in their fixed order, stamped with the current time. The caller
// appends the service body and calls Take.
TUa_Writer Start(std::uint32_t type, const TRequest_Header& header)
{
    TUa_Writer w;
    w.Node_Id(TNode_Id::Numeric(type));
    w.Node_Id(header.authentication_token);
    w.Date_Time(Date_Time_Now());
    w.UInt32(header.request_handle);
    w.UInt32(0);  // no diagnostics wanted
    w.Null_String();  // audit entry id
    w.UInt32(header.timeout_hint_ms);
    w.Extension_Object({});  // no additional header
    return w;
}

// Diagnostics are skipped and the additional header is read and dropped, so the reader ends at the
// first body field.
TResponse_Header Read_Response_Header(TUa_Reader& r)
{
    TResponse_Header header;
    header.timestamp = r.Date_Time();
    header.request_handle = r.UInt32();
    header.service_result = r.Status_Code();
    r.Skip_Diagnostic_Info();
    header.string_table = r.String_Array();
    r.Extension_Object();
    return header;
}

// Reads the encoding id and the response header; a ServiceFault or a bad
// service result ends here with the server's status.
TResponse_Header Open_Response(TUa_Reader& r, std::uint32_t expected, const char* service)
{
    const TNode_Id type = r.Node_Id();
    const bool fault = type == TNode_Id::Numeric(encoding::Service_Fault);
    if (!fault && type != TNode_Id::Numeric(expected)) {
        throw TUa_Error(status::BadUnknownResponse,
                        std::string("The server answered ") + service + " with an unexpected message " + Format_Node_Id(type));
    }
    TResponse_Header header = Read_Response_Header(r);
    if (fault || Is_Bad(header.service_result)) {
        // A ServiceFault whose result is not bad still throws, using BadUnknownResponse as the
        // code.
        const std::uint32_t code = Is_Bad(header.service_result) ? header.service_result : status::BadUnknownResponse;
        throw TUa_Error(code, std::string("The server refused ") + service + ": " + Status_Text(code));
    }
    return header;
}

// Rejects any count other than the number of operations sent. For example, 3 nodes answered with 2
// results throws "with 2 results for 3 operations".
std::size_t Expect_Count(TUa_Reader& r, std::size_t min_size, std::size_t expected, const char* service)
{
    const std::size_t count = r.Array_Length(min_size);
    if (count != expected) {
        throw TUa_Error(status::BadUnknownResponse, std::string("The server answered ") + service + " with "
                                                        + std::to_string(count) + " results for "
                                                        + std::to_string(expected) + " operations");
    }
    return count;
}

// The gateway server URI and discovery profile URI always go out as null strings.
void Write_Application_Description(TUa_Writer& w, const TApplication_Description& d)
{
    w.String(d.application_uri);
    w.String(d.product_uri);
    w.Localized_Text(d.application_name);
    w.UInt32(d.application_type);
    w.Null_String();
    w.Null_String();
    w.String_Array(d.discovery_urls);
}

// Reads all seven ApplicationDescription fields, including the two that the writer above always
// leaves null.
TApplication_Description Read_Application_Description(TUa_Reader& r)
{
    TApplication_Description d;
    d.application_uri = r.String();
    d.product_uri = r.String();
    d.application_name = r.Localized_Text();
    d.application_type = r.UInt32();
    d.gateway_server_uri = r.String();
    d.discovery_profile_uri = r.String();
    d.discovery_urls = r.String_Array();
    return d;
}

TUser_Token_Policy Read_User_Token_Policy(TUa_Reader& r)
{
    TUser_Token_Policy p;
    p.policy_id = r.String();
    p.token_type = static_cast<TToken_Type>(r.UInt32());
    p.issued_token_type = r.String();
    p.issuer_endpoint_url = r.String();
    p.security_policy_uri = r.String();
    return p;
}

// The user token policies are read through Array with their own minimum size, so a forged count is
// checked as well.
TEndpoint_Description Read_Endpoint_Description(TUa_Reader& r)
{
    TEndpoint_Description e;
    e.endpoint_url = r.String();
    e.server = Read_Application_Description(r);
    e.server_certificate = r.Byte_String();
    e.security_mode = static_cast<TSecurity_Mode>(r.UInt32());
    e.security_policy_uri = r.String();
    e.user_identity_tokens = r.Array(Min_User_Token_Policy, Read_User_Token_Policy);
    e.transport_profile_uri = r.String();
    e.security_level = r.Byte();
    return e;
}

TReference_Description Read_Reference_Description(TUa_Reader& r)
{
    TReference_Description d;
    d.reference_type_id = r.Node_Id();
    d.is_forward = r.Boolean();
    d.node_id = r.Expanded_Node_Id();
    d.browse_name = r.Qualified_Name();
    d.display_name = r.Localized_Text();
    d.node_class = r.UInt32();
    d.type_definition = r.Expanded_Node_Id();
    return d;
}

TBrowse_Result Read_Browse_Result(TUa_Reader& r)
{
    TBrowse_Result result;
    result.status = r.Status_Code();
    result.continuation_point = r.Byte_String();
    result.references = r.Array(Min_Reference_Description, Read_Reference_Description);
    return result;
}

// Browse and BrowseNext responses differ only in their encoding id, so both share this reader.
// Trailing diagnostic infos are skipped after the results.
std::vector<TBrowse_Result> Read_Browse_Results(std::span<const std::uint8_t> body, std::uint32_t type, std::size_t expected,
                                                const char* service)
{
    TUa_Reader r(body);
    Open_Response(r, type, service);
    const std::size_t count = Expect_Count(r, Min_Browse_Result, expected, service);
    std::vector<TBrowse_Result> results;
    results.reserve(count);
    for (std::size_t i = 0; i < count; ++i) results.push_back(Read_Browse_Result(r));
    r.Skip_Diagnostic_Infos();
    return results;
}

// A SignatureData with both parts empty goes out as two null strings. If either part is set, both
// are written as they are.
void Write_Signature(TUa_Writer& w, const TSignature_Data& signature)
{
    if (signature.algorithm.empty() && signature.signature.empty()) {
        w.Null_String();
        w.Null_String();
        return;
    }
    w.String(signature.algorithm);
    w.Byte_String(signature.signature);
}

}  // namespace

// The protocol version is written as 0. An empty nonce is sent as a null ByteString rather than a
// zero-length one.
TBytes Encode_Open_Secure_Channel_Request(const TRequest_Header& header, TToken_Request request_type,
                                          TSecurity_Mode mode, std::string_view client_nonce,
                                          std::uint32_t requested_lifetime_ms)
{
    TUa_Writer w = Start(encoding::Open_Secure_Channel_Request, header);
    w.UInt32(0);  // protocol version
    w.UInt32(static_cast<std::uint32_t>(request_type));
    w.UInt32(static_cast<std::uint32_t>(mode));
    if (client_nonce.empty()) {
        w.Null_String();
    } else {
        w.Byte_String(client_nonce);
    }
    w.UInt32(requested_lifetime_ms);
    return w.Take();
}

// Reads the server's protocol version, the security token's channel id, token id, creation time
// and revised lifetime, and the server nonce.
TOpen_Secure_Channel_Response Decode_Open_Secure_Channel_Response(std::span<const std::uint8_t> body)
{
    TUa_Reader r(body);
    Open_Response(r, encoding::Open_Secure_Channel_Response, "OpenSecureChannel");
    TOpen_Secure_Channel_Response response;
    response.server_protocol_version = r.UInt32();
    response.token.channel_id = r.UInt32();
    response.token.token_id = r.UInt32();
    response.token.created_at = r.Date_Time();
    response.token.revised_lifetime_ms = r.UInt32();
    response.server_nonce = r.Byte_String();
    return response;
}

// CloseSecureChannel carries nothing after the request header.
TBytes Encode_Close_Secure_Channel_Request(const TRequest_Header& header)
{
    return Start(encoding::Close_Secure_Channel_Request, header).Take();
}

// Locale ids and profile URIs are both sent as null arrays.
TBytes Encode_Get_Endpoints_Request(const TRequest_Header& header, std::string_view endpoint_url)
{
    TUa_Writer w = Start(encoding::Get_Endpoints_Request, header);
    w.String(endpoint_url);
    w.Null_Array();  // locale ids
    w.Null_Array();  // profile URIs
    return w.Take();
}

// The endpoint array is the last field read; nothing after it is checked.
std::vector<TEndpoint_Description> Decode_Get_Endpoints_Response(std::span<const std::uint8_t> body)
{
    TUa_Reader r(body);
    Open_Response(r, encoding::Get_Endpoints_Response, "GetEndpoints");
    return r.Array(Min_Endpoint_Description, Read_Endpoint_Description);
}

// The server URI is always null. The client nonce is written even when empty, while an empty
// certificate becomes a null ByteString.
TBytes Encode_Create_Session_Request(const TRequest_Header& header, const TCreate_Session_Request& request)
{
    TUa_Writer w = Start(encoding::Create_Session_Request, header);
    Write_Application_Description(w, request.client);
    w.Null_String();  // server URI
    w.String(request.endpoint_url);
    w.String(request.session_name);
    w.Byte_String(request.client_nonce);
    if (request.client_certificate.empty()) {
        w.Null_String();
    } else {
        w.Byte_String(request.client_certificate);
    }
    w.Double(request.requested_timeout_ms);
    w.UInt32(request.max_response_message_size);
    return w.Take();
}

TCreate_Session_Response Decode_Create_Session_Response(std::span<const std::uint8_t> body)
{
    TUa_Reader r(body);
    Open_Response(r, encoding::Create_Session_Response, "CreateSession");
    TCreate_Session_Response response;
    response.session_id = r.Node_Id();
    response.authentication_token = r.Node_Id();
    response.revised_timeout_ms = r.Double();
    response.server_nonce = r.Byte_String();
    response.server_certificate = r.Byte_String();
    response.endpoints = r.Array(Min_Endpoint_Description, Read_Endpoint_Description);
    // Software certificates are read, two ByteStrings each, only to move past them to the server
    // signature.
    const std::size_t certificates = r.Array_Length(Min_Signed_Software_Certificate);
    for (std::size_t i = 0; i < certificates; ++i) {
        r.Byte_String();
        r.Byte_String();
    }
    response.server_signature.algorithm = r.String();
    response.server_signature.signature = r.Byte_String();
    response.max_request_message_size = r.UInt32();
    return response;
}

// The identity token is encoded into a separate writer and then wrapped in an ExtensionObject
// tagged with the token's encoding id. Anonymous writes only the policy id. Any other token type
// throws BadIdentityTokenInvalid before a request is returned.
TBytes Encode_Activate_Session_Request(const TRequest_Header& header, const TIdentity_Token& identity,
                                       const TSignature_Data& client_signature)
{
    TUa_Writer w = Start(encoding::Activate_Session_Request, header);
    Write_Signature(w, client_signature);
    w.Null_Array();             // client software certificates
    w.Null_Array();             // locale ids
    TUa_Writer token;
    token.String(identity.policy_id);
    std::uint32_t type = encoding::Anonymous_Identity_Token;
    if (identity.type == TToken_Type::User_Name) {
        type = encoding::User_Name_Identity_Token;
        token.String(identity.user_name);
        token.Byte_String(identity.password);
        // An empty encryption algorithm is written as a null string rather than an empty one.
        if (identity.encryption_algorithm.empty()) {
            token.Null_String();
        } else {
            token.String(identity.encryption_algorithm);
        }
    } else if (identity.type == TToken_Type::Certificate) {
        type = encoding::X509_Identity_Token;
        token.Byte_String(identity.certificate);
    } else if (identity.type != TToken_Type::Anonymous) {
        throw TUa_Error(status::BadIdentityTokenInvalid, "Only anonymous, user name and certificate identities are supported");
    }
    const TBytes& body = token.Bytes();
    w.Extension_Object({TNode_Id::Numeric(type), 1, std::string(body.begin(), body.end())});
    // The user token signature follows the token, after the client signature written first.
    Write_Signature(w, identity.signature);
    return w.Take();
}

TActivate_Session_Response Decode_Activate_Session_Response(std::span<const std::uint8_t> body)
{
    TUa_Reader r(body);
    Open_Response(r, encoding::Activate_Session_Response, "ActivateSession");
    TActivate_Session_Response response;
    response.server_nonce = r.Byte_String();
    // One StatusCode per result, at least 4 bytes each. Their count is not compared with anything.
    response.results = r.Array(4, [](TUa_Reader& reader) { return reader.Status_Code(); });
    r.Skip_Diagnostic_Infos();
    return response;
}

TBytes Encode_Close_Session_Request(const TRequest_Header& header, bool delete_subscriptions)
{
    TUa_Writer w = Start(encoding::Close_Session_Request, header);
    w.Boolean(delete_subscriptions);
    return w.Take();
}

// Only the header is checked; a refusal throws from Open_Response.
void Decode_Close_Session_Response(std::span<const std::uint8_t> body)
{
    TUa_Reader r(body);
    Open_Response(r, encoding::Close_Session_Response, "CloseSession");
}

// The null view id, view timestamp 0 and view version 0 together leave the browse unrestricted to
// any view. Each description then writes its six fields in order.
TBytes Encode_Browse_Request(const TRequest_Header& header, std::uint32_t max_references_per_node,
                             const std::vector<TBrowse_Description>& nodes)
{
    TUa_Writer w = Start(encoding::Browse_Request, header);
    w.Node_Id({});  // the whole address space, no view
    w.Date_Time(0);
    w.UInt32(0);
    w.UInt32(max_references_per_node);
    w.Array(nodes, [](TUa_Writer& out, const TBrowse_Description& d) {
        out.Node_Id(d.node_id);
        out.UInt32(static_cast<std::uint32_t>(d.direction));
        out.Node_Id(d.reference_type_id);
        out.Boolean(d.include_subtypes);
        out.UInt32(d.node_class_mask);
        out.UInt32(d.result_mask);
    });
    return w.Take();
}

// Sends the continuation points taken from earlier Browse or BrowseNext results, with the release
// flag ahead of them.
TBytes Encode_Browse_Next_Request(const TRequest_Header& header, bool release_continuation_points,
                                  const std::vector<std::string>& continuation_points)
{
    TUa_Writer w = Start(encoding::Browse_Next_Request, header);
    w.Boolean(release_continuation_points);
    w.Array(continuation_points, [](TUa_Writer& out, const std::string& point) { out.Byte_String(point); });
    return w.Take();
}

std::vector<TBrowse_Result> Decode_Browse_Response(std::span<const std::uint8_t> body, std::size_t expected)
{
    return Read_Browse_Results(body, encoding::Browse_Response, expected, "Browse");
}

std::vector<TBrowse_Result> Decode_Browse_Next_Response(std::span<const std::uint8_t> body, std::size_t expected)
{
    return Read_Browse_Results(body, encoding::Browse_Next_Response, expected, "BrowseNext");
}

// Each ReadValueId carries a null index range and a default data encoding. The encoding is written
// as namespace 0 followed by a null name.
TBytes Encode_Read_Request(const TRequest_Header& header, double max_age_ms, TTimestamps timestamps,
                           const std::vector<TRead_Value_Id>& nodes)
{
    TUa_Writer w = Start(encoding::Read_Request, header);
    w.Double(max_age_ms);
    w.UInt32(static_cast<std::uint32_t>(timestamps));
    w.Array(nodes, [](TUa_Writer& out, const TRead_Value_Id& id) {
        out.Node_Id(id.node_id);
        out.UInt32(id.attribute_id);
        out.Null_String();  // no index range
        out.UInt16(0);      // default data encoding: a null QualifiedName
        out.Null_String();
    });
    return w.Take();
}

std::vector<TData_Value> Decode_Read_Response(std::span<const std::uint8_t> body, std::size_t expected)
{
    TUa_Reader r(body);
    Open_Response(r, encoding::Read_Response, "Read");
    // The minimum is 1 byte per DataValue. Diagnostic infos after the values are skipped.
    const std::size_t count = Expect_Count(r, 1, expected, "Read");
    std::vector<TData_Value> values;
    values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) values.push_back(r.Data_Value());
    r.Skip_Diagnostic_Infos();
    return values;
}

}  // namespace lantrov::opcua_search
