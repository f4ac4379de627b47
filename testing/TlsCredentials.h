// Certificates for TLS tests, made fresh with OpenSSL when a test asks (EC P-256 keys, valid
// for two days): a test CA, a server certificate from it for "localhost" and 127.0.0.1
// (subjectAltName DNS and IP), a self-signed one with the same names that nobody trusts, an
// expired one from the CA, and a client certificate from the CA. All are PEM files in the
// given folder, so a client can be given caFile to trust.
//
//     auto credentials = Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("tls"));
//     Testing::HttpServer server(credentials.serverTls());
#pragma once

#include "testing/HttpServer.h"

#include <string>

namespace Testing {

class TlsCredentials {
public:
    std::string directory;
    std::string caFile;
    std::string certFile;
    std::string keyFile;
    std::string untrustedCertFile;
    std::string untrustedKeyFile;
    std::string expiredCertFile;
    std::string expiredKeyFile;
    std::string clientCertFile;
    std::string clientKeyFile;

    static constexpr const char* clientCommonName = "Kelmora Test Client";

    // Writes every file into directory. Throws Foundation::Exception when OpenSSL fails, which
    // only a broken test environment does.
    static TlsCredentials generate(const std::string& directory);

    HttpServer::Tls serverTls() const { return {certFile, keyFile, {}, false}; }
    HttpServer::Tls untrustedServerTls() const { return {untrustedCertFile, untrustedKeyFile, {}, false}; }
    HttpServer::Tls expiredServerTls() const { return {expiredCertFile, expiredKeyFile, {}, false}; }
    // Asks for a client certificate from the test CA (and refuses clients without one if required).
    HttpServer::Tls clientAuthServerTls(bool required) const { return {certFile, keyFile, caFile, required}; }
};

} // namespace Testing
