#include "demo/Certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/stat.h>

namespace Demo {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

constexpr long Day = 24L * 60 * 60;
constexpr long AuthorityLifetime = 3650 * Day;
constexpr long ServerLifetime = 365 * Day;
// A CA closer than this to its end is replaced rather than reused.
constexpr long AuthorityMargin = 30 * Day;

KeyPtr newKey()
{
    return KeyPtr(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

bool addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    bool ok = extension && X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return ok;
}

// Without an issuer the certificate signs itself (the CA). Null when OpenSSL fails.
CertPtr issue(const char* commonName, EVP_PKEY* key, long lifetime, X509* issuerCert, EVP_PKEY* issuerKey,
              const std::string& altNames = {})
{
    CertPtr cert(X509_new(), X509_free);
    if (!cert || !key)
        return CertPtr(nullptr, X509_free);
    uint64_t serial = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial);
    serial >>= 1; // a positive serial
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509* issuer = issuerCert ? issuerCert : cert.get();
    bool ok =
        X509_set_version(cert.get(), 2) == 1 &&
        ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()), serial) == 1 &&
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) &&
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), lifetime) && X509_set_pubkey(cert.get(), key) == 1 &&
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Kelmora Demo"), -1, -1, 0) == 1 &&
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) == 1 &&
        X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer)) == 1 &&
        addExtension(cert.get(), issuer, NID_subject_key_identifier, "hash");
    if (issuerCert) {
        ok = ok && addExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always") &&
             addExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE") &&
             addExtension(cert.get(), issuer, NID_key_usage, "critical,digitalSignature") &&
             addExtension(cert.get(), issuer, NID_ext_key_usage, "serverAuth") &&
             addExtension(cert.get(), issuer, NID_subject_alt_name, altNames.c_str());
    } else {
        ok = ok && addExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(cert.get(), issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0)
        return CertPtr(nullptr, X509_free);
    return cert;
}

bool writeCertificate(const std::string& path, X509* cert)
{
    FILE* file = std::fopen(path.c_str(), "w");
    bool ok = file && cert && PEM_write_X509(file, cert) == 1;
    if (file && std::fclose(file) != 0)
        ok = false;
    return ok;
}

bool writeKey(const std::string& path, EVP_PKEY* key)
{
    // A fresh file, readable by the owner only before the key goes in.
    std::remove(path.c_str());
    FILE* file = std::fopen(path.c_str(), "w");
    bool ok = file && key && ::fchmod(fileno(file), 0600) == 0 &&
              PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (file && std::fclose(file) != 0)
        ok = false;
    return ok;
}

CertPtr readCertificate(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "r");
    CertPtr cert(file ? PEM_read_X509(file, nullptr, nullptr, nullptr) : nullptr, X509_free);
    if (file)
        std::fclose(file);
    return cert;
}

KeyPtr readKey(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "r");
    KeyPtr key(file ? PEM_read_PrivateKey(file, nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    if (file)
        std::fclose(file);
    return key;
}

bool usableAuthority(X509* cert, EVP_PKEY* key)
{
    if (!cert || !key || X509_check_private_key(cert, key) != 1 || X509_check_ca(cert) == 0)
        return false;
    time_t horizon = std::time(nullptr) + AuthorityMargin;
    return X509_cmp_time(X509_get0_notAfter(cert), &horizon) > 0;
}

} // namespace

std::optional<Certificates> Certificates::prepare(const std::string& folder, std::string* error,
                                                  const std::vector<std::string>& hostNames)
{
    Certificates c;
    c.caFile = folder + "/ca.pem";
    c.certFile = folder + "/server.pem";
    c.keyFile = folder + "/server-key.pem";
    const std::string caKeyFile = folder + "/ca-key.pem";
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    CertPtr ca = readCertificate(c.caFile);
    KeyPtr caKey = readKey(caKeyFile);
    if (!usableAuthority(ca.get(), caKey.get())) {
        caKey = newKey();
        ca = issue("Kelmora Demo CA", caKey.get(), AuthorityLifetime, nullptr, nullptr);
        if (!ca)
            return fail("could not make the certificate authority");
        if (!writeKey(caKeyFile, caKey.get()) || !writeCertificate(c.caFile, ca.get()))
            return fail("could not write the certificate authority into " + folder);
    }
    KeyPtr serverKey = newKey();
    std::string altNames = "DNS:localhost,IP:127.0.0.1";
    for (const std::string& name : hostNames)
        altNames += ",DNS:" + name;
    CertPtr server = issue("localhost", serverKey.get(), ServerLifetime, ca.get(), caKey.get(), altNames);
    if (!server)
        return fail("could not make the server certificate");
    if (!writeKey(c.keyFile, serverKey.get()) || !writeCertificate(c.certFile, server.get()))
        return fail("could not write the server certificate into " + folder);
    return c;
}

} // namespace Demo
