#include "opcua_search/ua_pki.h"

#include "opcua_search/ua_status.h"
#include "support/temp_dir.h"
#include "test_certificates.h"

#include <gtest/gtest.h>

#include <openssl/x509v3.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lantrov::opcua_search {
namespace {

using test::Make_Certificate;
using test::Read_Bytes;
using test::Temp_Dir;
using test::Test_Key;
using test::Write_Bytes;

constexpr std::string_view Uri = "urn:lantrov:opcua_search";

unsigned Mode_Of(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0xFFFF;
    return status.st_mode & 07777;
}

std::vector<std::string> Names_Of(X509* certificate, int type)
{
    std::vector<std::string> found;
    auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; names != nullptr && i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        if (name->type != type) continue;
        const ASN1_STRING* text = name->d.ia5;
        found.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)), ASN1_STRING_length(text));
    }
    GENERAL_NAMES_free(names);
    return found;
}

TEST(Ua_Pki, OwnCertificateHasWhatServersDemand)
{
    const Temp_Dir dir;
    const std::string root = dir / "PKI";
    const TOwn_Identity identity = Load_Or_Create_Own_Identity(root, Uri);
    EXPECT_EQ(identity.certificate_path, root + "/own/certs/lantrov.der");

    const auto* cursor = reinterpret_cast<const unsigned char*>(identity.certificate_der.data());
    X509* certificate = d2i_X509(nullptr, &cursor, static_cast<long>(identity.certificate_der.size()));
    ASSERT_NE(certificate, nullptr);
    EVP_PKEY* public_key = X509_get0_pubkey(certificate);
    EXPECT_TRUE(EVP_PKEY_is_a(public_key, "RSA"));
    EXPECT_EQ(EVP_PKEY_get_bits(public_key), 2048);
    EXPECT_EQ(EVP_PKEY_eq(public_key, identity.private_key.Get()), 1);
    EXPECT_EQ(X509_verify(certificate, public_key), 1);
    EXPECT_EQ(X509_get_signature_nid(certificate), NID_sha256WithRSAEncryption);
    EXPECT_EQ(X509_get_version(certificate), X509_VERSION_3);

    EXPECT_EQ(Names_Of(certificate, GEN_URI), std::vector<std::string>{std::string(Uri)});
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(Names_Of(certificate, GEN_DNS), std::vector<std::string>{host});

    EXPECT_EQ(X509_get_key_usage(certificate), static_cast<std::uint32_t>(KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION | KU_KEY_ENCIPHERMENT
                                                                          | KU_DATA_ENCIPHERMENT | KU_KEY_CERT_SIGN));
    EXPECT_EQ(X509_get_extended_key_usage(certificate), static_cast<std::uint32_t>(XKU_SSL_SERVER | XKU_SSL_CLIENT));
    auto* constraints = static_cast<BASIC_CONSTRAINTS*>(X509_get_ext_d2i(certificate, NID_basic_constraints, nullptr, nullptr));
    ASSERT_NE(constraints, nullptr);
    EXPECT_FALSE(constraints->ca);
    BASIC_CONSTRAINTS_free(constraints);
    // Valid now and for at least four more years.
    EXPECT_LT(X509_cmp_current_time(X509_get0_notBefore(certificate)), 0);
    EXPECT_EQ(X509_cmp_time(X509_get0_notAfter(certificate), nullptr), 1);
    ASN1_TIME* four_years = X509_gmtime_adj(nullptr, 4L * 365 * 24 * 60 * 60);
    EXPECT_EQ(ASN1_TIME_compare(X509_get0_notAfter(certificate), four_years), 1);
    ASN1_TIME_free(four_years);
    X509_free(certificate);

    // The files beside: the certificate in DER and PEM, the key private to its owner.
    EXPECT_EQ(Read_Bytes(root + "/own/certs/lantrov.der"), identity.certificate_der);
    EXPECT_EQ(Read_Bytes(root + "/own/certs/lantrov.pem"), test::Certificate_Pem(identity.certificate_der));
    EXPECT_EQ(Mode_Of(root + "/own/private"), 0700u);
    EXPECT_EQ(Mode_Of(root + "/own/private/lantrov.pem"), 0600u);
    EXPECT_NE(Read_Bytes(root + "/own/private/lantrov.pem").find("-----BEGIN PRIVATE KEY-----"), std::string::npos);

    // A later run uses the same certificate and key.
    const TOwn_Identity again = Load_Or_Create_Own_Identity(root, Uri);
    EXPECT_EQ(again.certificate_der, identity.certificate_der);
    EXPECT_EQ(EVP_PKEY_eq(again.private_key.Get(), identity.private_key.Get()), 1);
}

TEST(Ua_Pki, ProgramsStartedTogetherShareOneCertificate)
{
    const Temp_Dir dir;
    const std::string root = dir / "PKI";
    std::string made[4];
    std::vector<std::thread> threads;
    for (std::string& certificate : made) {
        threads.emplace_back([&] { certificate = Load_Or_Create_Own_Identity(root, Uri).certificate_der; });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::string& certificate : made) EXPECT_EQ(certificate, Read_Bytes(root + "/own/certs/lantrov.der"));
    EXPECT_FALSE(std::filesystem::exists(root + "/own/certs/lantrov.der.old"));
}

TEST(Ua_Pki, UnusableOwnFilesAreMadeAnewAndKeptAside)
{
    const Temp_Dir dir;
    const std::string root = dir / "PKI";
    const std::string der = root + "/own/certs/lantrov.der";
    const std::string pem = root + "/own/certs/lantrov.pem";
    const std::string key = root + "/own/private/lantrov.pem";
    const std::string other_key = test::Key_Pem(Test_Key(0), test::TKey_Pem::Pkcs8);
    const struct {
        const char* name;
        std::function<void()> damage;
        std::string_view uri;
        bool kept_aside;  // the old certificate is found as lantrov.der.old
    } cases[] = {
        {"another application URI", [] {}, "urn:elsewhere:browser", true},
        {"key of another certificate", [&] { Write_Bytes(key, other_key); }, Uri, true},
        {"certificate not DER", [&] { Write_Bytes(der, "junk"); }, Uri, false},
        {"key not PEM", [&] { Write_Bytes(key, "junk"); }, Uri, true},
        {"certificate missing", [&] { std::filesystem::remove(der); }, Uri, false},
        {"key missing", [&] { std::filesystem::remove(key); }, Uri, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(root);
        const std::string first = Load_Or_Create_Own_Identity(root, Uri).certificate_der;
        c.damage();
        const TOwn_Identity made = Load_Or_Create_Own_Identity(root, c.uri);
        EXPECT_NE(made.certificate_der, first) << c.name;
        EXPECT_EQ(Read_Bytes(der), made.certificate_der) << c.name;
        EXPECT_EQ(Read_Bytes(pem), test::Certificate_Pem(made.certificate_der)) << c.name;
        EXPECT_EQ(Mode_Of(key), 0600u) << c.name;
        if (c.kept_aside) {
            EXPECT_EQ(Read_Bytes(der + ".old"), first) << c.name;
        }
        // And it is the one used from now on.
        EXPECT_EQ(Load_Or_Create_Own_Identity(root, c.uri).certificate_der, made.certificate_der) << c.name;
    }
}

TEST(Ua_Pki, KeyReadableByOthersOrUnwritableFolderIsRefused)
{
    const Temp_Dir dir;
    const std::string root = dir / "PKI";
    const std::string key = root + "/own/private/lantrov.pem";
    const std::string der = Load_Or_Create_Own_Identity(root, Uri).certificate_der;
    const std::string key_text = Read_Bytes(key);
    for (const unsigned mode : {0640u, 0604u, 0660u}) {
        ::chmod(key.c_str(), mode);
        try {
            Load_Or_Create_Own_Identity(root, Uri);
            ADD_FAILURE() << std::oct << mode;
        } catch (const TUa_Error& e) {
            EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
        }
        // Neither used nor replaced.
        EXPECT_EQ(Read_Bytes(key), key_text);
        EXPECT_EQ(Read_Bytes(root + "/own/certs/lantrov.der"), der);
    }

    // A private folder left open to others is closed again.
    ::chmod(key.c_str(), 0600);
    ::chmod((root + "/own/private").c_str(), 0755);
    EXPECT_EQ(Load_Or_Create_Own_Identity(root, Uri).certificate_der, der);
    EXPECT_EQ(Mode_Of(root + "/own/private"), 0700u);

    // A PKI folder that cannot be made: a file stands where a folder must be.
    Write_Bytes(dir / "file", "x");
    const std::string blocked = dir / "file/PKI";
    EXPECT_THROW(Load_Or_Create_Own_Identity(blocked, Uri), TUa_Error);
    Write_Bytes(dir / "own", "x");
    try {
        Load_Or_Create_Own_Identity(dir.Path(), Uri);
        ADD_FAILURE();
    } catch (const TUa_Error& e) {
        EXPECT_NE(std::string(e.what()).find(dir / "own"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "own/private"));
}

TEST(Ua_Pki, TrustedFileIsNamedAfterTheWholeEndpointUrl)
{
    const struct {
        std::string_view url;
        std::string_view file;
    } cases[] = {
        {"opc.tcp://127.0.0.1:4840", "opc.tcp%3A%2F%2F127.0.0.1%3A4840.der"},
        {"opc.tcp://host:4840/a_b", "opc.tcp%3A%2F%2Fhost%3A4840%2Fa%5Fb.der"},
        {"opc.tcp://host:4840/a/b", "opc.tcp%3A%2F%2Fhost%3A4840%2Fa%2Fb.der"},
        {"opc.tcp://h\xC3\xA9/../x", "opc.tcp%3A%2F%2Fh%C3%A9%2F..%2Fx.der"},
    };
    for (const auto& c : cases) EXPECT_EQ(Trusted_Certificate_Path("/p/PKI", c.url), "/p/PKI/trusted/certs/" + std::string(c.file));

    // A URL too long for a file name gives a shorter one, still told apart from its neighbours.
    const std::string long_url = "opc.tcp://host:4840/" + std::string(300, 'x');
    const std::string a = Trusted_Certificate_Path("/p", long_url + "a");
    const std::string b = Trusted_Certificate_Path("/p", long_url + "b");
    EXPECT_NE(a, b);
    EXPECT_LE(a.size() - std::string("/p/trusted/certs/").size(), 200u);
}

TEST(Ua_Pki, ServerCertificateTrustedOnFirstUse)
{
    const Temp_Dir dir;
    const std::string root = dir / "PKI";
    const std::string url = "opc.tcp://127.0.0.1:4840";
    const std::string first = Make_Certificate({.key = Test_Key(0), .subject = "server"});
    const std::string replaced = Make_Certificate({.key = Test_Key(1), .subject = "server"});
    const std::string path = Trusted_Certificate_Path(root, url);

    Check_Server_Certificate(root, url, first);
    EXPECT_EQ(Read_Bytes(path), first);
    Check_Server_Certificate(root, url, first);
    // Issuers following the server's certificate change nothing.
    Check_Server_Certificate(root, url, first + Make_Certificate({.key = Test_Key(2), .subject = "ca"}));

    try {
        Check_Server_Certificate(root, url, replaced);
        ADD_FAILURE();
    } catch (const TUa_Error& e) {
        EXPECT_EQ(e.Status(), status::BadCertificateInvalid);
        EXPECT_NE(std::string(e.what()).find("remove \"" + path + "\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(Certificate_Thumbprint(replaced)), std::string::npos) << e.what();
    }
    EXPECT_EQ(Read_Bytes(path), first);

    // Another endpoint has a trust of its own.
    Check_Server_Certificate(root, url + "/other", replaced);
    // Once the user removes the stored certificate, the new one is trusted.
    std::filesystem::remove(path);
    Check_Server_Certificate(root, url, replaced);
    EXPECT_EQ(Read_Bytes(path), replaced);
    EXPECT_THROW(Check_Server_Certificate(root, url, first), TUa_Error);
}

TEST(Ua_Pki, ServerCertificatesThatAreNeverTrusted)
{
    // A byte flipped inside the signature.
    std::string tampered = Make_Certificate({.key = Test_Key(0)});
    tampered[tampered.size() - 10] ^= 0x01;
    std::string tampered_server = Make_Certificate({.key = Test_Key(0), .key_usage = "critical,digitalSignature,keyEncipherment"});
    tampered_server[tampered_server.size() - 10] ^= 0x01;
    std::string other_issuer_chain = Make_Certificate({.key = Test_Key(0), .issuer_key = Test_Key(1), .issuer = "ca"});
    other_issuer_chain += Make_Certificate({.key = Test_Key(2), .subject = "ca"});  // named as the issuer, another key
    const struct {
        const char* name;
        std::string der;
    } cases[] = {
        {"expired", Make_Certificate({.key = Test_Key(0), .valid_from_s = -7200, .valid_to_s = -60})},
        {"not yet valid", Make_Certificate({.key = Test_Key(0), .valid_from_s = 3600, .valid_to_s = 7200})},
        {"self-signature broken", tampered},
        {"self-signature broken, no keyCertSign", tampered_server},
        {"issuer's signature broken", other_issuer_chain},
        {"not a certificate", "\x30\x03\x02\x01\x01"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        const Temp_Dir dir;
        try {
            Check_Server_Certificate(dir / "PKI", "opc.tcp://127.0.0.1:4840", c.der);
            ADD_FAILURE() << c.name;
        } catch (const TUa_Error& e) {
            EXPECT_EQ(e.Status(), status::BadCertificateInvalid) << c.name;
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "PKI/trusted")) << c.name;
    }

    // Signed by an issuer that is not sent along: taken on trust at first contact.
    const Temp_Dir dir;
    Check_Server_Certificate(dir / "PKI", "opc.tcp://127.0.0.1:4840",
                             Make_Certificate({.key = Test_Key(0), .issuer_key = Test_Key(1), .issuer = "ca"}));
}

}  // namespace
}  // namespace lantrov::opcua_search
