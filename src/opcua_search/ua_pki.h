#pragma once

// The certificates the library keeps on disk, in a folder PKI beside the
// program:
//
//   PKI/own/certs/lantrov.der     the client's application instance certificate
//   PKI/own/certs/lantrov.pem     the same certificate as PEM text
//   PKI/own/private/lantrov.pem   its RSA private key, PEM; folder 0700, file 0600
//   PKI/trusted/certs/<address>.der
//                                 a server's certificate, trusted on first
//                                 contact; <address> is the endpoint URL with
//                                 every byte but letters, digits, '.' and '-'
//                                 written as %XX
//
// Every failure is a TUa_Error naming the file or folder and the reason.

#include "opcua_search/ua_crypto.h"

#include <string>
#include <string_view>

namespace lantrov::opcua_search {

// The application URI the client sends in CreateSession and puts into its
// own certificate; the two must be equal.
inline constexpr std::string_view Lantrov_Application_Uri = "urn:lantrov:opcua_search";

// The PKI folder beside the running program.
std::string Default_Pki_Root();

struct TOwn_Identity {
    std::string certificate_der;
    TPrivate_Key private_key;
    std::string certificate_path;  // the DER file, for messages
};

// The client's certificate and key under `pki_root`: read when both files
// exist, the key matches the certificate, the certificate's URI is
// `application_uri` and it has not expired; otherwise made anew (RSA 2048,
// self-signed with SHA-256, five years) and stored, the unusable files kept
// beside as *.old. A key file readable by group or others is refused, and so
// is a folder where the key cannot be kept private.
TOwn_Identity Load_Or_Create_Own_Identity(const std::string& pki_root, std::string_view application_uri);

// The file under `pki_root` that holds the trusted certificate of `endpoint_url`.
std::string Trusted_Certificate_Path(const std::string& pki_root, std::string_view endpoint_url);

// Trust on first use of the server certificate `certificate_der` (issuers
// may follow it) presented for `endpoint_url`: it must be readable, within
// its validity dates and, when it signed itself, carry a good signature.
// The first certificate seen for an endpoint URL is stored and accepted;
// the same one later is accepted; a different one is refused with a
// TUa_Error (BadCertificateInvalid) naming the stored file the user must
// remove to accept the new certificate.
void Check_Server_Certificate(const std::string& pki_root, std::string_view endpoint_url,
                              std::string_view certificate_der);

// Leaf_Thumbprint of `certificate_der` as hex text; bytes that are no
// certificate throw a TUa_Error (BadCertificateInvalid).
std::string Certificate_Thumbprint(std::string_view certificate_der);

}  // namespace lantrov::opcua_search
