#pragma once

// Keys and certificates made with OpenSSL for the tests, independent of the
// library's own certificate code.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace lantrov::test {

// RSA 2048 key number `n` (0..3), made once per test program: making keys is slow.
inline EVP_PKEY* Test_Key(int n)
{
    struct TKeys {
        EVP_PKEY* keys[4];
        TKeys()
        {
            for (EVP_PKEY*& key : keys) key = EVP_RSA_gen(2048);
        }
        ~TKeys()
        {
            for (EVP_PKEY* key : keys) EVP_PKEY_free(key);
        }
    };
    static const TKeys made;
    return made.keys[n];
}

// What a test certificate holds and who signs it.
struct TCertificate_Fields {
    EVP_PKEY* key = nullptr;         // the subject's key
    EVP_PKEY* issuer_key = nullptr;  // signs; the subject's own key when null
    std::string subject = "test";
    std::string issuer = {};         // the issuer's common name; the subject's when empty
    long valid_from_s = -3600;       // seconds from now
    long valid_to_s = 3600;
    std::string key_usage = {};      // a keyUsage extension, as OpenSSL's configuration writes it
};

inline std::string Der_Of(X509* certificate)
{
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    if (length <= 0) std::abort();
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

inline std::string Make_Certificate(const TCertificate_Fields& fields)
{
    X509* certificate = X509_new();
    X509_set_version(certificate, X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), fields.valid_from_s);
    X509_gmtime_adj(X509_getm_notAfter(certificate), fields.valid_to_s);
    X509_set_pubkey(certificate, fields.key);
    const auto name_of = [](const std::string& common_name) {
        X509_NAME* name = X509_NAME_new();
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name.c_str()),
                                   -1, -1, 0);
        return name;
    };
    X509_NAME* subject = name_of(fields.subject);
    X509_NAME* issuer = name_of(fields.issuer.empty() ? fields.subject : fields.issuer);
    X509_set_subject_name(certificate, subject);
    X509_set_issuer_name(certificate, issuer);
    X509_NAME_free(subject);
    X509_NAME_free(issuer);
    if (!fields.key_usage.empty()) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, nullptr, NID_key_usage, fields.key_usage.c_str());
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    X509_sign(certificate, fields.issuer_key != nullptr ? fields.issuer_key : fields.key, EVP_sha256());
    std::string der = Der_Of(certificate);
    X509_free(certificate);
    return der;
}

inline std::string Bio_Text(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(length));
    BIO_free(bio);
    return text;
}

inline std::string Certificate_Pem(std::string_view der)
{
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    X509* certificate = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    X509_free(certificate);
    return Bio_Text(bio);
}

enum class TKey_Pem { Pkcs8, Pkcs1, Pkcs8_Encrypted };

inline std::string Key_Pem(EVP_PKEY* key, TKey_Pem form)
{
    BIO* bio = BIO_new(BIO_s_mem());
    static char password[] = "secret";
    switch (form) {
    case TKey_Pem::Pkcs8: PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); break;
    case TKey_Pem::Pkcs1: PEM_write_bio_PrivateKey_traditional(bio, key, nullptr, nullptr, 0, nullptr, nullptr); break;
    case TKey_Pem::Pkcs8_Encrypted:
        PEM_write_bio_PKCS8PrivateKey(bio, key, EVP_aes_256_cbc(), password, 6, nullptr, nullptr);
        break;
    }
    return Bio_Text(bio);
}

// True when `signature` over `data` verifies with `key` under the given
// digest and padding (PSS with a 32-byte salt).
inline bool Verify_With(EVP_PKEY* key, std::string_view data, std::string_view signature, const EVP_MD* digest, bool pss)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_PKEY_CTX* key_ctx = nullptr;
    EVP_DigestVerifyInit(ctx, &key_ctx, digest, nullptr, key);
    if (pss) {
        EVP_PKEY_CTX_set_rsa_padding(key_ctx, RSA_PKCS1_PSS_PADDING);
        EVP_PKEY_CTX_set_rsa_pss_saltlen(key_ctx, 32);
        EVP_PKEY_CTX_set_rsa_mgf1_md(key_ctx, digest);
    } else {
        EVP_PKEY_CTX_set_rsa_padding(key_ctx, RSA_PKCS1_PADDING);
    }
    const int good = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                      reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(ctx);
    return good == 1;
}

}  // namespace lantrov::test
