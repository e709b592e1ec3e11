/*
 * Keeps the client's PKI under a root folder. own/certs and own/private hold the application
 * instance certificate, as DER and PEM, and its key; these are made once and reused while the key
 * matches, the application URI is named and the dates hold. trusted/certs holds one DER file per
 * endpoint URL, written the first time that server is met and compared byte for byte afterward.
 * Files are written to a fresh temporary file and renamed into place, and making the own identity
 * runs under a file lock. Failures throw TUa_Error, mostly BadSecurityChecksFailed or
 * BadCertificateInvalid.
 */
#include "opcua_search/ua_pki.h"

#include "common/atomic_file.h"
#include "common/error.h"
#include "common/paths.h"
#include "opcua_search/ua_channel_crypto.h"
#include "opcua_search/ua_status.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lantrov::opcua_search {

namespace {

// The largest certificate or key file read; real ones are a few KiB.
constexpr std::size_t Pki_File_Limit = 64 * 1024;
// 2048-bit RSA and 5*365 days of validity, leap days not counted.
constexpr int Own_Key_Bits = 2048;
constexpr long Own_Validity_Days = 5 * 365;
// Base name of the certificate files, the key file and the lock file.
constexpr std::string_view Own_Name = "lantrov";

struct TOwn_Paths {
    std::string certs;
    std::string private_folder;
    std::string der;
    std::string pem;
    std::string key;
};

// Gives <root>/own/certs/<name>.der and .pem, and <root>/own/private/<name>.pem for the key.
TOwn_Paths Own_Paths(const std::string& pki_root)
{
    const std::string own = Join_Path(pki_root, "own");
    TOwn_Paths paths{Join_Path(own, "certs"), Join_Path(own, "private"), {}, {}, {}};
    paths.der = Join_Path(paths.certs, std::string(Own_Name) + ".der");
    paths.pem = Join_Path(paths.certs, std::string(Own_Name) + ".pem");
    paths.key = Join_Path(paths.private_folder, std::string(Own_Name) + ".pem");
    return paths;
}

// Message form: what "path": system error text.
[[noreturn]] void Fail_Path(const std::string& what, const std::string& path, int error_number)
{
    throw TUa_Error(status::BadSecurityChecksFailed, what + " \"" + path + "\": " + std::strerror(error_number));
}

// Makes `path` a folder if nothing is there yet. A private folder is made
// 0700 and an existing one narrowed to that; one that cannot be narrowed
// (another owner's) is refused.
void Ensure_Folder(const std::string& path, bool private_folder)
{
    // EEXIST is tolerated here, so the stat below confirms that what exists is a directory and not
    // a file.
    if (::mkdir(path.c_str(), private_folder ? 0700 : 0755) != 0 && errno != EEXIST) {
        Fail_Path("Cannot make the certificate folder", path, errno);
    }
    struct stat folder {};
    if (::stat(path.c_str(), &folder) != 0) Fail_Path("Cannot use the certificate folder", path, errno);
    if (!S_ISDIR(folder.st_mode)) Fail_Path("Cannot use the certificate folder", path, ENOTDIR);
    // The chmod is tried only when group or other bits are set. It fails for another owner's
    // folder, and that throws. Non-private folders are not checked.
    if (private_folder && (folder.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        Fail_Path("Cannot make the private key folder readable by its owner only", path, errno);
    }
}

// Writes `content` to a new temporary file of exactly `mode` beside `path`
// (never a file that was there before, never more open than `mode` even for
// a moment) and renames it over `path`.
void Write_Pki_File(const std::string& path, std::string_view content, mode_t mode)
{
    // The temporary name is path.tmp- followed by 12 hex digits from 6 random bytes, so stale or
    // concurrent temporaries do not collide.
    std::string temp = path + ".tmp-";
    for (const unsigned char byte : Random_Bytes(6)) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        temp += hex;
    }
    // O_EXCL never opens an existing file, and O_NOFOLLOW refuses a symbolic link at that name.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) Fail_Path("Cannot write", path, errno);
    // Closes and removes the temporary file before throwing, leaving the file at path untouched.
    const auto abandon = [&](int error_number) {
        ::close(fd);
        ::unlink(temp.c_str());
        Fail_Path("Cannot write", path, error_number);
    };
    if (::fchmod(fd, mode) != 0) abandon(errno);  // the umask may have narrowed it further
    // Loops over partial writes and retries writes interrupted by a signal.
    for (std::size_t at = 0; at < content.size();) {
        const ssize_t written = ::write(fd, content.data() + at, content.size() - at);
        if (written < 0) {
            if (errno == EINTR) continue;
            abandon(errno);
        }
        at += static_cast<std::size_t>(written);
    }
    // fsync before the rename, so the name never points at a file whose content is not on disk.
    if (::fsync(fd) != 0) abandon(errno);
    if (::close(fd) != 0) {
        const int error_number = errno;
        ::unlink(temp.c_str());
        Fail_Path("Cannot write", path, error_number);
    }
    // The rename replaces path in one step; if it fails, the previous file stays and the temporary
    // file is removed.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error_number = errno;
        ::unlink(temp.c_str());
        Fail_Path("Cannot write", path, error_number);
    }
}

// Files over 64 KiB or unreadable become BadSecurityChecksFailed.
std::string Read_Pki_File(const std::string& path)
{
    try {
        return Read_File(path, Pki_File_Limit);
    } catch (const Error& e) {
        throw TUa_Error(status::BadSecurityChecksFailed, e.what());
    }
}

// The memory BIO's data is not NUL-terminated, so its length is taken explicitly; a non-positive
// length gives an empty text.
std::string Time_Text(const ASN1_TIME* time)
{
    const std::unique_ptr<BIO, TOpenssl_Free> bio(BIO_new(BIO_s_mem()));
    if (!bio || ASN1_TIME_print(bio.get(), time) != 1) return "an unreadable date";
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length > 0 ? length : 0));
}

// Refuses a certificate outside its validity dates.
void Check_Dates(X509* certificate, const std::string& whose)
{
    // X509_cmp_current_time gives 0 on an unparsable time, so a bad notBefore or notAfter is
    // refused as well.
    if (X509_cmp_current_time(X509_get0_notBefore(certificate)) >= 0) {
        throw TUa_Error(status::BadCertificateInvalid,
                        whose + " is not valid before " + Time_Text(X509_get0_notBefore(certificate)));
    }
    if (X509_cmp_current_time(X509_get0_notAfter(certificate)) <= 0) {
        throw TUa_Error(status::BadCertificateInvalid,
                        whose + " expired on " + Time_Text(X509_get0_notAfter(certificate)));
    }
}

// Compares each URI alternative name byte for byte with uri; DNS names are skipped. The error
// queue is cleared because a missing extension can leave an entry there.
bool Has_Uri(X509* certificate, std::string_view uri)
{
    auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    bool found = false;
    for (int i = 0; names != nullptr && i < sk_GENERAL_NAME_num(names) && !found; ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        if (name->type != GEN_URI) continue;
        const ASN1_IA5STRING* text = name->d.uniformResourceIdentifier;
        found = std::string_view(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                                 static_cast<std::size_t>(ASN1_STRING_length(text))) == uri;
    }
    GENERAL_NAMES_free(names);
    ERR_clear_error();
    return found;
}

std::string Host_Name()
{
    char name[256] = {};
    // The buffer is zeroed and one byte shorter is passed, so the name is always terminated. A
    // failure or an empty name gives localhost.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

void Add_Extension(X509* certificate, X509V3_CTX* ctx, int nid, const char* value)
{
    // X509_add_ext stores a copy, so the extension is freed here either way.
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
    const bool added = extension != nullptr && X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    if (!added) Fail_Crypto(status::BadInternalError, "Cannot build the client certificate");
}

// The subject alternative names: the application URI and the host name.
void Add_Alternative_Names(X509* certificate, std::string_view application_uri, const std::string& host)
{
    // Once pushed, a name belongs to the stack and is freed with it. X509_add1_ext_i2d encodes the
    // stack into the certificate, so the stack is freed afterward.
    GENERAL_NAMES* names = sk_GENERAL_NAME_new_null();
    const auto add = [&](int type, std::string_view text) {
        GENERAL_NAME* name = GENERAL_NAME_new();
        ASN1_IA5STRING* value = ASN1_IA5STRING_new();
        if (name == nullptr || value == nullptr || ASN1_STRING_set(value, text.data(), static_cast<int>(text.size())) != 1) {
            ASN1_IA5STRING_free(value);
            GENERAL_NAME_free(name);
            return false;
        }
        // set0 hands value to name, so from here only name needs freeing.
        GENERAL_NAME_set0_value(name, type, value);
        if (sk_GENERAL_NAME_push(names, name) <= 0) {
            GENERAL_NAME_free(name);
            return false;
        }
        return true;
    };
    const bool built = names != nullptr && add(GEN_URI, application_uri) && add(GEN_DNS, host)
                       && X509_add1_ext_i2d(certificate, NID_subject_alt_name, names, 0, X509V3_ADD_DEFAULT) == 1;
    GENERAL_NAMES_free(names);
    if (!built) Fail_Crypto(status::BadInternalError, "Cannot build the client certificate");
}

// A new RSA key and a self-signed application instance certificate for it.
TOwn_Identity Create_Own_Identity(std::string_view application_uri)
{
    // The URI must be 1 to 1024 bytes long.
    if (application_uri.empty() || application_uri.size() > 1024) {
        throw TUa_Error(status::BadInternalError, "The client has no usable application URI for its certificate");
    }
    TPrivate_Key key(EVP_RSA_gen(Own_Key_Bits));
    if (!key) Fail_Crypto(status::BadInternalError, "Cannot make an RSA key for the client certificate");
    TX509_Ptr certificate(X509_new());
    if (!certificate) Fail_Crypto(status::BadInternalError, "Cannot build the client certificate");
    X509* x = certificate.get();

    // A random positive serial number of 127 bits.
    std::string serial = Random_Bytes(16);
    // Clearing the top bit of the big-endian bytes keeps the number positive and below 2^127.
    serial[0] = static_cast<char>(serial[0] & 0x7F);
    BIGNUM* number = BN_bin2bn(reinterpret_cast<const unsigned char*>(serial.data()), static_cast<int>(serial.size()), nullptr);
    const bool serial_set = number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(x)) != nullptr;
    BN_free(number);

    const std::string host = Host_Name();
    X509_NAME* subject = X509_get_subject_name(x);
    const auto add_name = [&](const char* field, const std::string& text) {
        return X509_NAME_add_entry_by_txt(subject, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(text.c_str()), -1, -1, 0) == 1;
    };
    // Valid from a day back, so a server whose clock runs a little behind accepts it at once.
    if (!serial_set || X509_set_version(x, X509_VERSION_3) != 1 || X509_gmtime_adj(X509_getm_notBefore(x), -24L * 60 * 60) == nullptr
        || X509_time_adj_ex(X509_getm_notAfter(x), static_cast<int>(Own_Validity_Days), 0, nullptr) == nullptr
        || X509_set_pubkey(x, key.Get()) != 1 || !add_name("CN", "Lantrov OPC UA browser") || !add_name("O", "Lantrov")
        || !add_name("DC", host) || X509_set_issuer_name(x, subject) != 1) {
        Fail_Crypto(status::BadInternalError, "Cannot build the client certificate");
    }

    // Subject and issuer are both x. The subject key identifier must be added before the authority
    // key identifier, because keyid:always takes it from the issuer, which is this same
    // certificate.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    Add_Extension(x, &ctx, NID_basic_constraints, "critical,CA:FALSE");
    Add_Extension(x, &ctx, NID_key_usage,
                  "critical,digitalSignature,nonRepudiation,keyEncipherment,dataEncipherment,keyCertSign");
    Add_Extension(x, &ctx, NID_ext_key_usage, "serverAuth,clientAuth");
    Add_Extension(x, &ctx, NID_subject_key_identifier, "hash");
    Add_Extension(x, &ctx, NID_authority_key_identifier, "keyid:always");
    Add_Alternative_Names(x, application_uri, host);
    // Signed last, since any change after signing would void the signature.
    if (X509_sign(x, key.Get(), EVP_sha256()) <= 0) Fail_Crypto(status::BadInternalError, "Cannot sign the client certificate");
    // The path is left empty; Load_Or_Create_Own_Identity fills it in after the files are written.
    return {Der_Of(x), std::move(key), {}};
}

// The own identity kept under `paths`, or nothing when it cannot be used.
std::optional<TOwn_Identity> Read_Own_Identity(const TOwn_Paths& paths, std::string_view application_uri)
{
    // Any TUa_Error, including a missing file, yields nullopt, and the caller then makes a new
    // identity.
    try {
        const std::string der = Read_Pki_File(paths.der);
        const TX509_Ptr certificate = Read_Der_Certificate(der, "The client certificate");
        TPrivate_Key key = Read_Pem_Private_Key(Read_Pki_File(paths.key), status::BadSecurityChecksFailed, "The client's private key");
        // A key of another certificate, a missing application URI, or dates that do not hold
        // (Check_Dates throws, caught below) all make the kept identity unusable.
        if (!Key_Matches(certificate.get(), key) || !Has_Uri(certificate.get(), application_uri)) return std::nullopt;
        Check_Dates(certificate.get(), "The client certificate");
        // The PEM copy is remade only when it is missing; an existing one is not compared with the
        // DER.
        if (Nothing_At(paths.pem)) Write_Pki_File(paths.pem, Pem_Of(certificate.get()), 0644);
        return TOwn_Identity{der, std::move(key), paths.der};
    } catch (const TUa_Error&) {
        return std::nullopt;
    }
}

// Refuses a private key file that group or others may read or write.
void Check_Key_File_Mode(const std::string& path)
{
    struct stat key {};
    // stat follows links. On failure the read below fails too, and the file is moved aside.
    if (::stat(path.c_str(), &key) != 0) return;  // a broken link or the like: read and replaced as unusable
    // For example, mode 0644 is shown as "0644" and refused. This throws instead of replacing the
    // key, so a readable key is never silently moved aside.
    if ((key.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(key.st_mode & 07777));
        throw TUa_Error(status::BadSecurityChecksFailed,
                        "The private key \"" + path + "\" may be read by others (mode " + mode
                            + "); make it readable by its owner only (chmod 600) or remove it to have a new one made");
    }
}

// Holds an exclusive lock on a file in the private folder, so programs
// started together make one certificate, not one each over the other's.
class TPki_Lock {
public:
    // flock waits until another holder releases the lock; an interrupted wait is retried. Closing
    // the descriptor in the destructor releases it.
    explicit TPki_Lock(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        if (fd_ < 0) Fail_Path("Cannot lock", path, errno);
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            const int error_number = errno;
            ::close(fd_);
            Fail_Path("Cannot lock", path, error_number);
        }
    }
    ~TPki_Lock() { ::close(fd_); }
    TPki_Lock(const TPki_Lock&) = delete;
    TPki_Lock& operator=(const TPki_Lock&) = delete;

private:
    int fd_;
};

// Keeps an unusable file as <path>.old instead of overwriting it.
void Move_Aside(const std::string& path)
{
    // An existing .old is replaced by the rename.
    if (Nothing_At(path)) return;
    const std::string old = path + ".old";
    if (::rename(path.c_str(), old.c_str()) != 0) Fail_Path("Cannot move aside the unusable file", path, errno);
}

// Every byte but letters, digits, '.' and '-' as %XX; a name too long for
// the file system is cut and ends in a hash of the whole URL.
std::string File_Name_Of(std::string_view endpoint_url)
{
    std::string name;
    for (const unsigned char c : endpoint_url) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') {
            name += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            name += hex;
        }
    }
    constexpr std::size_t longest = 160;
    // A name over 160 characters is cut to 160, followed by '~' and 16 hex digits from the URL's
    // SHA-256, giving at most 181 characters with .der.
    if (name.size() > longest) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_Digest(endpoint_url.data(), endpoint_url.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
            Fail_Crypto(status::BadInternalError, "Cannot name the trusted certificate file");
        }
        name.resize(longest);
        name += '~';
        for (unsigned int i = 0; i < 8; ++i) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", digest[i]);
            name += hex;
        }
    }
    return name + ".der";
}

// Checks the signature of a certificate that signed itself, or of one whose
// issuer follows it in `chain`; one from an issuer not given is taken on
// trust at first contact. Issuers are found by name alone: a key usage
// without keyCertSign, common in server certificates, must not let a broken
// signature pass unchecked.
void Check_Signature(X509* certificate, std::string_view chain, const std::string& whose)
{
    const X509_NAME* issuer_name = X509_get_issuer_name(certificate);
    X509* issuer = nullptr;
    std::vector<TX509_Ptr> issuers;
    // A certificate whose subject equals its issuer is checked with its own key. Otherwise chain
    // is parsed, skipping the first certificate, which is this one, until a later one's subject
    // matches the issuer name.
    if (X509_NAME_cmp(X509_get_subject_name(certificate), issuer_name) == 0) {
        issuer = certificate;
    } else {
        const auto* cursor = reinterpret_cast<const unsigned char*>(chain.data());
        const auto* end = cursor + chain.size();
        const TX509_Ptr first(d2i_X509(nullptr, &cursor, static_cast<long>(end - cursor)));
        while (first && cursor < end && issuer == nullptr) {
            TX509_Ptr next(d2i_X509(nullptr, &cursor, static_cast<long>(end - cursor)));
            if (!next) break;
            if (X509_NAME_cmp(X509_get_subject_name(next.get()), issuer_name) == 0) issuer = next.get();
            issuers.push_back(std::move(next));
        }
    }
    // Parse failures at the end of the chain leave errors in the queue that would taint later
    // OpenSSL reports.
    ERR_clear_error();
    // No issuer among those given: accepted unchecked, and trust rests on the first-contact
    // comparison.
    if (issuer == nullptr) return;
    EVP_PKEY* key = X509_get0_pubkey(issuer);
    const bool good = key != nullptr && X509_verify(certificate, key) == 1;
    ERR_clear_error();
    if (!good) throw TUa_Error(status::BadCertificateInvalid, whose + " carries a signature that does not match its issuer");
}

}  // namespace

// A PKI folder beside the executable.
std::string Default_Pki_Root() { return Join_Path(Executable_Dir(), "PKI"); }

// Folders are made first, then the lock is taken. The key mode is checked under the lock, then the
// kept identity is reused or a new one made.
TOwn_Identity Load_Or_Create_Own_Identity(const std::string& pki_root, std::string_view application_uri)
{
    const TOwn_Paths paths = Own_Paths(pki_root);
    Ensure_Folder(pki_root, false);
    Ensure_Folder(Join_Path(pki_root, "own"), false);
    Ensure_Folder(paths.certs, false);
    Ensure_Folder(paths.private_folder, true);
    const TPki_Lock lock(Join_Path(paths.private_folder, std::string(Own_Name) + ".lock"));
    Check_Key_File_Mode(paths.key);
    if (auto kept = Read_Own_Identity(paths, application_uri)) return std::move(*kept);

    // All three files are moved aside even when only one was unusable, so old and new parts never
    // mix.
    for (const std::string* path : {&paths.key, &paths.der, &paths.pem}) Move_Aside(*path);
    TOwn_Identity identity = Create_Own_Identity(application_uri);
    // Parsed back only to produce the PEM copy.
    const TX509_Ptr certificate = Read_Der_Certificate(identity.certificate_der, "The client certificate");
    // The key first: a certificate never lies there without its key, and a
    // key without its certificate is made anew on the next run.
    Write_Pki_File(paths.key, Pem_Of(identity.private_key), 0600);
    Write_Pki_File(paths.der, identity.certificate_der, 0644);
    Write_Pki_File(paths.pem, Pem_Of(certificate.get()), 0644);
    identity.certificate_path = paths.der;
    return identity;
}

// Gives <root>/trusted/certs/<escaped URL>.der.
std::string Trusted_Certificate_Path(const std::string& pki_root, std::string_view endpoint_url)
{
    return Join_Path(Join_Path(Join_Path(pki_root, "trusted"), "certs"), File_Name_Of(endpoint_url));
}

std::string Certificate_Thumbprint(std::string_view certificate_der)
{
    // The parse only refuses bytes that are no certificate; its result is discarded.
    Read_Der_Certificate(certificate_der, "The certificate");  // bytes that are no certificate have none
    std::string text;
    // Uppercase hex, two digits per byte of Leaf_Thumbprint.
    for (const unsigned char byte : Leaf_Thumbprint(certificate_der)) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        text += hex;
    }
    return text;
}

void Check_Server_Certificate(const std::string& pki_root, std::string_view endpoint_url,
                              std::string_view certificate_der)
{
    // Dates and signature are checked before any trust decision, so a certificate that fails them
    // is never stored.
    const std::string whose = "The certificate of the server at " + std::string(endpoint_url);
    const TX509_Ptr certificate = Read_Der_Certificate(certificate_der, whose);
    Check_Dates(certificate.get(), whose);
    Check_Signature(certificate.get(), certificate_der, whose);
    // The re-encoding covers the first certificate only, so issuers sent after it do not affect
    // the comparison.
    const std::string der = Der_Of(certificate.get());

    const std::string path = Trusted_Certificate_Path(pki_root, endpoint_url);
    // First contact: the folders are made only now, the certificate is stored, and it is accepted.
    if (Nothing_At(path)) {
        Ensure_Folder(pki_root, false);
        Ensure_Folder(Join_Path(pki_root, "trusted"), false);
        Ensure_Folder(Join_Path(Join_Path(pki_root, "trusted"), "certs"), false);
        Write_Pki_File(path, der, 0644);
        return;
    }
    const std::string trusted = Read_Pki_File(path);
    // Byte-for-byte equality with the stored certificate.
    if (trusted == der) return;
    std::string trusted_thumbprint;
    try {
        // A stored file that no longer parses is reported as unreadable instead of hiding the
        // mismatch.
        trusted_thumbprint = Certificate_Thumbprint(trusted);
    } catch (const TUa_Error&) {
        trusted_thumbprint = "unreadable";
    }
    throw TUa_Error(status::BadCertificateInvalid,
                    "The server at " + std::string(endpoint_url) + " presents a certificate (thumbprint "
                        + Certificate_Thumbprint(der) + ") other than the one trusted at first contact (thumbprint "
                        + trusted_thumbprint + "). If the server's certificate was replaced on purpose, remove \"" + path
                        + "\" and connect again.");
}

}  // namespace lantrov::opcua_search
