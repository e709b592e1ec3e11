#pragma once

// The RSA security policies a secure channel may use, one description each:
// what the channel, the session and the user tokens take from the policy.

#include "opcua_search/ua_crypto.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lantrov::opcua_search {

enum class TDigest { Sha1, Sha256 };

struct TSecurity_Policy {
    std::string_view name;  // the policy's short name, "Basic256Sha256"
    std::string_view uri;
    std::int32_t code = 0;  // its number in the connection record, 1..5

    // Asymmetric: OpenSecureChannel, session and user token signatures, encrypted secrets.
    // Their URIs: Signature_Algorithm_Uri, Encryption_Algorithm_Uri.
    TSignature_Algorithm asymmetric_signature = TSignature_Algorithm::Rsa_Pkcs1_Sha256;
    TRsa_Padding asymmetric_encryption = TRsa_Padding::Oaep_Sha1;
    std::size_t min_key_bits = 0;
    std::size_t max_key_bits = 0;

    // Symmetric: the keys derived from the channel's nonces, HMAC and AES-CBC.
    TDigest key_derivation = TDigest::Sha256;  // P_SHA1 or P_SHA256
    TDigest symmetric_signature = TDigest::Sha256;  // HMAC-SHA1 or HMAC-SHA256
    std::size_t signature_length = 0;      // of the HMAC
    std::size_t signing_key_length = 0;
    std::size_t encrypting_key_length = 0;  // AES-128 or AES-256
    std::size_t block_size = 16;            // AES block and initialisation vector
    std::size_t nonce_length = 0;
};

// Basic128Rsa15, Basic256, Basic256Sha256, Aes128_Sha256_RsaOaep, Aes256_Sha256_RsaPss.
std::span<const TSecurity_Policy> Security_Policies();

// The policy of `uri`, or of `code` (1..5); nullptr for None and anything unknown.
const TSecurity_Policy* Find_Security_Policy(std::string_view uri);
const TSecurity_Policy* Security_Policy_Of_Code(std::int32_t code);

}  // namespace lantrov::opcua_search
