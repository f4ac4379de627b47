#include "ServerTrust.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLConnection.h"

#include <chrono>
#include <cstdint>
#include <utility>

namespace {

// A CA certificate is a kilobyte or two; a chain of a few is still far below this.
constexpr uint64_t MaxCABytes = 64 * 1024;
constexpr std::chrono::seconds FetchTimeLimit{10};

struct Address {
    std::string host;
    uint16_t port = 80;
    // "http://host[:port]", as the URL names it.
    std::string origin;
};

// The address of an http:// server URL with a host; nothing for any other.
std::optional<Address> httpAddress(const std::string& serverURL)
{
    std::optional<Foundation::URL> server = Foundation::URL::fromString(serverURL);
    if (!server || !server->scheme() || Foundation::asciiLowercase(*server->scheme()) != "http" ||
        !server->host() || server->host()->empty())
        return std::nullopt;
    Address address;
    address.host = *server->host();
    address.port = uint16_t(server->port().value_or(80));
    address.origin =
        "http://" + address.host + (server->port() ? std::string(":") + std::to_string(address.port) : "");
    return address;
}

} // namespace

void ServerTrust::expectOwnCA(const std::string& serverURL)
{
    if (std::optional<Address> address = httpAddress(serverURL))
        CFNetwork::TrustSettings::expectTrustForServer(address->host, address->port);
}

std::optional<std::string> ServerTrust::trustOwnCA(const std::string& serverURL)
{
    std::optional<Address> server = httpAddress(serverURL);
    if (!server)
        return std::nullopt;
    std::optional<Foundation::URL> address = Foundation::URL::fromString(server->origin + CAPath);
    std::optional<Foundation::Data> answer =
        address ? Foundation::URLConnection::contentsOfURL(*address, MaxCABytes, FetchTimeLimit)
                : std::nullopt;
    std::string pem = answer ? answer->toString() : std::string();
    if (!pem.starts_with("-----BEGIN CERTIFICATE-----")) {
        forgoOwnCA(serverURL);
        return std::nullopt;
    }
    CFNetwork::TrustSettings::trustForServer(server->host, server->port, std::move(pem));
    return server->host + ":" + std::to_string(server->port);
}

void ServerTrust::forgoOwnCA(const std::string& serverURL)
{
    if (std::optional<Address> address = httpAddress(serverURL))
        CFNetwork::TrustSettings::trustForServer(address->host, address->port, "");
}
