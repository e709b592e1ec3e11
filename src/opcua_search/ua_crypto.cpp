#include "opcua_search/ua_crypto.h"

#include "opcua_search/ua_security_policy.h"
#include "opcua_search/ua_services.h"
#include "opcua_search/ua_status.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace lantrov::opcua_search {

void TOpenssl_Free::operator()(X509* p) const { X509_free(p); }
void TOpenssl_Free::operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
void TOpenssl_Free::operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
void TOpenssl_Free::operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
void TOpenssl_Free::operator()(BIO* p) const { BIO_free(p); }

TPrivate_Key::TPrivate_Key(EVP_PKEY* key) : key_(key, TOpenssl_Free{}) {}

void Fail_Crypto(std::uint32_t status, const std::string& what)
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

TX509_Ptr Read_Der_Certificate(std::string_view certificate_der, const std::string& whose)
{
    if (certificate_der.empty()) Fail_Crypto(status::BadCertificateInvalid, whose + " is missing");
    const auto* cursor = reinterpret_cast<const unsigned char*>(certificate_der.data());
    const long length = certificate_der.size() > static_cast<std::size_t>(std::numeric_limits<long>::max())
                            ? std::numeric_limits<long>::max()
                            : static_cast<long>(certificate_der.size());
    TX509_Ptr certificate(d2i_X509(nullptr, &cursor, length));
    if (!certificate) Fail_Crypto(status::BadCertificateInvalid, whose + " cannot be read");
    return certificate;
}

std::string Der_Of(X509* certificate)
{
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    if (length <= 0) Fail_Crypto(status::BadInternalError, "A certificate cannot be encoded");
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

namespace {

using TBio_Ptr = std::unique_ptr<BIO, TOpenssl_Free>;

// The PEM text with every line cut of surrounding blanks and a CR at its end,
// and the lines before the first BEGIN line dropped, so OpenSSL finds it.
std::string Tidy_Pem(std::string_view pem)
{
    std::string tidy;
    tidy.reserve(pem.size() + 1);
    std::size_t at = 0;
    while (at < pem.size()) {
        std::size_t end = pem.find('\n', at);
        if (end == std::string_view::npos) end = pem.size();
        std::string_view line = pem.substr(at, end - at);
        at = end + 1;
        const auto first = line.find_first_not_of(" \t\r\f\v");
        line = first == std::string_view::npos ? std::string_view() : line.substr(first, line.find_last_not_of(" \t\r\f\v") - first + 1);
        if (tidy.empty() && !line.starts_with("-----BEGIN ")) continue;
        tidy.append(line);
        tidy += '\n';
    }
    return tidy;
}

TBio_Ptr Memory_Bio(const std::string& text)
{
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw TUa_Error(status::BadEncodingLimitsExceeded, "A PEM text is too long");
    }
    TBio_Ptr bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    if (!bio) Fail_Crypto(status::BadInternalError, "Cannot read a PEM text");
    return bio;
}

std::string Bio_Text(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

// Answers OpenSSL's request for a password with none, so no prompt ever reaches a terminal.
int No_Password(char*, int, int, void*) { return -1; }

using TMd_Ctx_Ptr = std::unique_ptr<EVP_MD_CTX, TOpenssl_Free>;

const EVP_MD* Digest_Of(TSignature_Algorithm algorithm)
{
    return algorithm == TSignature_Algorithm::Rsa_Pkcs1_Sha1 ? EVP_sha1() : EVP_sha256();
}

// Sets PKCS#1 v1.5 or PSS (salt as long as the digest, MGF1 with the same digest) on a signing context.
bool Set_Signature_Padding(EVP_PKEY_CTX* ctx, TSignature_Algorithm algorithm)
{
    if (algorithm != TSignature_Algorithm::Rsa_Pss_Sha256) return EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0;
    return EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PSS_PADDING) > 0
           && EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx, RSA_PSS_SALTLEN_DIGEST) > 0
           && EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) > 0;
}

// The policy of `policy_uri`; nullptr for None or an empty URI. An unknown policy throws.
const TSecurity_Policy* Policy_Of(std::string_view policy_uri)
{
    if (policy_uri.empty() || policy_uri == Policy_None) return nullptr;
    if (const TSecurity_Policy* policy = Find_Security_Policy(policy_uri)) return policy;
    throw TUa_Error(status::BadSecurityPolicyRejected,
                    "The server asks for the unknown security policy " + std::string(policy_uri));
}


}  // namespace

TX509_Ptr Read_Pem_Certificate(std::string_view pem, std::uint32_t status, const std::string& whose)
{
    const std::string tidy = Tidy_Pem(pem);
    if (tidy.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        throw TUa_Error(status, whose + " is not a PEM certificate: it has no line -----BEGIN CERTIFICATE-----");
    }
    const TBio_Ptr bio = Memory_Bio(tidy);
    TX509_Ptr certificate(PEM_read_bio_X509(bio.get(), nullptr, No_Password, nullptr));
    if (!certificate) Fail_Crypto(status, whose + " cannot be read");
    ERR_clear_error();
    return certificate;
}

TPrivate_Key Read_Pem_Private_Key(std::string_view pem, std::uint32_t status, const std::string& whose)
{
    const std::string tidy = Tidy_Pem(pem);
    if (tidy.find("PRIVATE KEY-----") == std::string::npos) {
        throw TUa_Error(status, whose + " is not a PEM private key: it has no line -----BEGIN PRIVATE KEY-----");
    }
    if (tidy.find("ENCRYPTED") != std::string::npos) {
        throw TUa_Error(status, whose + " is protected by a password; give the key without one");
    }
    const TBio_Ptr bio = Memory_Bio(tidy);
    TPrivate_Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, No_Password, nullptr));
    if (!key) Fail_Crypto(status, whose + " cannot be read");
    ERR_clear_error();
    if (!EVP_PKEY_is_a(key.Get(), "RSA")) throw TUa_Error(status, whose + " is not an RSA key");
    return key;
}

std::string Pem_Of(X509* certificate)
{
    const TBio_Ptr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1) Fail_Crypto(status::BadInternalError, "A certificate cannot be written as PEM");
    return Bio_Text(bio.get());
}

std::string Pem_Of(const TPrivate_Key& key)
{
    const TBio_Ptr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.Get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        Fail_Crypto(status::BadInternalError, "A private key cannot be written as PEM");
    }
    return Bio_Text(bio.get());
}

bool Key_Matches(X509* certificate, const TPrivate_Key& key)
{
    const EVP_PKEY* public_key = X509_get0_pubkey(certificate);
    const bool matches = key && public_key != nullptr && EVP_PKEY_eq(public_key, key.Get()) == 1;
    ERR_clear_error();
    return matches;
}


std::size_t Rsa_Padding_Overhead(TRsa_Padding padding)
{
    switch (padding) {
    case TRsa_Padding::Pkcs1_V15: return 11;
    case TRsa_Padding::Oaep_Sha1: return 2 * 20 + 2;
    case TRsa_Padding::Oaep_Sha256: return 2 * 32 + 2;
    }
    return 0;
}

TPkey_Ptr Server_Rsa_Key(std::string_view certificate_der)
{
    const TX509_Ptr certificate = Read_Der_Certificate(certificate_der, "The server's certificate");
    TPkey_Ptr key(X509_get_pubkey(certificate.get()));
    if (!key || !EVP_PKEY_is_a(key.get(), "RSA")) Fail_Crypto(status::BadCertificateInvalid, "The server's certificate has no RSA key");
    return key;
}

void Set_Rsa_Padding(EVP_PKEY_CTX* ctx, TRsa_Padding padding)
{
    const bool oaep = padding != TRsa_Padding::Pkcs1_V15;
    if (EVP_PKEY_CTX_set_rsa_padding(ctx, oaep ? RSA_PKCS1_OAEP_PADDING : RSA_PKCS1_PADDING) <= 0) {
        Fail_Crypto(status::BadInternalError, "Cannot set the RSA padding");
    }
    if (oaep) {
        const EVP_MD* digest = padding == TRsa_Padding::Oaep_Sha256 ? EVP_sha256() : EVP_sha1();
        if (EVP_PKEY_CTX_set_rsa_oaep_md(ctx, digest) <= 0 || EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, digest) <= 0) {
            Fail_Crypto(status::BadInternalError, "Cannot set the OAEP digest");
        }
    }
}

std::optional<TRsa_Padding> User_Token_Padding(std::string_view policy_uri)
{
    if (const TSecurity_Policy* policy = Policy_Of(policy_uri)) return policy->asymmetric_encryption;
    return std::nullopt;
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

std::optional<TSignature_Algorithm> Asymmetric_Signature(std::string_view policy_uri)
{
    if (const TSecurity_Policy* policy = Policy_Of(policy_uri)) return policy->asymmetric_signature;
    return std::nullopt;
}

std::string_view Signature_Algorithm_Uri(TSignature_Algorithm algorithm)
{
    switch (algorithm) {
    case TSignature_Algorithm::Rsa_Pkcs1_Sha1: return "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
    case TSignature_Algorithm::Rsa_Pkcs1_Sha256: return "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
    case TSignature_Algorithm::Rsa_Pss_Sha256: return "http://opcfoundation.org/UA/security/rsa-pss-sha2-256";
    }
    return {};
}

std::string Rsa_Sign(const TPrivate_Key& key, std::string_view data, TSignature_Algorithm algorithm)
{
    if (!key || !EVP_PKEY_is_a(key.Get(), "RSA")) throw TUa_Error(status::BadInternalError, "There is no RSA key to sign with");
    TMd_Ctx_Ptr ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* key_ctx = nullptr;  // owned by ctx
    if (!ctx || EVP_DigestSignInit(ctx.get(), &key_ctx, Digest_Of(algorithm), nullptr, key.Get()) <= 0
        || !Set_Signature_Padding(key_ctx, algorithm)) {
        Fail_Crypto(status::BadInternalError, "Cannot start an RSA signature");
    }
    std::size_t length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (EVP_DigestSign(ctx.get(), nullptr, &length, bytes, data.size()) <= 0) Fail_Crypto(status::BadInternalError, "RSA signing failed");
    std::string signature(length, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes, data.size()) <= 0) {
        Fail_Crypto(status::BadInternalError, "RSA signing failed");
    }
    signature.resize(length);
    return signature;
}

bool Rsa_Verify(std::string_view certificate_der, std::string_view data, std::string_view signature,
                TSignature_Algorithm algorithm)
{
    const TX509_Ptr certificate = Read_Der_Certificate(certificate_der, "The signer's certificate");
    EVP_PKEY* key = X509_get0_pubkey(certificate.get());  // owned by the certificate
    if (key == nullptr || !EVP_PKEY_is_a(key, "RSA")) Fail_Crypto(status::BadCertificateInvalid, "The signer's certificate has no RSA key");
    TMd_Ctx_Ptr ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* key_ctx = nullptr;  // owned by ctx
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), &key_ctx, Digest_Of(algorithm), nullptr, key) <= 0
        || !Set_Signature_Padding(key_ctx, algorithm)) {
        Fail_Crypto(status::BadInternalError, "Cannot start an RSA signature check");
    }
    const int good = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                      reinterpret_cast<const unsigned char*>(data.data()), data.size());
    ERR_clear_error();
    return good == 1;
}

TSignature_Data Sign_Server_Certificate_And_Nonce(const TPrivate_Key& key, std::string_view policy_uri,
                                                  std::string_view server_certificate_der,
                                                  std::string_view server_nonce)
{
    const auto algorithm = Asymmetric_Signature(policy_uri);
    if (!algorithm) return {};
    std::string data;
    data.reserve(server_certificate_der.size() + server_nonce.size());
    data.append(server_certificate_der);
    data.append(server_nonce);
    return {std::string(Signature_Algorithm_Uri(*algorithm)), Rsa_Sign(key, data, *algorithm)};
}

std::string Random_Bytes(std::size_t count)
{
    std::string bytes(count, '\0');
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max())
        || RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        Fail_Crypto(status::BadInternalError, "No random bytes for a nonce");
    }
    return bytes;
}

std::string Rsa_Encrypt(std::string_view certificate_der, std::string_view plain, TRsa_Padding padding)
{
    const TPkey_Ptr key = Server_Rsa_Key(certificate_der);
    const int key_size = EVP_PKEY_get_size(key.get());
    if (key_size <= 0 || static_cast<std::size_t>(key_size) <= Rsa_Padding_Overhead(padding)) {
        Fail_Crypto(status::BadCertificateInvalid, "The server's RSA key is too small");
    }
    const std::size_t block = static_cast<std::size_t>(key_size) - Rsa_Padding_Overhead(padding);

    TPkey_Ctx_Ptr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0) Fail_Crypto(status::BadInternalError, "Cannot start RSA encryption");
    Set_Rsa_Padding(ctx.get(), padding);

    std::string out;
    out.reserve((plain.size() / block + 1) * static_cast<std::size_t>(key_size));
    for (std::size_t at = 0; at < plain.size(); at += block) {
        const std::size_t take = std::min(block, plain.size() - at);
        std::string cipher(static_cast<std::size_t>(key_size), '\0');
        std::size_t cipher_length = cipher.size();
        if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &cipher_length,
                             reinterpret_cast<const unsigned char*>(plain.data() + at), take) <= 0) {
            Fail_Crypto(status::BadInternalError, "RSA encryption failed");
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
