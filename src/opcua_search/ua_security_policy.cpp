/*
 * Holds a constant table of the five RSA security policies and finds entries in it by policy URI
 * or by numeric code, both with a linear search. The table has static storage, so the span and the
 * pointers handed out stay valid for the whole run and are shared by every caller.
 */
#include "opcua_search/ua_security_policy.h"

#include "opcua_search/ua_services.h"

#include <algorithm>

namespace lantrov::opcua_search {

namespace {

using enum TSignature_Algorithm;
using enum TRsa_Padding;
using enum TDigest;

// name, URI, code; RSA signature, RSA encryption, key bits from and to; key
// derivation and HMAC digest, HMAC length, signing key, encrypting key, AES block, nonce.
constexpr TSecurity_Policy Policies[] = {
    {"Basic128Rsa15", Policy_Basic128Rsa15, 1, Rsa_Pkcs1_Sha1, Pkcs1_V15, 1024, 2048, Sha1, Sha1, 20, 16, 16, 16, 16},
    {"Basic256", Policy_Basic256, 2, Rsa_Pkcs1_Sha1, Oaep_Sha1, 1024, 2048, Sha1, Sha1, 20, 24, 32, 16, 32},
    {"Basic256Sha256", Policy_Basic256Sha256, 3, Rsa_Pkcs1_Sha256, Oaep_Sha1, 2048, 4096, Sha256, Sha256, 32, 32, 32, 16, 32},
    {"Aes128_Sha256_RsaOaep", Policy_Aes128_Sha256_RsaOaep, 4, Rsa_Pkcs1_Sha256, Oaep_Sha1, 2048, 4096, Sha256, Sha256, 32, 32, 16,
     16, 32},
    {"Aes256_Sha256_RsaPss", Policy_Aes256_Sha256_RsaPss, 5, Rsa_Pss_Sha256, Oaep_Sha256, 2048, 4096, Sha256, Sha256, 32, 32, 32,
     16, 32},
};

}  // namespace

// The span covers the whole table in declaration order, from Basic128Rsa15 to
// Aes256_Sha256_RsaPss.
std::span<const TSecurity_Policy> Security_Policies()
{
    return Policies;
}

const TSecurity_Policy* Find_Security_Policy(std::string_view uri)
{
    // Matching needs the exact full URI; the None policy's URI, or any text not in the table,
    // gives nullptr.
    const auto found = std::find_if(std::begin(Policies), std::end(Policies), [&](const auto& p) { return p.uri == uri; });
    return found == std::end(Policies) ? nullptr : &*found;
}

const TSecurity_Policy* Security_Policy_Of_Code(std::int32_t code)
{
    // Code 0 or any number outside 1..5 finds no entry and gives nullptr.
    const auto found = std::find_if(std::begin(Policies), std::end(Policies), [&](const auto& p) { return p.code == code; });
    return found == std::end(Policies) ? nullptr : &*found;
}

}  // namespace lantrov::opcua_search
