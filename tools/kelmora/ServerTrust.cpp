#include "ServerTrust.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLConnection.h"

#include <chrono>

namespace {

// A CA certificate is a kilobyte or two; a chain of a few is still far below this.
constexpr uint64_t MaxCABytes = 64 * 1024;
constexpr std::chrono::seconds FetchTimeLimit{10};

} // namespace

std::optional<std::string> ServerTrust::trustOwnCA(const std::string& serverURL)
{
    std::optional<Foundation::URL> server = Foundation::URL::fromString(serverURL);
    if (!server || server->scheme() != "http" || !server->host() || server->host()->empty())
        return std::nullopt;
    const std::string host = *server->host();
    const int port = server->port().value_or(80);
    std::string origin = "http://" + host + (server->port() ? ":" + std::to_string(port) : "");
    std::optional<Foundation::URL> address = Foundation::URL::fromString(origin + CAPath);
    std::optional<Foundation::Data> answer =
        address ? Foundation::URLConnection::contentsOfURL(*address, MaxCABytes, FetchTimeLimit)
                : std::nullopt;
    std::string pem = answer ? answer->toString() : std::string();
    if (!pem.starts_with("-----BEGIN CERTIFICATE-----"))
        return std::nullopt;
    CFNetwork::TrustSettings::trustForServer(host, uint16_t(port), std::move(pem));
    return host + ":" + std::to_string(port);
}
