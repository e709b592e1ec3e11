#pragma once

// The little cryptography a session needs on a channel without security:
// random nonces, and the user password encrypted with the server's
// certificate as its user token policy asks.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lantrov::opcua_search {

enum class TRsa_Padding { Pkcs1_V15, Oaep_Sha1, Oaep_Sha256 };

// The padding of a user token secret under `policy_uri`; nullopt for the None
// policy or an empty URI (the password goes in plain). An unknown policy
// throws a TUa_Error.
std::optional<TRsa_Padding> User_Token_Padding(std::string_view policy_uri);

// The URI that names the padding in a UserNameIdentityToken.
std::string_view Encryption_Algorithm_Uri(TRsa_Padding padding);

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
