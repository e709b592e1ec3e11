#pragma once

// The cryptography of a secure channel's chunks, on OpenSSL: the
// asymmetric protection of OpenSecureChannel (RSA signature with our key,
// RSA encryption with the receiver's certificate, block by block), the keys
// derived from the two nonces, and the symmetric protection of every other
// chunk (HMAC signature, AES-CBC encryption with padding).
//
// A chunk is handled whole, from its message header on: `encrypt_from` is
// where its sequence header starts. Protecting patches the size field,
// appends padding and signature, and encrypts; unprotecting decrypts,
// checks signature and padding, and gives where the body ends. A chunk that
// fails a check throws a TUa_Error (BadSecurityChecksFailed).

#include "opcua_search/ua_binary.h"
#include "opcua_search/ua_security_policy.h"

#include <openssl/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace lantrov::opcua_search {

// P_SHA1 or P_SHA256 of TLS: `length` bytes from HMAC chains over `seed`
// keyed with `secret`.
std::string P_Hash(TDigest digest, std::string_view secret, std::string_view seed, std::size_t length);

struct TSymmetric_Keys {
    std::string signing;
    std::string encrypting;
    std::string iv;
};

// One side's keys: the policy's signing key, encrypting key and
// initialisation vector, in that order, from P_hash(secret, seed).
TSymmetric_Keys Derive_Keys(const TSecurity_Policy& policy, std::string_view secret, std::string_view seed);

// The first DER element of `der`: the leaf certificate when issuers follow it.
std::string_view Leaf_Certificate(std::string_view der);

// The SHA-1 of the leaf certificate, as a secure channel names its receiver.
std::string Leaf_Thumbprint(std::string_view certificate_der);

// ---- asymmetric --------------------------------------------------------------

// The size in bytes of the RSA key of a certificate (its leaf), or of a key.
std::size_t Rsa_Key_Size(std::string_view certificate_der);
std::size_t Rsa_Key_Size(EVP_PKEY* key);

// The largest body an OpenSecureChannel chunk of `chunk_size` bytes carries
// after `header_size` bytes of headers.
std::size_t Asymmetric_Max_Body(const TSecurity_Policy& policy, std::size_t chunk_size, std::size_t header_size,
                                std::size_t signer_key_size, std::size_t receiver_key_size);

// Signs with `own_key` and encrypts for the key of `receiver_certificate`.
void Protect_Asymmetric(TBytes& chunk, std::size_t encrypt_from, const TSecurity_Policy& policy, const TPrivate_Key& own_key,
                        std::string_view receiver_certificate);

// Decrypts with `own_key` and checks the signature by `sender_certificate`;
// returns where the body ends.
std::size_t Unprotect_Asymmetric(TBytes& chunk, std::size_t encrypt_from, const TSecurity_Policy& policy,
                                 const TPrivate_Key& own_key, std::string_view sender_certificate);

// ---- symmetric ---------------------------------------------------------------

// One direction of a channel under one token: its keys and the OpenSSL
// contexts made from them once.
class TSymmetric_Crypto {
public:
    TSymmetric_Crypto(const TSecurity_Policy& policy, bool encrypt, const TSymmetric_Keys& keys);
    ~TSymmetric_Crypto();
    TSymmetric_Crypto(const TSymmetric_Crypto&) = delete;
    TSymmetric_Crypto& operator=(const TSymmetric_Crypto&) = delete;

    // The largest body a chunk of `chunk_size` bytes carries after `header_size` bytes of headers.
    std::size_t Max_Body(std::size_t chunk_size, std::size_t header_size) const;

    void Protect(TBytes& chunk, std::size_t encrypt_from);
    std::size_t Unprotect(TBytes& chunk, std::size_t encrypt_from);

private:
    void Mac(const std::uint8_t* data, std::size_t size, std::uint8_t* out);
    void Cipher(bool encrypting, std::uint8_t* data, std::size_t size);

    const TSecurity_Policy& policy_;
    bool encrypt_;
    TSymmetric_Keys keys_;
    EVP_MAC_CTX* mac_ = nullptr;
    EVP_CIPHER_CTX* cipher_ = nullptr;
};

}  // namespace lantrov::opcua_search
