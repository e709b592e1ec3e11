#pragma once

// The "Certificate" user identity: the certificate and private key the user
// pasted as PEM texts, checked before anything is sent.

#include "opcua_search/ua_crypto.h"

#include <string>
#include <string_view>

namespace lantrov::opcua_search {

struct TUser_Certificate {
    std::string certificate_der;  // the X509IdentityToken's certificate data
    TPrivate_Key private_key;     // signs the user token (Sign_Server_Certificate_And_Nonce)
};

// Reads the user's PEM certificate (the first when several follow) and PEM
// private key (PKCS#8 or PKCS#1, without a password). Line ends CR LF or LF,
// blanks around the text or its lines do not matter. Text that is not PEM,
// a key protected by a password, or a key that does not belong to the
// certificate throws a TUa_Error (BadIdentityTokenInvalid) at once.
TUser_Certificate Load_User_Certificate(std::string_view certificate_pem, std::string_view private_key_pem);

}  // namespace lantrov::opcua_search
