#include "opcua_search/ua_status.h"

#include <array>
#include <cstdio>
#include <utility>

namespace lantrov::opcua_search {

namespace {

// Names of the codes above, for messages; only the 16-bit sub-code counts.
constexpr std::array<std::pair<std::uint32_t, const char*>, 43> Names{{
    {status::Good, "Good"},
    {status::BadUnexpectedError, "BadUnexpectedError"},
    {status::BadInternalError, "BadInternalError"},
    {status::BadCommunicationError, "BadCommunicationError"},
    {status::BadEncodingError, "BadEncodingError"},
    {status::BadDecodingError, "BadDecodingError"},
    {status::BadEncodingLimitsExceeded, "BadEncodingLimitsExceeded"},
    {status::BadUnknownResponse, "BadUnknownResponse"},
    {status::BadTimeout, "BadTimeout"},
    {status::BadServiceUnsupported, "BadServiceUnsupported"},
    {status::BadTooManyOperations, "BadTooManyOperations"},
    {status::BadCertificateInvalid, "BadCertificateInvalid"},
    {status::BadSecurityChecksFailed, "BadSecurityChecksFailed"},
    {status::BadUserAccessDenied, "BadUserAccessDenied"},
    {status::BadIdentityTokenInvalid, "BadIdentityTokenInvalid"},
    {status::BadIdentityTokenRejected, "BadIdentityTokenRejected"},
    {status::BadSecureChannelIdInvalid, "BadSecureChannelIdInvalid"},
    {status::BadSessionIdInvalid, "BadSessionIdInvalid"},
    {status::BadSessionClosed, "BadSessionClosed"},
    {status::BadSessionNotActivated, "BadSessionNotActivated"},
    {status::BadNodeIdInvalid, "BadNodeIdInvalid"},
    {status::BadNodeIdUnknown, "BadNodeIdUnknown"},
    {status::BadAttributeIdInvalid, "BadAttributeIdInvalid"},
    {status::BadNotReadable, "BadNotReadable"},
    {status::BadNotSupported, "BadNotSupported"},
    {status::BadContinuationPointInvalid, "BadContinuationPointInvalid"},
    {status::BadNoContinuationPoints, "BadNoContinuationPoints"},
    {status::BadSecurityModeRejected, "BadSecurityModeRejected"},
    {status::BadSecurityPolicyRejected, "BadSecurityPolicyRejected"},
    {status::BadTooManySessions, "BadTooManySessions"},
    {status::BadTcpMessageTypeInvalid, "BadTcpMessageTypeInvalid"},
    {status::BadTcpSecureChannelUnknown, "BadTcpSecureChannelUnknown"},
    {status::BadTcpMessageTooLarge, "BadTcpMessageTooLarge"},
    {status::BadTcpEndpointUrlInvalid, "BadTcpEndpointUrlInvalid"},
    {status::BadRequestTimeout, "BadRequestTimeout"},
    {status::BadSecureChannelClosed, "BadSecureChannelClosed"},
    {status::BadSequenceNumberInvalid, "BadSequenceNumberInvalid"},
    {status::BadConnectionRejected, "BadConnectionRejected"},
    {status::BadConnectionClosed, "BadConnectionClosed"},
    {status::BadRequestTooLarge, "BadRequestTooLarge"},
    {status::BadResponseTooLarge, "BadResponseTooLarge"},
    {status::BadProtocolVersionUnsupported, "BadProtocolVersionUnsupported"},
    {0x80000000u, "Bad"},
}};

}  // namespace

std::string Status_Text(std::uint32_t code)
{
    char number[16];
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(code));
    for (const auto& [value, name] : Names) {
        if (value == (code & 0xFFFF0000u)) return std::string(name) + " (" + number + ")";
    }
    return number;
}

}  // namespace lantrov::opcua_search
