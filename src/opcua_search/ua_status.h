#pragma once

#include "common/error.h"

#include <cstdint>
#include <string>

namespace lantrov::opcua_search {

// OPC UA status codes that the client produces or looks at, listed once:
// each X(name, value) gives a constant status::name and its name in
// Status_Text. The top two bits give the severity: 00 good, 01 uncertain, 10 bad.
#define LANTROV_UA_STATUS_CODES(X) \
    X(Good, 0x00000000) \
    X(BadUnexpectedError, 0x80010000) \
    X(BadInternalError, 0x80020000) \
    X(BadCommunicationError, 0x80050000) \
    X(BadEncodingError, 0x80060000) \
    X(BadDecodingError, 0x80070000) \
    X(BadEncodingLimitsExceeded, 0x80080000) \
    X(BadUnknownResponse, 0x80090000) \
    X(BadTimeout, 0x800A0000) \
    X(BadServiceUnsupported, 0x800B0000) \
    X(BadTooManyOperations, 0x80100000) \
    X(BadCertificateInvalid, 0x80120000) \
    X(BadSecurityChecksFailed, 0x80130000) \
    X(BadUserAccessDenied, 0x801F0000) \
    X(BadIdentityTokenInvalid, 0x80200000) \
    X(BadIdentityTokenRejected, 0x80210000) \
    X(BadSecureChannelIdInvalid, 0x80220000) \
    X(BadSessionIdInvalid, 0x80250000) \
    X(BadSessionClosed, 0x80260000) \
    X(BadSessionNotActivated, 0x80270000) \
    X(BadRequestCancelledByClient, 0x802C0000) \
    X(BadNodeIdInvalid, 0x80330000) \
    X(BadNodeIdUnknown, 0x80340000) \
    X(BadAttributeIdInvalid, 0x80350000) \
    X(BadNotReadable, 0x803A0000) \
    X(BadNotSupported, 0x803D0000) \
    X(BadContinuationPointInvalid, 0x804A0000) \
    X(BadNoContinuationPoints, 0x804B0000) \
    X(BadSecurityModeRejected, 0x80540000) \
    X(BadSecurityPolicyRejected, 0x80550000) \
    X(BadTooManySessions, 0x80560000) \
    X(BadTooManyPublishRequests, 0x80780000) \
    X(BadTcpServerTooBusy, 0x807D0000) \
    X(BadTcpMessageTypeInvalid, 0x807E0000) \
    X(BadTcpSecureChannelUnknown, 0x807F0000) \
    X(BadTcpMessageTooLarge, 0x80800000) \
    X(BadTcpEndpointUrlInvalid, 0x80830000) \
    X(BadRequestTimeout, 0x80850000) \
    X(BadSecureChannelClosed, 0x80860000) \
    X(BadSequenceNumberInvalid, 0x80880000) \
    X(BadConnectionRejected, 0x80AC0000) \
    X(BadConnectionClosed, 0x80AE0000) \
    X(BadRequestTooLarge, 0x80B80000) \
    X(BadResponseTooLarge, 0x80B90000) \
    X(BadProtocolVersionUnsupported, 0x80BE0000) \
    X(BadServerTooBusy, 0x80EE0000)

namespace status {
#define LANTROV_UA_STATUS_CONSTANT(name, value) inline constexpr std::uint32_t name = value;
LANTROV_UA_STATUS_CODES(LANTROV_UA_STATUS_CONSTANT)
#undef LANTROV_UA_STATUS_CONSTANT
}  // namespace status

inline bool Is_Bad(std::uint32_t code) { return (code & 0x80000000u) != 0; }
inline bool Is_Good(std::uint32_t code) { return (code & 0xC0000000u) == 0; }

// A refusal for now: the server has more requests than it takes at once.
inline bool Is_Busy(std::uint32_t code)
{
    return code == status::BadTooManyOperations || code == status::BadServerTooBusy || code == status::BadTcpServerTooBusy ||
           code == status::BadTooManyPublishRequests || code == status::BadTooManySessions;
}

// "BadTimeout (0x800A0000)"; an unnamed code gives its number alone.
std::string Status_Text(std::uint32_t code);

// Every failure of the client: a message for the user and the status code
// that best says why (from the server, or chosen by the client).
class TUa_Error : public Error {
public:
    TUa_Error(std::uint32_t status, const std::string& message) : Error(message), status_(status) {}
    std::uint32_t Status() const { return status_; }

private:
    std::uint32_t status_;
};

}  // namespace lantrov::opcua_search
