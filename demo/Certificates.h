// The demo's own certificate authority and the certificate of its TLS listener, made with
// OpenSSL in a folder: "ca.pem" (what a client is told to trust, for instance through
// KELMORA_EXTRA_CA_FILES), "ca-key.pem", "server.pem" and "server-key.pem" (EC P-256 keys,
// private keys readable by the owner only). A CA already in the folder is kept while it is
// valid for another month, so a client pointed at it keeps trusting later runs; the server
// certificate (for "localhost", 127.0.0.1 and the host names the server answers for) is made
// new on every start.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Demo {

class Certificates {
public:
    std::string caFile;
    std::string certFile;
    std::string keyFile;

    // Nothing when a key or certificate could not be made or written; `error` then says why.
    static std::optional<Certificates> prepare(const std::string& folder, std::string* error = nullptr,
                                               const std::vector<std::string>& hostNames = {});
};

} // namespace Demo
