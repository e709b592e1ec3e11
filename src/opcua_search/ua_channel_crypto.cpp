/*
 * Protects and checks OPC UA secure-channel message chunks: RSA signing and encryption for the
 * asymmetric case, HMAC and AES-CBC for the symmetric case, plus the P_hash key derivation and the
 * certificate helpers those need. Each Protect function pads the chunk, writes the final message
 * size at byte 4, signs every byte from the chunk start and then encrypts from `encrypt_from` on.
 * Each Unprotect function undoes this in reverse order: decrypt, verify the trailing signature,
 * check the padding, and return where the body ends. TSymmetric_Crypto keys one HMAC context at
 * construction and reinitialises its cipher context on every call. Bad input from the server
 * throws BadSecurityChecksFailed through Refuse; local failures go through Fail_Crypto.
 */
#include "opcua_search/ua_channel_crypto.h"

#include "opcua_search/ua_status.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <limits>

namespace lantrov::opcua_search {

namespace {

// Bytes of sequence header that every protected body starts with; the length checks treat it as
// the smallest possible body.
constexpr std::size_t Sequence_Header = 8;
constexpr std::size_t Large_Key = 256;  // keys above 2048 bits need the extra padding byte

// Clears OpenSSL's error queue first so that stale errors are not seen by later calls.
[[noreturn]] void Refuse(const std::string& what)
{
    ERR_clear_error();
    throw TUa_Error(status::BadSecurityChecksFailed, what);
}

// Only Sha1 selects SHA1; every other digest value maps to SHA256.
const char* Digest_Name(TDigest digest)
{
    return digest == TDigest::Sha1 ? "SHA1" : "SHA256";
}

// Writes the low 32 bits little-endian; the caller must leave room for four bytes at `at`.
void Put_UInt32(TBytes& chunk, std::size_t at, std::size_t value)
{
    for (int i = 0; i < 4; ++i) chunk[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Appends padding so that the bytes from `from` on, with the padding size
// byte(s) and a signature of `signature_size`, fill whole blocks of `block`.
void Append_Padding(TBytes& chunk, std::size_t from, std::size_t block, std::size_t signature_size, bool extra)
{
    // Example: block 16, 37 bytes after `from`, signature 32, no extra byte gives used = 37+1+32 =
    // 70 and padding = 16-6 = 10. Eleven bytes of value 10 are inserted, so the signed and
    // encrypted part is 37+11+32 = 80 bytes, five blocks.
    const std::size_t used = chunk.size() - from + 1 + (extra ? 1 : 0) + signature_size;
    const std::size_t padding = (block - used % block) % block;
    // The padding bytes and the size byte all carry the low byte of the padding count. The
    // optional high byte follows them.
    chunk.insert(chunk.end(), padding + 1, static_cast<std::uint8_t>(padding & 0xFF));
    if (extra) chunk.push_back(static_cast<std::uint8_t>(padding >> 8));
}

// Where the padding before `end` starts, every byte of it checked.
std::size_t Padding_Start(const TBytes& chunk, std::size_t from, std::size_t end, bool extra)
{
    const std::size_t size_bytes = extra ? 2 : 1;
    // The padding size bytes sit just before `end`, which is the start of the signature.
    if (end < from + Sequence_Header + size_bytes) Refuse("A chunk from the server is too short for its padding");
    std::size_t padding = chunk[end - size_bytes];
    if (extra) padding |= static_cast<std::size_t>(chunk[end - 1]) << 8;
    const std::size_t total = padding + size_bytes;
    if (total > end - from - Sequence_Header) Refuse("A chunk from the server has padding longer than itself");
    const std::size_t start = end - total;
    // Checks padding+1 bytes, the padding itself plus the low size byte. Example: padding 10, end
    // 100, no extra byte gives start 89, and bytes 89..99 must all be 10. The returned start is
    // where the body ends.
    for (std::size_t i = start; i <= start + padding; ++i) {
        if (chunk[i] != static_cast<std::uint8_t>(padding & 0xFF)) Refuse("A chunk from the server has bad padding");
    }
    return start;
}

}  // namespace

// Builds the HMAC-based expansion: each round sets A(i) = HMAC(A(i-1)) and appends HMAC(A(i) +
// seed). Output stops once `length` bytes are reached, and the last round is cut off.
std::string P_Hash(TDigest digest, std::string_view secret, std::string_view seed, std::size_t length)
{
    const std::size_t digest_size = digest == TDigest::Sha1 ? 20 : 32;
    std::string out;
    out.reserve(length + digest_size);
    std::string a(seed);  // A(0)
    std::string input;
    unsigned char block[EVP_MAX_MD_SIZE];
    // The lambda shares `block` between calls. Each result is copied into a string before the next
    // HMAC runs.
    const auto hmac = [&](std::string_view data) {
        std::size_t size = 0;
        if (!EVP_Q_mac(nullptr, "HMAC", nullptr, Digest_Name(digest), nullptr, secret.data(), secret.size(),
                       reinterpret_cast<const unsigned char*>(data.data()), data.size(), block, sizeof block, &size)) {
            Fail_Crypto(status::BadInternalError, "Cannot derive the channel keys");
        }
        return std::string(reinterpret_cast<const char*>(block), size);
    };
    while (out.size() < length) {
        a = hmac(a);  // A(i) = HMAC(secret, A(i-1))
        input = a;
        input.append(seed);
        out += hmac(input);
    }
    out.resize(length);
    return out;
}

TSymmetric_Keys Derive_Keys(const TSecurity_Policy& policy, std::string_view secret, std::string_view seed)
{
    const std::size_t s = policy.signing_key_length;
    const std::size_t e = policy.encrypting_key_length;
    // Splits one expansion into signing key, encrypting key and IV, in that order. Example: 32, 32
    // and block 16 give 80 bytes, split as [0,32), [32,64) and [64,80).
    const std::string bytes = P_Hash(policy.key_derivation, secret, seed, s + e + policy.block_size);
    return {bytes.substr(0, s), bytes.substr(s, e), bytes.substr(s + e)};
}

// Returns only the first DER SEQUENCE, so a concatenated chain yields its leaf. Any input that
// does not parse comes back whole.
std::string_view Leaf_Certificate(std::string_view der)
{
    // A SEQUENCE: tag 0x30, then its length in short or long form.
    if (der.size() < 2 || static_cast<std::uint8_t>(der[0]) != 0x30) return der;
    const std::uint8_t first = static_cast<std::uint8_t>(der[1]);
    std::size_t length = first;
    std::size_t header = 2;
    // Long form: the low seven bits count the length bytes, 1 to 4 here. Example: 30 82 03 1A
    // gives length 0x031A = 794 with a 4-byte header, so the first 798 bytes are kept.
    if (first & 0x80) {
        const std::size_t count = first & 0x7F;
        if (count == 0 || count > 4 || der.size() < 2 + count) return der;
        length = 0;
        for (std::size_t i = 0; i < count; ++i) length = (length << 8) | static_cast<std::uint8_t>(der[2 + i]);
        header += count;
    }
    return length > der.size() - header ? der : der.substr(0, header + length);
}

// SHA-1 over the leaf certificate only, never over the rest of a chain.
std::string Leaf_Thumbprint(std::string_view certificate_der)
{
    const std::string_view leaf = Leaf_Certificate(certificate_der);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(leaf.data(), leaf.size(), digest, &size, EVP_sha1(), nullptr)) {
        Fail_Crypto(status::BadInternalError, "Cannot hash a certificate");
    }
    return std::string(reinterpret_cast<const char*>(digest), size);
}

std::size_t Rsa_Key_Size(std::string_view certificate_der)
{
    return Rsa_Key_Size(Server_Rsa_Key(certificate_der).get());
}

std::size_t Rsa_Key_Size(EVP_PKEY* key)
{
    // EVP_PKEY_get_size gives the size in bytes, which equals the signature and cipher block size
    // for RSA. A null key or a size of 0 or less throws BadCertificateInvalid.
    const int size = key != nullptr ? EVP_PKEY_get_size(key) : 0;
    if (size <= 0) Fail_Crypto(status::BadCertificateInvalid, "No usable RSA key");
    return static_cast<std::size_t>(size);
}

std::size_t Asymmetric_Max_Body(const TSecurity_Policy& policy, std::size_t chunk_size, std::size_t header_size,
                                std::size_t signer_key_size, std::size_t receiver_key_size)
{
    // Each cipher block of receiver_key_size bytes carries plain_block bytes of plaintext.
    const std::size_t plain_block = receiver_key_size - Rsa_Padding_Overhead(policy.asymmetric_encryption);
    // Room after the header is cut to whole cipher blocks. Example: chunk 8192 with header 100 and
    // a 256-byte key gives 31 blocks.
    const std::size_t blocks = chunk_size > header_size ? (chunk_size - header_size) / receiver_key_size : 0;
    // The overhead is the sequence header, a signature as long as the signer's key, and one or two
    // padding size bytes.
    const std::size_t fixed = Sequence_Header + signer_key_size + 1 + (receiver_key_size > Large_Key ? 1 : 0);
    return blocks * plain_block > fixed ? blocks * plain_block - fixed : 0;
}

void Protect_Asymmetric(TBytes& chunk, std::size_t encrypt_from, const TSecurity_Policy& policy, const TPrivate_Key& own_key,
                        std::string_view receiver_certificate)
{
    const std::size_t signature_size = Rsa_Key_Size(own_key.Get());
    const std::size_t receiver_size = Rsa_Key_Size(receiver_certificate);
    const std::size_t plain_block = receiver_size - Rsa_Padding_Overhead(policy.asymmetric_encryption);
    // The padding makes plaintext plus signature fill whole plain blocks. Two size bytes are
    // needed when the receiver's key is larger than 2048 bits.
    Append_Padding(chunk, encrypt_from, plain_block, signature_size, receiver_size > Large_Key);
    const std::size_t plain = chunk.size() - encrypt_from + signature_size;
    // The message size is written before signing so that the signature covers it. It is the final,
    // encrypted size: each plain block becomes one block of the receiver's key size.
    Put_UInt32(chunk, 4, encrypt_from + plain / plain_block * receiver_size);
    const std::string signature = Rsa_Sign(
        own_key, std::string_view(reinterpret_cast<const char*>(chunk.data()), chunk.size()), policy.asymmetric_signature);
    // The padding was computed for this signature size, so any other length would break the block
    // layout.
    if (signature.size() != signature_size) Fail_Crypto(status::BadInternalError, "The RSA signature has an unexpected size");
    chunk.insert(chunk.end(), signature.begin(), signature.end());
    // The signature is encrypted together with the body, padding and sequence header.
    const std::string cipher = Rsa_Encrypt(
        receiver_certificate,
        std::string_view(reinterpret_cast<const char*>(chunk.data()) + encrypt_from, chunk.size() - encrypt_from),
        policy.asymmetric_encryption);
    chunk.resize(encrypt_from);
    chunk.insert(chunk.end(), cipher.begin(), cipher.end());
}

std::size_t Unprotect_Asymmetric(TBytes& chunk, std::size_t encrypt_from, const TSecurity_Policy& policy,
                                 const TPrivate_Key& own_key, std::string_view sender_certificate)
{
    const std::size_t own_size = Rsa_Key_Size(own_key.Get());
    // std::min keeps the subtraction from wrapping when `encrypt_from` lies past the end.
    const std::size_t cipher_size = chunk.size() - std::min(encrypt_from, chunk.size());
    if (cipher_size == 0 || cipher_size % own_size != 0) Refuse("The server's OpenSecureChannel is not in whole RSA blocks");

    TPkey_Ctx_Ptr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, own_key.Get(), nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0) Fail_Crypto(status::BadInternalError, "Cannot start RSA decryption");
    Set_Rsa_Padding(ctx.get(), policy.asymmetric_encryption);
    TBytes plain;
    plain.reserve(cipher_size);
    // The fixed buffer caps our key at 1024 bytes (8192 bits); larger keys are refused by the
    // check below.
    std::uint8_t block[1024];
    // Each own_size block of ciphertext is decrypted separately. The plaintext blocks are joined
    // and replace the ciphertext in place.
    for (std::size_t at = encrypt_from; at < chunk.size(); at += own_size) {
        std::size_t size = sizeof block;
        if (own_size > sizeof block || EVP_PKEY_decrypt(ctx.get(), block, &size, chunk.data() + at, own_size) <= 0) {
            Refuse("The server's OpenSecureChannel cannot be decrypted with our key");
        }
        plain.insert(plain.end(), block, block + size);
    }
    chunk.resize(encrypt_from);
    chunk.insert(chunk.end(), plain.begin(), plain.end());

    // The signature is as long as the sender's key. It covers every byte before it, the
    // unencrypted header included.
    const std::size_t signature_size = Rsa_Key_Size(sender_certificate);
    if (chunk.size() < encrypt_from + Sequence_Header + signature_size + 1) Refuse("The server's OpenSecureChannel is too short");
    const std::size_t signed_end = chunk.size() - signature_size;
    const std::string_view bytes(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    if (!Rsa_Verify(sender_certificate, bytes.substr(0, signed_end), bytes.substr(signed_end), policy.asymmetric_signature)) {
        Refuse("The server's OpenSecureChannel has a bad signature");
    }
    // The padding size depends on the receiver's key, which here is our own key. That is why the
    // extra byte is judged by own_size.
    return Padding_Start(chunk, encrypt_from, signed_end, own_size > Large_Key);
}

// ---- symmetric ---------------------------------------------------------------

TSymmetric_Crypto::TSymmetric_Crypto(const TSecurity_Policy& policy, bool encrypt, const TSymmetric_Keys& keys)
    : policy_(policy), encrypt_(encrypt), keys_(keys)
{
    // Keyed once here with the signing key and the digest; Mac reinitialises without a key to
    // reuse it. The constructor frees both contexts itself on failure, because a throwing
    // constructor runs no destructor.
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    mac_ = mac != nullptr ? EVP_MAC_CTX_new(mac) : nullptr;
    EVP_MAC_free(mac);
    // OpenSSL takes the name as char* but only reads it.
    char* digest = const_cast<char*>(Digest_Name(policy.symmetric_signature));
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    cipher_ = EVP_CIPHER_CTX_new();
    if (mac_ == nullptr || cipher_ == nullptr
        || !EVP_MAC_init(mac_, reinterpret_cast<const unsigned char*>(keys_.signing.data()), keys_.signing.size(), params)) {
        EVP_MAC_CTX_free(mac_);
        EVP_CIPHER_CTX_free(cipher_);
        Fail_Crypto(status::BadInternalError, "Cannot prepare the channel's HMAC");
    }
}

TSymmetric_Crypto::~TSymmetric_Crypto()
{
    EVP_MAC_CTX_free(mac_);
    EVP_CIPHER_CTX_free(cipher_);
}

std::size_t TSymmetric_Crypto::Max_Body(std::size_t chunk_size, std::size_t header_size) const
{
    // Example: chunk 8192, header 24, block 16, signature 32 with encryption gives room 8168, cut
    // to 8160. The fixed part is 8+32+1 = 41, so the body may hold 8119 bytes.
    std::size_t room = chunk_size - std::min(chunk_size, header_size);
    std::size_t fixed = Sequence_Header + policy_.signature_length;
    if (encrypt_) {
        room -= room % policy_.block_size;
        fixed += 1;
    }
    return room > fixed ? room - fixed : 0;
}

void TSymmetric_Crypto::Mac(const std::uint8_t* data, std::size_t size, std::uint8_t* out)
{
    std::size_t length = 0;
    // Init with a null key restarts the MAC with the key set at construction. The result must be
    // exactly signature_length bytes.
    if (!EVP_MAC_init(mac_, nullptr, 0, nullptr) || !EVP_MAC_update(mac_, data, size)
        || !EVP_MAC_final(mac_, out, &length, policy_.signature_length) || length != policy_.signature_length) {
        Fail_Crypto(status::BadInternalError, "HMAC failed");
    }
}

void TSymmetric_Crypto::Cipher(bool encrypting, std::uint8_t* data, std::size_t size)
{
    // AES-128 is chosen for a 16-byte encrypting key, AES-256 for any other length.
    const EVP_CIPHER* cipher = policy_.encrypting_key_length == 16 ? EVP_aes_128_cbc() : EVP_aes_256_cbc();
    int out = 0;
    int last = 0;
    // Every call restarts CBC from the same key and IV. Padding is off because the callers pass
    // whole blocks. Data is processed in place and must fit in an int.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())
        || !EVP_CipherInit_ex2(cipher_, cipher, reinterpret_cast<const unsigned char*>(keys_.encrypting.data()),
                               reinterpret_cast<const unsigned char*>(keys_.iv.data()), encrypting ? 1 : 0, nullptr)
        || !EVP_CIPHER_CTX_set_padding(cipher_, 0) || !EVP_CipherUpdate(cipher_, data, &out, data, static_cast<int>(size))
        || !EVP_CipherFinal_ex(cipher_, data + out, &last) || static_cast<std::size_t>(out + last) != size) {
        Fail_Crypto(status::BadInternalError, "AES-CBC failed");
    }
}

void TSymmetric_Crypto::Protect(TBytes& chunk, std::size_t encrypt_from)
{
    const std::size_t signature_size = policy_.signature_length;
    // Padding is added only when encrypting; a signed-only chunk ends with the body and then the
    // MAC.
    if (encrypt_) Append_Padding(chunk, encrypt_from, policy_.block_size, signature_size, false);
    const std::size_t signed_end = chunk.size();
    // The final size, signature included, is written before the MAC is taken so that the MAC
    // covers it.
    Put_UInt32(chunk, 4, signed_end + signature_size);
    chunk.resize(signed_end + signature_size);
    Mac(chunk.data(), signed_end, chunk.data() + signed_end);
    // Encryption also covers the MAC just written.
    if (encrypt_) Cipher(true, chunk.data() + encrypt_from, chunk.size() - encrypt_from);
}

std::size_t TSymmetric_Crypto::Unprotect(TBytes& chunk, std::size_t encrypt_from)
{
    const std::size_t signature_size = policy_.signature_length;
    // The minimum length is checked before decryption, because the MAC and padding offsets rely on
    // it.
    if (chunk.size() < encrypt_from + Sequence_Header + signature_size) Refuse("A chunk from the server is too short");
    if (encrypt_) {
        const std::size_t size = chunk.size() - encrypt_from;
        if (size % policy_.block_size != 0) Refuse("A chunk from the server is not in whole AES blocks");
        Cipher(false, chunk.data() + encrypt_from, size);
    }
    const std::size_t signed_end = chunk.size() - signature_size;
    std::uint8_t expected[EVP_MAX_MD_SIZE];
    Mac(chunk.data(), signed_end, expected);
    // CRYPTO_memcmp compares in constant time, whatever bytes differ.
    if (CRYPTO_memcmp(expected, chunk.data() + signed_end, signature_size) != 0) {
        Refuse("A chunk from the server has a bad signature");
    }
    // When only signed, the body runs up to the signature, with no padding to strip.
    return encrypt_ ? Padding_Start(chunk, encrypt_from, signed_end, false) : signed_end;
}

}  // namespace lantrov::opcua_search
