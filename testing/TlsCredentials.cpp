#include "testing/TlsCredentials.h"

#include "platform/foundation/Exception.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace Testing {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

constexpr long s_day = 24 * 60 * 60;

[[noreturn]] void fail(const std::string& what)
{
    throw Foundation::Exception("TlsCredentialsFailure", "could not " + what);
}

KeyPtr newKey()
{
    KeyPtr key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key)
        fail("generate an EC key");
    return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension || X509_add_ext(cert, extension, -1) != 1)
        fail("add a certificate extension");
    X509_EXTENSION_free(extension);
}

struct CertificateSpec {
    std::string commonName;
    bool authority = false;
    bool server = false;
    long notBefore = -3600; // seconds from now
    long notAfter = 2 * s_day;
};

// Issues a certificate for key; without an issuer it signs itself.
CertPtr issue(const CertificateSpec& spec, EVP_PKEY* key, X509* issuerCert, EVP_PKEY* issuerKey)
{
    CertPtr cert(X509_new(), X509_free);
    if (!cert)
        fail("create a certificate");
    uint64_t serial = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial);
    serial >>= 1; // a positive serial
    X509_NAME* name = X509_get_subject_name(cert.get());
    bool ok =
        X509_set_version(cert.get(), 2) == 1 &&
        ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()), serial) == 1 &&
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), spec.notBefore) &&
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), spec.notAfter) &&
        X509_set_pubkey(cert.get(), key) == 1 &&
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Kelmora Tests"), -1, -1, 0) == 1 &&
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(spec.commonName.c_str()), -1, -1,
                                   0) == 1;
    if (!ok)
        fail("fill in a certificate");
    X509* issuer = issuerCert ? issuerCert : cert.get();
    if (X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer)) != 1)
        fail("set a certificate issuer");
    addExtension(cert.get(), issuer, NID_subject_key_identifier, "hash");
    if (issuerCert)
        addExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
    if (spec.authority) {
        addExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), issuer, NID_key_usage, "critical,digitalSignature");
        addExtension(cert.get(), issuer, NID_ext_key_usage, spec.server ? "serverAuth" : "clientAuth");
        if (spec.server)
            addExtension(cert.get(), issuer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    }
    if (X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0)
        fail("sign a certificate");
    return cert;
}

void writeCertificate(const std::string& path, X509* cert)
{
    FILE* file = std::fopen(path.c_str(), "w");
    bool ok = file && PEM_write_X509(file, cert) == 1;
    if (file)
        std::fclose(file);
    if (!ok)
        fail("write " + path);
}

void writeKey(const std::string& path, EVP_PKEY* key)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (file)
        ::fchmod(fileno(file), 0600);
    bool ok = file && PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (file)
        std::fclose(file);
    if (!ok)
        fail("write " + path);
}

} // namespace

TlsCredentials TlsCredentials::generate(const std::string& directory)
{
    TlsCredentials c;
    c.directory = directory;
    c.caFile = directory + "/ca.pem";
    c.certFile = directory + "/server.pem";
    c.keyFile = directory + "/server-key.pem";
    c.untrustedCertFile = directory + "/untrusted.pem";
    c.untrustedKeyFile = directory + "/untrusted-key.pem";
    c.expiredCertFile = directory + "/expired.pem";
    c.expiredKeyFile = directory + "/server-key.pem";
    c.clientCertFile = directory + "/client.pem";
    c.clientKeyFile = directory + "/client-key.pem";

    KeyPtr caKey = newKey();
    CertPtr ca = issue({"Kelmora Test CA", true}, caKey.get(), nullptr, nullptr);
    writeCertificate(c.caFile, ca.get());

    KeyPtr serverKey = newKey();
    writeKey(c.keyFile, serverKey.get());
    writeCertificate(c.certFile,
                     issue({"localhost", false, true}, serverKey.get(), ca.get(), caKey.get()).get());
    writeCertificate(
        c.expiredCertFile,
        issue({"localhost", false, true, -10 * s_day, -s_day}, serverKey.get(), ca.get(), caKey.get()).get());

    KeyPtr untrustedKey = newKey();
    writeKey(c.untrustedKeyFile, untrustedKey.get());
    writeCertificate(c.untrustedCertFile,
                     issue({"localhost", false, true}, untrustedKey.get(), nullptr, nullptr).get());

    KeyPtr clientKey = newKey();
    writeKey(c.clientKeyFile, clientKey.get());
    writeCertificate(c.clientCertFile,
                     issue({clientCommonName, false, false}, clientKey.get(), ca.get(), caKey.get()).get());
    return c;
}

} // namespace Testing
