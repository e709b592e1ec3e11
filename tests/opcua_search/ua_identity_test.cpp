/*
 * Tests Load_User_Certificate, which turns pasted PEM text for a user certificate and its private
 * key into the certificate's DER and a key object. It also tests
 * Sign_Server_Certificate_And_Nonce, which signs the server certificate followed by the nonce with
 * that key in the way the policy asks. Keys and certificates come from test_certificates.h, and
 * signatures are checked with OpenSSL through test::Verify_With, independently of the code under
 * test.
 */
#include "opcua_search/ua_identity.h"

#include "opcua_search/ua_services.h"
#include "opcua_search/ua_status.h"
#include "test_certificates.h"

#include <gtest/gtest.h>

namespace lantrov::opcua_search {
namespace {

using test::Key_Pem;
using test::Make_Certificate;
using test::Test_Key;
using test::TKey_Pem;

// Each line ending in CR LF, indented, the whole between blank lines.
std::string As_Pasted(const std::string& pem)
{
    // For "A\nB\n" this gives "  \r\n\tA \r\n  B \r\n  \r\n\r\n ": each newline gets a space and
    // CR before it and two spaces after it.
    std::string pasted = "  \r\n\t";
    for (const char c : pem) pasted += c == '\n' ? std::string(" \r\n  ") : std::string(1, c);
    return pasted + "\r\n\r\n ";
}

TEST(Ua_Identity, PastedCertificateAndKeyAreRead)
{
    const std::string der = Make_Certificate({.key = Test_Key(0), .subject = "user"});
    const std::string certificate = test::Certificate_Pem(der);
    const std::string issuer = test::Certificate_Pem(Make_Certificate({.key = Test_Key(1), .subject = "ca"}));
    // Every case is built from the same key and the same DER. Each must therefore yield that DER
    // and a key equal to Test_Key(0), whatever form or surrounding text it arrives in; when an
    // issuer follows, only the first certificate counts.
    const struct {
        const char* name;
        std::string certificate;
        std::string key;
    } cases[] = {
        {"PKCS#8 key", certificate, Key_Pem(Test_Key(0), TKey_Pem::Pkcs8)},
        {"PKCS#1 key", certificate, Key_Pem(Test_Key(0), TKey_Pem::Pkcs1)},
        {"pasted with CR LF and blanks", As_Pasted(certificate), As_Pasted(Key_Pem(Test_Key(0), TKey_Pem::Pkcs8))},
        {"issuer after the certificate", certificate + issuer, Key_Pem(Test_Key(0), TKey_Pem::Pkcs1)},
        {"text before the PEM", "user certificate:\n" + certificate, "key:\n" + Key_Pem(Test_Key(0), TKey_Pem::Pkcs8)},
    };
    for (const auto& c : cases) {
        const TUser_Certificate user = Load_User_Certificate(c.certificate, c.key);
        EXPECT_EQ(user.certificate_der, der) << c.name;
        // EVP_PKEY_eq returns 1 only when the two keys match.
        EXPECT_EQ(EVP_PKEY_eq(user.private_key.Get(), Test_Key(0)), 1) << c.name;
    }
}

TEST(Ua_Identity, WrongTextOrKeyIsRefusedAtOnce)
{
    const std::string der = Make_Certificate({.key = Test_Key(0), .subject = "user"});
    const std::string certificate = test::Certificate_Pem(der);
    const std::string key = Key_Pem(Test_Key(0), TKey_Pem::Pkcs8);
    std::string cut_certificate = certificate;
    // Removing 40 characters at offset 100 keeps the PEM markers but breaks the base64 body, so
    // the text is recognised as PEM yet cannot be decoded.
    cut_certificate.erase(100, 40);
    // Every failure shares BadIdentityTokenInvalid, and the message fragment shows which check
    // refused. For example, DER bytes are refused as not a PEM certificate, and a certificate in
    // the key field as not a PEM private key.
    const struct {
        const char* name;
        std::string certificate;
        std::string key;
        std::string_view message;  // part of what the user reads
    } cases[] = {
        {"key of another certificate", certificate, Key_Pem(Test_Key(1), TKey_Pem::Pkcs8), "does not belong"},
        {"certificate not PEM", "MIIC just some text", key, "not a PEM certificate"},
        {"certificate as DER", der, key, "not a PEM certificate"},
        {"empty certificate", "", key, "not a PEM certificate"},
        {"key not PEM", certificate, "password123", "not a PEM private key"},
        {"key field holds the certificate", certificate, certificate, "not a PEM private key"},
        {"certificate field holds the key", key, key, "not a PEM certificate"},
        {"key with a password", certificate, Key_Pem(Test_Key(0), TKey_Pem::Pkcs8_Encrypted), "password"},
        {"certificate cut short", cut_certificate, key, "cannot be read"},
    };
    for (const auto& c : cases) {
        try {
            Load_User_Certificate(c.certificate, c.key);
            ADD_FAILURE() << c.name;
        } catch (const TUa_Error& e) {
            EXPECT_EQ(e.Status(), status::BadIdentityTokenInvalid) << c.name;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(Ua_Identity, UserTokenSignatureFollowsThePolicy)
{
    const TUser_Certificate user = Load_User_Certificate(test::Certificate_Pem(Make_Certificate({.key = Test_Key(0)})),
                                                         Key_Pem(Test_Key(0), TKey_Pem::Pkcs8));
    const std::string server_certificate = Make_Certificate({.key = Test_Key(1), .subject = "server"});
    // A fixed nonce keeps the signed bytes the same for every case.
    const std::string nonce(32, '\x5A');
    const struct {
        std::string_view policy;
        std::string_view algorithm;
        const EVP_MD* digest;
        bool pss;
    } cases[] = {
        {Policy_Basic128Rsa15, "http://www.w3.org/2000/09/xmldsig#rsa-sha1", EVP_sha1(), false},
        {Policy_Basic256, "http://www.w3.org/2000/09/xmldsig#rsa-sha1", EVP_sha1(), false},
        {Policy_Basic256Sha256, "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", EVP_sha256(), false},
        {Policy_Aes128_Sha256_RsaOaep, "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", EVP_sha256(), false},
        {Policy_Aes256_Sha256_RsaPss, "http://opcfoundation.org/UA/security/rsa-pss-sha2-256", EVP_sha256(), true},
    };
    for (const auto& c : cases) {
        const TSignature_Data signed_data =
            Sign_Server_Certificate_And_Nonce(user.private_key, c.policy, server_certificate, nonce);
        EXPECT_EQ(signed_data.algorithm, c.algorithm) << c.policy;
        // Every case must give a 256-byte signature, the size that matches a 2048-bit key.
        EXPECT_EQ(signed_data.signature.size(), 256u) << c.policy;
        EXPECT_TRUE(test::Verify_With(Test_Key(0), server_certificate + nonce, signed_data.signature, c.digest, c.pss)) << c.policy;
        // Over the certificate and the nonce both.
        EXPECT_FALSE(test::Verify_With(Test_Key(0), server_certificate, signed_data.signature, c.digest, c.pss)) << c.policy;
    }
    // An empty policy and None both give no algorithm and no signature, rather than throwing.
    for (const std::string_view none : {std::string_view(), Policy_None}) {
        const TSignature_Data unsigned_data = Sign_Server_Certificate_And_Nonce(user.private_key, none, server_certificate, nonce);
        EXPECT_TRUE(unsigned_data.algorithm.empty() && unsigned_data.signature.empty());
    }
}

}  // namespace
}  // namespace lantrov::opcua_search
