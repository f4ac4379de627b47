// Which certificate authorities the network layer trusts: the system's, plus extra CA files
// from a setting (the demo server and the tests use CAs of their own). The setting is the
// environment variable KELMORA_EXTRA_CA_FILES (paths separated by ':'), read at first use,
// or what the shell sets here. A server may also be trusted with a CA of its own for its one
// address (trustForServer): the shell does so with the CA the server it was pointed at hands
// out, which then vouches for no other host or port. Also the client identities a request can
// present.
//
// The shell asks that server for its CA beside the launch, so TLS connections to its address
// may be made before the answer is in: while the address is expected (expectTrustForServer),
// such a connection waits for it until trustForServer settles it (with the CA, or with none),
// on every thread but the main one, which never blocks on the network.
#pragma once

#include "platform/foundation/Object.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CFNetwork {

class TrustSettings {
public:
    static std::vector<std::string> extraTrustedCAFiles();
    static void setExtraTrustedCAFiles(std::vector<std::string> paths);
    // The PEM bundle to verify against: the system's and the extra files, or nothing when
    // no extra file is set (the system's own store is then used as it is).
    static std::shared_ptr<const std::string> caBundle();

    // Trusts the certificates of `pem` for TLS connections to host:port alone (the host as a
    // URL names it, compared without regard to ASCII case), besides the system's and the extra
    // files; replaces what that address was given before. An empty `pem` takes it back.
    static void trustForServer(const std::string& host, uint16_t port, std::string pem);
    // The longest a connection waits for an expected address's trust; past it, it goes on with
    // what is trusted then.
    static constexpr std::chrono::seconds ExpectedTrustLimit{20};
    // Marks host:port as about to be given a trust of its own: until trustForServer settles it,
    // awaitTrustForServer waits.
    static void expectTrustForServer(const std::string& host, uint16_t port);
    // Returns once the trust of host:port is settled (at once when it is not expected, or on the
    // main thread). A TLS connection calls it before it reads caBundle(host, port).
    static void awaitTrustForServer(std::string_view host, uint16_t port);
    // The bundle for a TLS connection to host:port: caBundle()'s, plus the certificates that
    // trustForServer gave that address; nothing when neither adds to the system's store.
    static std::shared_ptr<const std::string> caBundle(std::string_view host, uint16_t port);
};

// A certificate in PEM form (an extra certificate sent after a client identity).
class Certificate : public Foundation::Named<Certificate, "SecCertificate"> {
public:
    explicit Certificate(std::string pem) : m_pem(std::move(pem)) {}
    static std::shared_ptr<Certificate> fromPEMFile(const std::string& path);
    const std::string& pem() const { return m_pem; }

private:
    std::string m_pem;
};

// A client certificate with its private key, presented when a server asks for one.
class ClientIdentity : public Foundation::Named<ClientIdentity, "SecIdentity"> {
public:
    ClientIdentity(std::string certificatePEM, std::string privateKeyPEM)
        : m_certificate(std::move(certificatePEM)), m_key(std::move(privateKeyPEM))
    {
    }
    static std::shared_ptr<ClientIdentity> fromPEMFiles(const std::string& certificatePath,
                                                        const std::string& keyPath);
    const std::string& certificatePEM() const { return m_certificate; }
    const std::string& privateKeyPEM() const { return m_key; }

private:
    std::string m_certificate;
    std::string m_key;
};

} // namespace CFNetwork
