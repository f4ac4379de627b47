#include "libs/http/detail/HttpSavedCredentials.h"

#include "platform/network/URLCredentialStorage.h"

using namespace Foundation;

namespace {

URLProtectionSpace serverSpace(const std::string& host, int port, const std::string& protocol,
                               const std::optional<std::string>& realm)
{
    return URLProtectionSpace::server(host, port, protocol, realm);
}

URLProtectionSpace proxySpace(const std::string& host, int port, const std::optional<std::string>& realm)
{
    return URLProtectionSpace::proxy(host, port, URLProtectionSpaceHTTPProxy, realm);
}

void removeDefault(const URLProtectionSpace& space)
{
    auto& storage = URLCredentialStorage::sharedCredentialStorage();
    if (auto credential = storage.defaultCredentialForProtectionSpace(space))
        storage.removeCredential(*credential, space);
}

} // namespace

void HttpSavedCredentials::saveForHost(const URLCredential& credential, const std::string& host, int port,
                                       const std::string& protocol, const std::optional<std::string>& realm)
{
    URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(
        credential, serverSpace(host, port, protocol, realm));
}

void HttpSavedCredentials::saveForProxy(const URLCredential& credential, const std::string& host, int port,
                                        const std::optional<std::string>& realm)
{
    URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(credential,
                                                                         proxySpace(host, port, realm));
}

std::optional<URLCredential> HttpSavedCredentials::savedForHost(const std::string& host, int port,
                                                                const std::string& protocol,
                                                                const std::optional<std::string>& realm)
{
    return URLCredentialStorage::sharedCredentialStorage().defaultCredentialForProtectionSpace(
        serverSpace(host, port, protocol, realm));
}

std::optional<URLCredential> HttpSavedCredentials::savedForProxy(const std::string& host, int port,
                                                                 const std::optional<std::string>& realm)
{
    return URLCredentialStorage::sharedCredentialStorage().defaultCredentialForProtectionSpace(
        proxySpace(host, port, realm));
}

void HttpSavedCredentials::removeForHost(const std::string& host, int port, const std::string& protocol,
                                         const std::optional<std::string>& realm)
{
    removeDefault(serverSpace(host, port, protocol, realm));
}

void HttpSavedCredentials::removeForProxy(const std::string& host, int port,
                                          const std::optional<std::string>& realm)
{
    removeDefault(proxySpace(host, port, realm));
}
