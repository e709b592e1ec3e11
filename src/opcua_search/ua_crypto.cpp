#include "opcua_search/ua_crypto.h"

#include "opcua_search/ua_services.h"
#include "opcua_search/ua_status.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace lantrov::opcua_search {

namespace {

struct TX509_Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct TPkey_Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct TPkey_Ctx_Free {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};

[[noreturn]] void Fail(std::uint32_t status, const std::string& what)
{
    std::string reason;
    if (const unsigned long code = ERR_get_error(); code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        reason = std::string(": ") + text;
    }
    ERR_clear_error();
    throw TUa_Error(status, what + reason);
}

// Bytes of padding overhead in each block.
std::size_t Overhead(TRsa_Padding padding)
{
    switch (padding) {
    case TRsa_Padding::Pkcs1_V15: return 11;
    case TRsa_Padding::Oaep_Sha1: return 2 * 20 + 2;
    case TRsa_Padding::Oaep_Sha256: return 2 * 32 + 2;
    }
    return 0;
}

}  // namespace

std::optional<TRsa_Padding> User_Token_Padding(std::string_view policy_uri)
{
    if (policy_uri.empty() || policy_uri == Policy_None) return std::nullopt;
    if (policy_uri == Policy_Basic128Rsa15) return TRsa_Padding::Pkcs1_V15;
    if (policy_uri == Policy_Basic256 || policy_uri == Policy_Basic256Sha256 || policy_uri == Policy_Aes128_Sha256_RsaOaep) {
        return TRsa_Padding::Oaep_Sha1;
    }
    if (policy_uri == Policy_Aes256_Sha256_RsaPss) return TRsa_Padding::Oaep_Sha256;
    throw TUa_Error(status::BadSecurityPolicyRejected,
                    "The server asks for the unknown security policy " + std::string(policy_uri));
}

std::string_view Encryption_Algorithm_Uri(TRsa_Padding padding)
{
    switch (padding) {
    case TRsa_Padding::Pkcs1_V15: return "http://www.w3.org/2001/04/xmlenc#rsa-1_5";
    case TRsa_Padding::Oaep_Sha1: return "http://www.w3.org/2001/04/xmlenc#rsa-oaep";
    case TRsa_Padding::Oaep_Sha256: return "http://opcfoundation.org/UA/security/rsa-oaep-sha2-256";
    }
    return {};
}

std::string Random_Bytes(std::size_t count)
{
    std::string bytes(count, '\0');
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max())
        || RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        Fail(status::BadInternalError, "No random bytes for a nonce");
    }
    return bytes;
}

std::string Rsa_Encrypt(std::string_view certificate_der, std::string_view plain, TRsa_Padding padding)
{
    if (certificate_der.empty()) Fail(status::BadCertificateInvalid, "The server sent no certificate to encrypt the password with");
    const auto* cursor = reinterpret_cast<const unsigned char*>(certificate_der.data());
    const long length = certificate_der.size() > static_cast<std::size_t>(std::numeric_limits<long>::max())
                            ? std::numeric_limits<long>::max()
                            : static_cast<long>(certificate_der.size());
    std::unique_ptr<X509, TX509_Free> certificate(d2i_X509(nullptr, &cursor, length));
    if (!certificate) Fail(status::BadCertificateInvalid, "The server's certificate cannot be read");
    std::unique_ptr<EVP_PKEY, TPkey_Free> key(X509_get_pubkey(certificate.get()));
    if (!key || !EVP_PKEY_is_a(key.get(), "RSA")) Fail(status::BadCertificateInvalid, "The server's certificate has no RSA key");

    const int key_size = EVP_PKEY_get_size(key.get());
    if (key_size <= 0 || static_cast<std::size_t>(key_size) <= Overhead(padding)) {
        Fail(status::BadCertificateInvalid, "The server's RSA key is too small");
    }
    const std::size_t block = static_cast<std::size_t>(key_size) - Overhead(padding);

    std::unique_ptr<EVP_PKEY_CTX, TPkey_Ctx_Free> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0) Fail(status::BadInternalError, "Cannot start RSA encryption");
    const bool oaep = padding != TRsa_Padding::Pkcs1_V15;
    if (EVP_PKEY_CTX_set_rsa_padding(ctx.get(), oaep ? RSA_PKCS1_OAEP_PADDING : RSA_PKCS1_PADDING) <= 0) {
        Fail(status::BadInternalError, "Cannot set the RSA padding");
    }
    if (oaep) {
        const EVP_MD* digest = padding == TRsa_Padding::Oaep_Sha256 ? EVP_sha256() : EVP_sha1();
        if (EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), digest) <= 0 || EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), digest) <= 0) {
            Fail(status::BadInternalError, "Cannot set the OAEP digest");
        }
    }

    std::string out;
    out.reserve((plain.size() / block + 1) * static_cast<std::size_t>(key_size));
    for (std::size_t at = 0; at < plain.size(); at += block) {
        const std::size_t take = std::min(block, plain.size() - at);
        std::string cipher(static_cast<std::size_t>(key_size), '\0');
        std::size_t cipher_length = cipher.size();
        if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &cipher_length,
                             reinterpret_cast<const unsigned char*>(plain.data() + at), take) <= 0) {
            Fail(status::BadInternalError, "RSA encryption failed");
        }
        out.append(cipher, 0, cipher_length);
    }
    return out;
}

std::string Encrypt_User_Secret(std::string_view certificate_der, std::string_view password,
                                std::string_view server_nonce, TRsa_Padding padding)
{
    const std::size_t length = password.size() + server_nonce.size();
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        throw TUa_Error(status::BadEncodingLimitsExceeded, "The password is too long");
    }
    std::string secret;
    for (int shift = 0; shift < 32; shift += 8) secret += static_cast<char>((length >> shift) & 0xFF);
    secret.append(password);
    secret.append(server_nonce);
    return Rsa_Encrypt(certificate_der, secret, padding);
}

}  // namespace lantrov::opcua_search
