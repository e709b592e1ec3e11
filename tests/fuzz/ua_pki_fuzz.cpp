// The readers of certificates and keys that come from outside: the PEM texts
// a user pastes for the certificate authorization, and the DER certificate
// (issuers may follow it) a server presents. The first byte picks the
// reader. A PEM certificate that is read must read back the same from the
// PEM written for it; a server certificate is checked against a PKI folder
// that cannot be written, so no run leaves files behind.
#include "fuzz_support.h"

#include "opcua_search/ua_identity.h"
#include "opcua_search/ua_pki.h"
#include "opcua_search/ua_status.h"

using namespace lantrov;
using namespace lantrov::opcua_search;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view input = fuzz::As_Text(data + 1, size - 1);
    try {
        switch (data[0] % 3) {
        case 0: {
            // Certificate and key, split at the first zero byte.
            const auto split = input.find('\0');
            const std::string_view certificate = input.substr(0, split);
            const std::string_view key = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
            const TUser_Certificate user = Load_User_Certificate(certificate, key);
            fuzz::Require(!user.certificate_der.empty() && static_cast<bool>(user.private_key), "a user certificate read has a key");
            break;
        }
        case 1: {
            const TX509_Ptr certificate = Read_Pem_Certificate(input, status::BadIdentityTokenInvalid, "The certificate");
            const std::string der = Der_Of(certificate.get());
            const TX509_Ptr again = Read_Pem_Certificate(Pem_Of(certificate.get()), status::BadIdentityTokenInvalid, "Again");
            fuzz::Require(Der_Of(again.get()) == der, "a certificate reads back the same from its PEM");
            break;
        }
        default:
            Certificate_Thumbprint(input);
            Check_Server_Certificate("/dev/null/PKI", "opc.tcp://127.0.0.1:4840", input);
            break;
        }
    } catch (const TUa_Error&) {
    }
    return 0;
}
