#pragma once

// A client application instance certificate made by a test: an RSA key and
// a self-signed certificate carrying the application URI, with the key
// usages servers ask for.

#include "opcua_search/ua_pki.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>
#include <utility>

namespace lantrov::test {

inline opcua_search::TOwn_Identity Make_Application_Certificate(int bits = 2048)
{
    const opcua_search::TPrivate_Key key(EVP_RSA_gen(static_cast<unsigned>(bits)));
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 7);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key.Get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Lantrov test client"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    const std::string alt_name = "URI:" + std::string(opcua_search::Lantrov_Application_Uri) + ",DNS:localhost";
    const std::pair<int, std::string> extensions[] = {
        {NID_subject_alt_name, alt_name},
        {NID_basic_constraints, "critical,CA:FALSE"},
        {NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment,dataEncipherment"},
        {NID_ext_key_usage, "clientAuth,serverAuth"},
        {NID_subject_key_identifier, "hash"},
    };
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
        X509_add_ext(certificate.get(), extension, -1);
        X509_EXTENSION_free(extension);
    }
    X509_sign(certificate.get(), key.Get(), EVP_sha256());
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate.get(), &der);
    opcua_search::TOwn_Identity made{std::string(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length)), key, {}};
    OPENSSL_free(der);
    return made;
}

}  // namespace lantrov::test
