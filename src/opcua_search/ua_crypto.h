#pragma once

// The asymmetric cryptography of channels and sessions, on OpenSSL: random
// nonces, RSA encryption with each policy's padding (the user password
// among others), and RSA signatures with each policy's algorithm.

#include <openssl/types.h>

#include <cstdint>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lantrov::opcua_search {

// An RSA private key held by OpenSSL. Copies share the one key; OpenSSL
// frees it with the last copy.
class TPrivate_Key {
public:
    TPrivate_Key() = default;
    // Takes ownership of `key` (may be null: an empty key).
    explicit TPrivate_Key(EVP_PKEY* key);
    EVP_PKEY* Get() const { return key_.get(); }
    explicit operator bool() const { return key_ != nullptr; }

private:
    std::shared_ptr<EVP_PKEY> key_;
};

// OpenSSL objects that free themselves.
struct TOpenssl_Free {
    void operator()(X509* p) const;
    void operator()(EVP_PKEY* p) const;
    void operator()(EVP_PKEY_CTX* p) const;
    void operator()(EVP_MD_CTX* p) const;
    void operator()(BIO* p) const;
};
using TX509_Ptr = std::unique_ptr<X509, TOpenssl_Free>;
using TPkey_Ptr = std::unique_ptr<EVP_PKEY, TOpenssl_Free>;
using TPkey_Ctx_Ptr = std::unique_ptr<EVP_PKEY_CTX, TOpenssl_Free>;

// Throws a TUa_Error with `status` and `what`, followed by OpenSSL's reason
// for its last failure when it has one; clears OpenSSL's error queue.
[[noreturn]] void Fail_Crypto(std::uint32_t status, const std::string& what);

// The first certificate of `certificate_der` (issuers may follow it); bytes
// that are no certificate throw a TUa_Error (BadCertificateInvalid) whose
// message begins with `whose` ("The server's certificate").
TX509_Ptr Read_Der_Certificate(std::string_view certificate_der, const std::string& whose);

// The DER encoding of `certificate`.
std::string Der_Of(X509* certificate);

// PEM texts, as pasted by a user or kept in files: lines may end in CR LF,
// and blanks around the text and its lines are ignored. Text that is not
// PEM of the kind asked for, or a key protected by a password, throws a
// TUa_Error with `status` and a message beginning with `whose`.
TX509_Ptr Read_Pem_Certificate(std::string_view pem, std::uint32_t status, const std::string& whose);
TPrivate_Key Read_Pem_Private_Key(std::string_view pem, std::uint32_t status, const std::string& whose);
std::string Pem_Of(X509* certificate);
std::string Pem_Of(const TPrivate_Key& key);  // PKCS#8, not encrypted

// True when `key` is the private half of the public key in `certificate`.
bool Key_Matches(X509* certificate, const TPrivate_Key& key);

enum class TRsa_Padding { Pkcs1_V15, Oaep_Sha1, Oaep_Sha256 };

// The bytes of each RSA block that `padding` takes: a block carries the key
// size less this many bytes of plain text.
std::size_t Rsa_Padding_Overhead(TRsa_Padding padding);

// The RSA public key of the server's certificate `certificate_der` (its
// first certificate); no certificate or no RSA key throws a TUa_Error
// (BadCertificateInvalid).
TPkey_Ptr Server_Rsa_Key(std::string_view certificate_der);

// Sets `padding` (PKCS#1 v1.5, or OAEP with its digest for hash and MGF1) on
// an encryption or decryption context.
void Set_Rsa_Padding(EVP_PKEY_CTX* ctx, TRsa_Padding padding);

// The padding of a user token secret under `policy_uri`; nullopt for the None
// policy or an empty URI (the password goes in plain). An unknown policy
// throws a TUa_Error.
std::optional<TRsa_Padding> User_Token_Padding(std::string_view policy_uri);

// The URI that names the padding in a UserNameIdentityToken.
std::string_view Encryption_Algorithm_Uri(TRsa_Padding padding);

enum class TSignature_Algorithm { Rsa_Pkcs1_Sha1, Rsa_Pkcs1_Sha256, Rsa_Pss_Sha256 };

// The asymmetric signature of `policy_uri`: RSA-SHA1 for Basic128Rsa15 and
// Basic256, RSA-SHA256 for Basic256Sha256 and Aes128_Sha256_RsaOaep,
// RSA-PSS-SHA256 for Aes256_Sha256_RsaPss; nullopt for None or an empty URI
// (nothing is signed). An unknown policy throws a TUa_Error.
std::optional<TSignature_Algorithm> Asymmetric_Signature(std::string_view policy_uri);

// The URI that names the algorithm in a SignatureData.
std::string_view Signature_Algorithm_Uri(TSignature_Algorithm algorithm);

// The signature of `data` with `key` (PSS with a salt as long as the digest).
std::string Rsa_Sign(const TPrivate_Key& key, std::string_view data, TSignature_Algorithm algorithm);

// True when `signature` is that of `data` by the key of `certificate_der`
// (the first certificate when issuers follow it). A certificate that cannot
// be read throws a TUa_Error; a wrong signature is just false.
bool Rsa_Verify(std::string_view certificate_der, std::string_view data, std::string_view signature,
                TSignature_Algorithm algorithm);

// A SignatureData: the algorithm's URI and the signature; both empty where
// the policy signs nothing.
struct TSignature_Data {
    std::string algorithm;
    std::string signature;
};

// What ActivateSession carries as the client signature (own key, the
// channel's policy) and as the user token signature of an X509 identity
// (the user's key, the user token policy's own policy, or the channel's when
// that is empty): the signature over the server's certificate followed by
// the server's last nonce.
TSignature_Data Sign_Server_Certificate_And_Nonce(const TPrivate_Key& key, std::string_view policy_uri,
                                                  std::string_view server_certificate_der,
                                                  std::string_view server_nonce);

// `count` bytes from the system's secure random source.
std::string Random_Bytes(std::size_t count);

// Encrypts `plain` with the RSA public key of `certificate_der` (the first
// certificate when issuers follow it), cut into as many blocks as the key
// size and padding require, the encrypted blocks joined in order.
std::string Rsa_Encrypt(std::string_view certificate_der, std::string_view plain, TRsa_Padding padding);

// The encrypted secret of a user name token: the length of what follows
// (4 bytes, little-endian), the password, the server's last nonce.
std::string Encrypt_User_Secret(std::string_view certificate_der, std::string_view password,
                                std::string_view server_nonce, TRsa_Padding padding);

}  // namespace lantrov::opcua_search
