/*
 * Tests the RSA helpers behind secured OPC UA connections: which padding each security policy
 * gives user tokens, how a user secret is encrypted for a server certificate, how bad certificates
 * are refused, which algorithm names are used, and signing and verifying. A key pair and a
 * self-signed certificate, built once by Server(), act as the server. Its Decrypt undoes the
 * library's encryption with OpenSSL directly, so the tests check the bytes without going through
 * the code under test. The signature test uses keys and certificates from test_certificates.h
 * instead.
 */
#include "opcua_search/ua_crypto.h"

#include "opcua_search/ua_services.h"
#include "opcua_search/ua_status.h"

#include "test_certificates.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace lantrov::opcua_search {
namespace {

// A 2048-bit RSA key and a self-signed certificate for it, made once.
struct TServer_Identity {
    // Owned by this object and freed in the destructor; Decrypt borrows it for each call.
    EVP_PKEY* key = nullptr;
    std::string certificate_der;

    // Builds a one-hour self-signed certificate whose issuer name is its own subject, signs it
    // with SHA-256 using the same key, and keeps only its DER encoding.
    TServer_Identity()
    {
        key = EVP_RSA_gen(2048);
        X509* certificate = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test"), -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        X509_sign(certificate, key, EVP_sha256());
        unsigned char* der = nullptr;
        // Given a null output pointer, i2d_X509 allocates the buffer itself, which is why it is
        // released with OPENSSL_free two lines below.
        const int length = i2d_X509(certificate, &der);
        certificate_der.assign(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
        OPENSSL_free(der);
        X509_free(certificate);
    }
    ~TServer_Identity() { EVP_PKEY_free(key); }

    // Cuts the cipher text into 256-byte blocks, one RSA operation each for a 2048-bit key, and
    // joins the plain text of every block. A block that fails to decrypt adds a marker string
    // instead of throwing, so the test's comparison fails and shows where.
    std::string Decrypt(const std::string& cipher, TRsa_Padding padding) const
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
        EVP_PKEY_decrypt_init(ctx);
        // Every padding other than Pkcs1_V15 counts as OAEP. Oaep_Sha256 uses SHA-256 for both the
        // OAEP digest and MGF1; any other OAEP value uses SHA-1 for both.
        const bool oaep = padding != TRsa_Padding::Pkcs1_V15;
        EVP_PKEY_CTX_set_rsa_padding(ctx, oaep ? RSA_PKCS1_OAEP_PADDING : RSA_PKCS1_PADDING);
        if (oaep) {
            const EVP_MD* md = padding == TRsa_Padding::Oaep_Sha256 ? EVP_sha256() : EVP_sha1();
            EVP_PKEY_CTX_set_rsa_oaep_md(ctx, md);
            EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, md);
        }
        std::string plain;
        for (std::size_t at = 0; at < cipher.size(); at += 256) {
            unsigned char out[256];
            std::size_t length = sizeof out;
            if (EVP_PKEY_decrypt(ctx, out, &length, reinterpret_cast<const unsigned char*>(cipher.data() + at), 256) <= 0) {
                plain += "<undecryptable block>";
                continue;
            }
            plain.append(reinterpret_cast<const char*>(out), length);
        }
        EVP_PKEY_CTX_free(ctx);
        return plain;
    }
};

// A function-local static: the key is generated on the first call only and then shared by every
// test in this file.
const TServer_Identity& Server()
{
    static const TServer_Identity identity;
    return identity;
}

TEST(Ua_Crypto, PoliciesChooseTheirPadding)
{
    // Empty and None policies give no padding. Basic256Sha256 and Aes128_Sha256_RsaOaep still pad
    // user tokens with OAEP SHA-1, and only Aes256_Sha256_RsaPss uses OAEP SHA-256. An unknown URI
    // throws rather than returning nullopt.
    EXPECT_EQ(User_Token_Padding(""), std::nullopt);
    EXPECT_EQ(User_Token_Padding(Policy_None), std::nullopt);
    EXPECT_EQ(User_Token_Padding(Policy_Basic128Rsa15), TRsa_Padding::Pkcs1_V15);
    EXPECT_EQ(User_Token_Padding(Policy_Basic256), TRsa_Padding::Oaep_Sha1);
    EXPECT_EQ(User_Token_Padding(Policy_Basic256Sha256), TRsa_Padding::Oaep_Sha1);
    EXPECT_EQ(User_Token_Padding(Policy_Aes128_Sha256_RsaOaep), TRsa_Padding::Oaep_Sha1);
    EXPECT_EQ(User_Token_Padding(Policy_Aes256_Sha256_RsaPss), TRsa_Padding::Oaep_Sha256);
    EXPECT_THROW(User_Token_Padding("http://opcfoundation.org/UA/SecurityPolicy#Unknown"), TUa_Error);
}

TEST(Ua_Crypto, SecretDecryptsToLengthPasswordAndNonce)
{
    const std::string nonce = Random_Bytes(32);
    ASSERT_EQ(nonce.size(), 32u);
    // A long password needs several blocks: 2048-bit key, at most 245, 214 or 190 bytes a block.
    const std::string long_password(400, 'p');
    // The block counts follow from a payload of 4 length bytes, the password and 32 nonce bytes.
    // For the long password that is 4+400+32 = 436 bytes: two blocks at 245 (PKCS#1 v1.5), and
    // three at 214 (OAEP SHA-1) or 190 (OAEP SHA-256). "secret" gives 42 bytes, which is one
    // block.
    const struct {
        TRsa_Padding padding;
        std::string password;
        std::size_t blocks;
    } cases[] = {
        {TRsa_Padding::Pkcs1_V15, "secret", 1},        {TRsa_Padding::Oaep_Sha1, "secret", 1},
        {TRsa_Padding::Oaep_Sha256, "secret", 1},      {TRsa_Padding::Pkcs1_V15, long_password, 2},
        {TRsa_Padding::Oaep_Sha1, long_password, 3},   {TRsa_Padding::Oaep_Sha256, long_password, 3},
    };
    for (const auto& c : cases) {
        const std::string cipher = Encrypt_User_Secret(Server().certificate_der, c.password, nonce, c.padding);
        EXPECT_EQ(cipher.size(), 256 * c.blocks) << c.password.size();
        const std::size_t length = c.password.size() + nonce.size();
        // The plain text starts with a 4-byte little-endian length that counts the password and
        // nonce but not itself. For "secret" it is 6+32 = 38, giving bytes 38,0,0,0; for the long
        // password it is 432, giving 0xB0,0x01,0,0.
        std::string expected{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8), '\0', '\0'};
        expected += c.password + nonce;
        EXPECT_EQ(Server().Decrypt(cipher, c.padding), expected) << c.password.size();
    }
}

TEST(Ua_Crypto, CertificateChainsAndBadCertificates)
{
    // Issuers may follow the server's own certificate; its key is the first one's.
    const std::string chain = Server().certificate_der + Server().certificate_der;
    // Given two certificates back to back, Rsa_Encrypt must read only the first one and encrypt
    // with its key, so decrypting with the server key returns "abc".
    EXPECT_EQ(Server().Decrypt(Rsa_Encrypt(chain, "abc", TRsa_Padding::Oaep_Sha1), TRsa_Padding::Oaep_Sha1), "abc");

    // Three unusable inputs: an empty string, four bytes that are not a whole certificate, and a
    // certificate cut to 100 bytes. Each must throw TUa_Error with BadCertificateInvalid; reaching
    // ADD_FAILURE means the call returned instead.
    for (const std::string& bad : {std::string(), std::string("\x30\x82\xFF\xFF", 4), Server().certificate_der.substr(0, 100)}) {
        try {
            Rsa_Encrypt(bad, "abc", TRsa_Padding::Oaep_Sha1);
            ADD_FAILURE() << bad.size();
        } catch (const TUa_Error& e) {
            EXPECT_EQ(e.Status(), status::BadCertificateInvalid);
        }
    }
}

TEST(Ua_Crypto, EncryptionAlgorithmNamedAsThePolicyAsks)
{
    const struct {
        std::string_view policy;
        std::string_view algorithm;
    } cases[] = {
        {Policy_Basic128Rsa15, "http://www.w3.org/2001/04/xmlenc#rsa-1_5"},
        {Policy_Basic256, "http://www.w3.org/2001/04/xmlenc#rsa-oaep"},
        {Policy_Basic256Sha256, "http://www.w3.org/2001/04/xmlenc#rsa-oaep"},
        {Policy_Aes128_Sha256_RsaOaep, "http://www.w3.org/2001/04/xmlenc#rsa-oaep"},
        {Policy_Aes256_Sha256_RsaPss, "http://opcfoundation.org/UA/security/rsa-oaep-sha2-256"},
    };
    // The padding is dereferenced without a check, so every policy listed must map to a padding.
    for (const auto& c : cases) EXPECT_EQ(Encryption_Algorithm_Uri(*User_Token_Padding(c.policy)), c.algorithm) << c.policy;
}

// Each signature must verify with OpenSSL directly and with Rsa_Verify against the signer's
// certificate. It must fail with another key's certificate, with changed data, with one bit
// flipped, and under any other algorithm.
TEST(Ua_Crypto, SignaturesVerifyOnlyWithTheirAlgorithmKeyAndData)
{
    EVP_PKEY* signer = test::Test_Key(0);
    EVP_PKEY_up_ref(signer);
    const TPrivate_Key key(signer);
    const std::string certificate = test::Make_Certificate({.key = signer});
    const std::string other_certificate = test::Make_Certificate({.key = test::Test_Key(1)});
    const std::string data = "server certificate and nonce";
    const struct {
        TSignature_Algorithm algorithm;
        const EVP_MD* digest;
        bool pss;
    } cases[] = {
        {TSignature_Algorithm::Rsa_Pkcs1_Sha1, EVP_sha1(), false},
        {TSignature_Algorithm::Rsa_Pkcs1_Sha256, EVP_sha256(), false},
        {TSignature_Algorithm::Rsa_Pss_Sha256, EVP_sha256(), true},
    };
    for (const auto& c : cases) {
        const std::string signature = Rsa_Sign(key, data, c.algorithm);
        const auto name = Signature_Algorithm_Uri(c.algorithm);
        EXPECT_TRUE(test::Verify_With(signer, data, signature, c.digest, c.pss)) << name;
        EXPECT_TRUE(Rsa_Verify(certificate, data, signature, c.algorithm)) << name;
        EXPECT_FALSE(Rsa_Verify(other_certificate, data, signature, c.algorithm)) << name;
        EXPECT_FALSE(Rsa_Verify(certificate, data + "!", signature, c.algorithm)) << name;
        std::string flipped = signature;
        // Index 100 lies inside every 2048-bit signature, since each one is 256 bytes long.
        flipped[100] ^= 0x01;
        EXPECT_FALSE(Rsa_Verify(certificate, data, flipped, c.algorithm)) << name;
        // A signature made for one algorithm must not pass as another, including PKCS#1 SHA-1
        // against SHA-256 with the same padding scheme.
        for (const auto& other : cases) {
            if (other.algorithm != c.algorithm) {
                EXPECT_FALSE(Rsa_Verify(certificate, data, signature, other.algorithm)) << name;
            }
        }
    }
    // A default-constructed TPrivate_Key has no key, so signing must throw; an unknown policy URI
    // must also throw from Asymmetric_Signature.
    EXPECT_THROW(Rsa_Sign(TPrivate_Key(), data, TSignature_Algorithm::Rsa_Pkcs1_Sha256), TUa_Error);
    EXPECT_THROW(Asymmetric_Signature("http://opcfoundation.org/UA/SecurityPolicy#Unknown"), TUa_Error);
}

}  // namespace
}  // namespace lantrov::opcua_search
