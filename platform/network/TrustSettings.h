// Which certificate authorities the network layer trusts: the system's, plus extra CA files
// from a setting (the demo server and the tests use CAs of their own). The setting is the
// environment variable KELMORA_EXTRA_CA_FILES (paths separated by ':'), read at first use,
// or what the shell sets here. Also the client identities a request can present.
#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CFNetwork {

class TrustSettings {
public:
    static std::vector<std::string> extraTrustedCAFiles();
    static void setExtraTrustedCAFiles(std::vector<std::string> paths);
    // The PEM bundle to verify against: the system's and the extra files, or nothing when
    // no extra file is set (the system's own store is then used as it is).
    static std::shared_ptr<const std::string> caBundle();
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
