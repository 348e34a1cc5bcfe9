#include "testCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace trigtest::test {
namespace {

struct Made {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    ~Made() {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `name`, valid from `fromDays` to `toDays` from now, signed by the issuer's
// key (its own when there is none).
void make(Made& made, const char* name, const Made* issuer, bool authority, const char* altNames, long fromDays,
          long toDays) {
    made.key = EVP_EC_gen("P-256");
    check(made.key != nullptr, "key");
    made.certificate = X509_new();
    X509* x = made.certificate;
    X509_set_version(x, 2);
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    X509_gmtime_adj(X509_getm_notBefore(x), fromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(x), toDays * 86400);
    X509_NAME* subject = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(name), -1, -1,
                               0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer->certificate) : subject);
    X509_set_pubkey(x, made.key);
    X509* signer = issuer ? issuer->certificate : x;
    if (authority) {
        addExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(x, signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(x, signer, NID_basic_constraints, "CA:FALSE");
        addExtension(x, signer, NID_ext_key_usage, "serverAuth");
        if (altNames) addExtension(x, signer, NID_subject_alt_name, altNames);
    }
    check(X509_sign(x, issuer ? issuer->key : made.key, EVP_sha256()) > 0, "sign");
}

CertificateFiles write(const Made& made, const std::filesystem::path& folder, const std::string& name) {
    CertificateFiles files{folder / (name + ".crt"), folder / (name + ".key")};
    BIO* out = BIO_new_file(files.certificate.string().c_str(), "w");
    check(out && PEM_write_bio_X509(out, made.certificate), "write certificate");
    BIO_free(out);
    out = BIO_new_file(files.key.string().c_str(), "w");
    check(out && PEM_write_bio_PrivateKey(out, made.key, nullptr, nullptr, 0, nullptr, nullptr), "write key");
    BIO_free(out);
    return files;
}

}  // namespace

TestCertificates::TestCertificates(const std::filesystem::path& folder) {
    Made root, otherRoot, service, otherName, expired, selfSigned;
    const char* here = "DNS:localhost,IP:127.0.0.1";
    make(root, "school test root", nullptr, true, nullptr, -1, 30);
    make(otherRoot, "another root", nullptr, true, nullptr, -1, 30);
    make(service, "localhost", &root, false, here, -1, 30);
    make(otherName, "elsewhere.example", &root, false, "DNS:elsewhere.example", -1, 30);
    make(expired, "localhost", &root, false, here, -30, -1);
    make(selfSigned, "localhost", nullptr, false, here, -1, 30);
    m_root = write(root, folder, "root");
    m_otherRoot = write(otherRoot, folder, "other-root");
    m_service = write(service, folder, "service");
    m_otherName = write(otherName, folder, "other-name");
    m_expired = write(expired, folder, "expired");
    m_selfSigned = write(selfSigned, folder, "self-signed");
}

}  // namespace trigtest::test
