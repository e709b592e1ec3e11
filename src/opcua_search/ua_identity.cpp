/*
 * Builds a user's certificate identity from pasted PEM texts. It reads the certificate and the
 * private key, refuses a key that is not the certificate's private half, and returns the
 * certificate re-encoded as DER together with the key.
 */
#include "opcua_search/ua_identity.h"

#include "opcua_search/ua_status.h"

namespace lantrov::opcua_search {

TUser_Certificate Load_User_Certificate(std::string_view certificate_pem, std::string_view private_key_pem)
{
    const TX509_Ptr certificate =
        Read_Pem_Certificate(certificate_pem, status::BadIdentityTokenInvalid, "The user certificate");
    TPrivate_Key key = Read_Pem_Private_Key(private_key_pem, status::BadIdentityTokenInvalid, "The user's private key");
    if (!Key_Matches(certificate.get(), key)) {
        throw TUa_Error(status::BadIdentityTokenInvalid, "The user's private key does not belong to the user certificate");
    }
    // Der_Of encodes only the one certificate read, so issuers pasted after it are not carried.
    return {Der_Of(certificate.get()), std::move(key)};
}

}  // namespace lantrov::opcua_search
