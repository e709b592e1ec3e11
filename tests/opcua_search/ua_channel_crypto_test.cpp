/*
 * Tests the secure channel cryptography. P_Hash is checked against a fixed known answer and
 * against OpenSSL's TLS1-PRF. Derive_Keys is checked for the key lengths of each policy. Symmetric
 * Protect/Unprotect is checked on MSG chunks, both round trips and refusal of tampered input, and
 * asymmetric protection on OPN chunks with two RSA key sizes. Leaf certificates are taken from a
 * chain. The chunk helpers write a zero size field, and the tests expect Protect to patch it to
 * the final length. Keys must be derived before a TSymmetric_Crypto is built, and a chunk is
 * unprotected only after Protect with matching keys.
 */
#include "opcua_search/ua_channel_crypto.h"

#include "opcua_search/ua_services.h"

#include "hex_bytes.h"
#include "test_certificates.h"

#include <gtest/gtest.h>

#include <openssl/core_names.h>
#include <openssl/kdf.h>

namespace lantrov::opcua_search {
namespace {

// Copies each byte into a std::string so that byte vectors compare directly with P_Hash results,
// which are strings.
std::string Text(const TBytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// OpenSSL's own TLS PRF over the same secret and seed (no label): P_hash itself.
std::string Tls_Prf(const char* digest, const std::string& secret, const std::string& seed, std::size_t length)
{
    // The context keeps its own reference to the fetched KDF, so the fetch handle can be released
    // at once.
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "TLS1-PRF", nullptr);
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    // The digest name is passed with size 0, which lets OpenSSL take its length from the
    // terminating null.
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>(digest), 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SECRET, const_cast<char*>(secret.data()), secret.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SEED, const_cast<char*>(seed.data()), seed.size()),
        OSSL_PARAM_construct_end()};
    std::string out(length, '\0');
    // On failure the result is an empty string, so a failed derivation shows up as a mismatch in
    // the test rather than a crash.
    const bool derived = EVP_KDF_derive(ctx, reinterpret_cast<unsigned char*>(out.data()), length, params) == 1;
    EVP_KDF_CTX_free(ctx);
    return derived ? out : std::string();
}

TEST(P_Hash, KnownAnswerOfTls12PrfWithSha256)
{
    // The published TLS 1.2 PRF test vector: its label is part of the seed.
    const std::string secret = Text(test::Hex("9b be 43 6b a9 40 f0 17 b1 76 52 84 9a 71 db 35"));
    // The label is prepended by hand because P_Hash, unlike a full PRF, takes no separate label.
    const std::string seed = "test label" + Text(test::Hex("a0 ba 9f 93 6c da 31 18 27 a6 f7 96 ff d5 19 8c"));
    const TBytes expected = test::Hex(
        "e3 f2 29 ba 72 7b e1 7b 8d 12 26 20 55 7c d4 53 c2 aa b2 1d 07 c3 d4 95 32 9b 52 d4 e6 1e db 5a"
        "6b 30 17 91 e9 0d 35 c9 c9 a4 6b 4e 14 ba f9 af 0f a0 22 f7 07 7d ef 17 ab fd 37 97 c0 56 4b ab"
        "4f bc 91 66 6e 9d ef 9b 97 fc e3 4f 79 67 89 ba a4 80 82 d1 22 ee 42 c5 a7 2e 5a 51 10 ff f7 01"
        "87 34 7b 66");
    // The expected output is 100 bytes: three full SHA-256 blocks of 32 plus 4 bytes, so
    // truncation of the last block is covered.
    EXPECT_EQ(P_Hash(TDigest::Sha256, secret, seed, expected.size()), Text(expected));
}

TEST(P_Hash, AgreesWithOpensslAtEveryLengthAroundTheDigestSize)
{
    // The secret holds control bytes and a space, so nothing may treat it as a C string.
    const std::string secret = "\x01\x02\x03 a server nonce of some length";
    const std::string seed = std::string(32, '\xA5');
    // Each digest is paired with the OpenSSL name that Tls_Prf fetches.
    for (const auto& [digest, name] : {std::pair{TDigest::Sha1, "SHA1"}, std::pair{TDigest::Sha256, "SHA256"}}) {
        // Lengths sit at, just below and just above 20 (SHA-1) and 32 (SHA-256), plus multiples
        // and one past a multiple (97 = 3 × 32 + 1).
        for (const std::size_t length : {1, 19, 20, 21, 31, 32, 33, 64, 80, 97}) {
            EXPECT_EQ(P_Hash(digest, secret, seed, length), Tls_Prf(name, secret, seed, length)) << name << " " << length;
        }
    }
}

TEST(Derive_Keys, LengthsOfEachPolicy)
{
    const struct {
        const char* policy;
        std::size_t signing, encrypting, nonce;
    } cases[] = {
        {"Basic128Rsa15", 16, 16, 16},
        {"Basic256", 24, 32, 32},
        {"Basic256Sha256", 32, 32, 32},
        {"Aes128_Sha256_RsaOaep", 32, 16, 32},
        {"Aes256_Sha256_RsaPss", 32, 32, 32},
    };
    // The table must cover every known policy, so a new policy fails here until it gets a row.
    ASSERT_EQ(Security_Policies().size(), std::size(cases));
    for (const auto& c : cases) {
        // Policies are found by their full URI, and the short name must then match the table.
        const TSecurity_Policy* policy = Find_Security_Policy(std::string("http://opcfoundation.org/UA/SecurityPolicy#") + c.policy);
        ASSERT_NE(policy, nullptr) << c.policy;
        EXPECT_EQ(policy->name, c.policy);
        EXPECT_EQ(policy->nonce_length, c.nonce) << c.policy;
        // Two nonces that differ, each of the policy's nonce length, are passed in one order here
        // and swapped below.
        const TSymmetric_Keys keys = Derive_Keys(*policy, std::string(c.nonce, 's'), std::string(c.nonce, 'c'));
        EXPECT_EQ(keys.signing.size(), c.signing) << c.policy;
        EXPECT_EQ(keys.encrypting.size(), c.encrypting) << c.policy;
        // The IV is 16 bytes for every policy.
        EXPECT_EQ(keys.iv.size(), 16u) << c.policy;
        // Each side's keys differ from the other side's.
        EXPECT_NE(Derive_Keys(*policy, std::string(c.nonce, 'c'), std::string(c.nonce, 's')).signing, keys.signing);
    }
    // Lookup by numeric code yields null for codes that name no policy, as 0 and 6 do here.
    EXPECT_EQ(Security_Policy_Of_Code(0), nullptr);
    EXPECT_EQ(Security_Policy_Of_Code(6), nullptr);
}

// A MSG chunk as the transport builds it: header, channel id, token id,
// sequence header, then `body_size` bytes of body.
TBytes Msg_Chunk(std::size_t body_size)
{
    // Plain chunk length is 16 (header, channel, token) + 8 (sequence header) + body_size.
    TUa_Writer w;
    w.Raw(test::Hex("4D 53 47 46 00 00 00 00"));  // "MSGF", size patched later
    w.UInt32(7);                                   // channel
    w.UInt32(1);                                   // token
    w.UInt32(42);                                  // sequence number
    w.UInt32(9);                                   // request id
    for (std::size_t i = 0; i < body_size; ++i) w.Byte(static_cast<std::uint8_t>(i * 7));
    return w.Take();
}

// Bytes before this offset are signed but never encrypted; the sequence header that follows is
// encrypted.
constexpr std::size_t Msg_Header = 16;
constexpr std::size_t Chunk_Size = 8192;

// Reads the little-endian size field at offset 4.
std::uint32_t Size_Field(const TBytes& chunk)
{
    // The top byte is cast first because a promoted byte of 0x80 or more shifted by 24 would
    // overflow int.
    return chunk[4] | (chunk[5] << 8) | (chunk[6] << 16) | (static_cast<std::uint32_t>(chunk[7]) << 24);
}

TEST(Symmetric_Crypto, RoundTripsOfEveryPolicyAtThePaddingEdges)
{
    for (const TSecurity_Policy& policy : Security_Policies()) {
        const TSymmetric_Keys keys = Derive_Keys(policy, std::string(policy.nonce_length, 's'), std::string(policy.nonce_length, 'c'));
        for (const bool encrypt : {false, true}) {
            // Sender and receiver are separate objects sharing the same keys, as the two ends of a
            // channel would.
            TSymmetric_Crypto sender(policy, encrypt, keys);
            TSymmetric_Crypto receiver(policy, encrypt, keys);
            const std::size_t max_body = sender.Max_Body(Chunk_Size, Msg_Header);
            // Every remainder modulo the block size, and the largest body.
            std::vector<std::size_t> sizes{max_body, max_body - 1};
            // Bodies of 0 up to twice the block size hit every padding remainder at least twice.
            for (std::size_t n = 0; n <= 2 * policy.block_size; ++n) sizes.push_back(n);
            for (const std::size_t body : sizes) {
                const std::string what = std::string(policy.name) + (encrypt ? " encrypted " : " signed ") + std::to_string(body);
                const TBytes plain = Msg_Chunk(body);
                TBytes chunk = plain;
                // Protect works in place: it appends what the mode needs and rewrites the size
                // field.
                sender.Protect(chunk, Msg_Header);
                EXPECT_EQ(Size_Field(chunk), chunk.size()) << what;
                EXPECT_LE(chunk.size(), Chunk_Size) << what;
                if (encrypt) {
                    // Encryption covers everything after the 16 clear bytes in whole blocks,
                    // padding and signature included.
                    EXPECT_EQ((chunk.size() - Msg_Header) % policy.block_size, 0u) << what;
                    EXPECT_NE(TBytes(chunk.begin() + Msg_Header, chunk.begin() + Msg_Header + 8),
                              TBytes(plain.begin() + Msg_Header, plain.begin() + Msg_Header + 8))
                        << what << ": the sequence header is not encrypted";
                } else {
                    // A signed-only chunk gains exactly the signature and no padding.
                    EXPECT_EQ(chunk.size(), plain.size() + policy.signature_length) << what;
                }
                // Unprotect decrypts in place and returns where the body ends, which must be the
                // plain length once padding and signature are stripped.
                const std::size_t end = receiver.Unprotect(chunk, Msg_Header);
                ASSERT_EQ(end, plain.size()) << what;
                // Comparison starts at byte 8 because Protect changed the size field.
                EXPECT_TRUE(std::equal(plain.begin() + 8, plain.end(), chunk.begin() + 8)) << what;
            }
        }
    }
}

TEST(Symmetric_Crypto, AnyChangedByteOrWrongKeysAreRefused)
{
    const TSecurity_Policy& policy = *Find_Security_Policy(Policy_Basic256Sha256);
    const TSymmetric_Keys keys = Derive_Keys(policy, std::string(32, 's'), std::string(32, 'c'));
    const TSymmetric_Keys other = Derive_Keys(policy, std::string(32, 'c'), std::string(32, 's'));
    for (const bool encrypt : {false, true}) {
        TSymmetric_Crypto sender(policy, encrypt, keys);
        TBytes protected_chunk = Msg_Chunk(100);
        sender.Protect(protected_chunk, Msg_Header);
        // Flips one bit in every byte in turn, the clear header included, which the signature must
        // also cover.
        for (std::size_t at = 0; at < protected_chunk.size(); ++at) {
            TBytes chunk = protected_chunk;
            chunk[at] ^= 0x01;
            TSymmetric_Crypto receiver(policy, encrypt, keys);
            try {
                receiver.Unprotect(chunk, Msg_Header);
                ADD_FAILURE() << "byte " << at << " flipped was accepted, " << (encrypt ? "encrypted" : "signed");
            } catch (const TUa_Error& e) {
                EXPECT_EQ(e.Status(), status::BadSecurityChecksFailed) << at;
            }
        }
        // Keys derived from the swapped nonces must not verify this direction's chunks.
        TSymmetric_Crypto stranger(policy, encrypt, other);
        TBytes chunk = protected_chunk;
        EXPECT_THROW(stranger.Unprotect(chunk, Msg_Header), TUa_Error);
        // A chunk one byte short must also be refused.
        TBytes cut(protected_chunk.begin(), protected_chunk.end() - 1);
        TSymmetric_Crypto receiver(policy, encrypt, keys);
        EXPECT_THROW(receiver.Unprotect(cut, Msg_Header), TUa_Error);
    }
}

// A correctly signed chunk whose padding bytes disagree with its padding size.
TEST(Symmetric_Crypto, InconsistentPaddingUnderAGoodSignatureIsRefused)
{
    const TSecurity_Policy& policy = *Find_Security_Policy(Policy_Aes128_Sha256_RsaOaep);
    const TSymmetric_Keys keys = Derive_Keys(policy, std::string(32, 's'), std::string(32, 'c'));
    // 16 header + 8 sequence + 2 body + 6 padding (five bytes and the size byte, all 5) + 32 signature = 64.
    TBytes chunk = Msg_Chunk(2);
    for (int i = 0; i < 6; ++i) chunk.push_back(5);
    // The chunk is 32 bytes long here, so index 29 is the fourth padding byte; the size byte at
    // index 31 stays 5, so the two disagree.
    chunk[chunk.size() - 3] = 4;
    // Only the low byte of the size field is set; Msg_Chunk left the others zero, giving 64.
    chunk[4] = 64;
    unsigned char mac[32];
    std::size_t mac_size = 0;
    // HMAC-SHA256 with the derived signing key over the first 32 bytes, exactly what a receiver
    // verifies.
    ASSERT_TRUE(EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, keys.signing.data(), keys.signing.size(), chunk.data(),
                          chunk.size(), mac, sizeof mac, &mac_size));
    chunk.insert(chunk.end(), mac, mac + mac_size);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int out = 0;
    EVP_EncryptInit_ex2(ctx, EVP_aes_128_cbc(), reinterpret_cast<const unsigned char*>(keys.encrypting.data()),
                        reinterpret_cast<const unsigned char*>(keys.iv.data()), nullptr);
    // Padding is off because the 48 bytes after the header are already three whole AES blocks.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    // Encrypts in place from the clear header onward, as Protect would.
    EVP_EncryptUpdate(ctx, chunk.data() + Msg_Header, &out, chunk.data() + Msg_Header, static_cast<int>(chunk.size() - Msg_Header));
    EVP_CIPHER_CTX_free(ctx);
    ASSERT_EQ(chunk.size(), 64u);

    TSymmetric_Crypto receiver(policy, true, keys);
    try {
        receiver.Unprotect(chunk, Msg_Header);
        ADD_FAILURE() << "bad padding accepted";
    } catch (const TUa_Error& e) {
        // The message must name padding, so the signature passed and the padding check did the
        // refusing.
        EXPECT_NE(std::string(e.what()).find("padding"), std::string::npos) << e.what();
    }
}

// An OPN chunk: header, channel 0, asymmetric security header, sequence header, body.
TBytes Opn_Chunk(std::size_t body_size, std::size_t& encrypt_from)
{
    TUa_Writer w;
    // Message header with a zero size field, filled in later by Protect_Asymmetric.
    w.Raw(test::Hex("4F 50 4E 46 00 00 00 00"));
    // An OPN chunk carries channel id 0.
    w.UInt32(0);
    w.String("http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256");
    w.Byte_String("sender certificate");
    w.Byte_String("thumbprint");
    // The sequence header starts here, and so does the asymmetric encryption; the caller gets this
    // offset.
    encrypt_from = w.Size();
    w.UInt32(1);
    w.UInt32(1);
    for (std::size_t i = 0; i < body_size; ++i) w.Byte(static_cast<std::uint8_t>(i));
    return w.Take();
}

TEST(Asymmetric_Crypto, RoundTripsWithAndWithoutTheExtraPaddingByte)
{
    const TPrivate_Key client_key(EVP_PKEY_dup(test::Test_Key(0)));
    const std::string client_certificate = test::Make_Certificate({.key = client_key.Get()});
    const TPrivate_Key small_key(EVP_PKEY_dup(test::Test_Key(1)));
    // Generated at 4096 bits, unlike the two fixed test keys.
    const TPrivate_Key large_key(EVP_RSA_gen(4096));  // above 2048 bits: two padding size bytes
    for (const TSecurity_Policy& policy : Security_Policies()) {
        for (const TPrivate_Key* server_key : {&small_key, &large_key}) {
            // Rsa_Key_Size gives bytes, so it is scaled to bits to compare with the policy limit.
            const std::size_t bits = Rsa_Key_Size(server_key->Get()) * 8;
            // Policies that cap the key size skip the larger key.
            if (bits > policy.max_key_bits) continue;
            const std::string server_certificate = test::Make_Certificate({.key = server_key->Get()});
            std::size_t from = 0;
            // Opn_Chunk(0) is the security header plus the 8-byte sequence header, so subtracting
            // 8 gives the clear part; the last argument is the server key in bytes.
            const std::size_t room = Asymmetric_Max_Body(policy, Chunk_Size, Opn_Chunk(0, from).size() - 8, 256, bits / 8);
            for (const std::size_t body : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{300}, room}) {
                const std::string what = std::string(policy.name) + " " + std::to_string(bits) + " bits, body " + std::to_string(body);
                // Both ways: to the server with its certificate, and back to us with ours.
                for (const bool to_server : {true, false}) {
                    const TPrivate_Key& signer = to_server ? client_key : *server_key;
                    const TPrivate_Key& reader = to_server ? *server_key : client_key;
                    const std::string& signer_certificate = to_server ? client_certificate : server_certificate;
                    const std::string& reader_certificate = to_server ? server_certificate : client_certificate;
                    const TBytes plain = Opn_Chunk(body, from);
                    TBytes chunk = plain;
                    Protect_Asymmetric(chunk, from, policy, signer, reader_certificate);
                    EXPECT_EQ(Size_Field(chunk), chunk.size()) << what;
                    // The encrypted part is whole RSA blocks of the reader's key size.
                    EXPECT_EQ((chunk.size() - from) % Rsa_Key_Size(reader.Get()), 0u) << what;
                    // The room was computed for the server's key size, so the chunk limit is
                    // checked only for chunks sent to the server.
                    if (to_server) EXPECT_LE(chunk.size(), Chunk_Size) << what;
                    TBytes tampered = chunk;
                    // The tampered copy is taken before Unprotect decrypts chunk in place.
                    tampered[chunk.size() / 2] ^= 0x40;
                    // The reader opens it with its private key and checks the signature against
                    // the signer's certificate.
                    const std::size_t end = Unprotect_Asymmetric(chunk, from, policy, reader, signer_certificate);
                    ASSERT_EQ(end, plain.size()) << what;
                    EXPECT_TRUE(std::equal(plain.begin() + 8, plain.end(), chunk.begin() + 8)) << what;
                    EXPECT_THROW(Unprotect_Asymmetric(tampered, from, policy, reader, signer_certificate), TUa_Error) << what;
                }
            }
        }
    }
}

TEST(Leaf_Certificate, TheFirstCertificateOfAChain)
{
    const std::string leaf = test::Make_Certificate({.key = test::Test_Key(0)});
    const std::string issuer = test::Make_Certificate({.key = test::Test_Key(1)});
    // Leaf_Certificate returns only the first certificate of a concatenated chain, or the whole
    // input if it holds one.
    EXPECT_EQ(Leaf_Certificate(leaf + issuer), leaf);
    EXPECT_EQ(Leaf_Certificate(leaf), leaf);
    // Empty, truncated or non-certificate input comes back unchanged instead of throwing.
    for (const std::string junk : {std::string(), std::string("\x30"), std::string("\x30\x84\xFF\xFF\xFF\xFF", 6), std::string("abc")}) {
        EXPECT_EQ(Leaf_Certificate(junk), junk);
    }
    // The thumbprint depends only on the leaf and is 20 bytes.
    EXPECT_EQ(Leaf_Thumbprint(leaf + issuer), Leaf_Thumbprint(leaf));
    EXPECT_EQ(Leaf_Thumbprint(leaf).size(), 20u);
}

}  // namespace
}  // namespace lantrov::opcua_search
