// The certificate stores of the HTTP engine: one store per CA bundle, built once and shared by
// every TLS connection (handing the bundle to each connection made OpenSSL parse all of the
// system's certificates again for every handshake). Stores are kept for the life of the process;
// the bundle changes only when the trusted CA files do.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace CFNetwork::detail {

// Makes the transfer trust exactly the certificates of `bundle` (PEM), through the shared store:
// curl loads no CA file of its own for it.
void trustOnlyBundle(CURL* easy, const std::shared_ptr<const std::string>& bundle);

} // namespace CFNetwork::detail
