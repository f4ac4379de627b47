// The credentials a run keeps: the session stores of server and proxy credentials (in
// memory), clearing the session, and the platform's credential storage.
#include "libs/http/HttpRequest.h"

#include "libs/http/HttpCacheDelegate.h"
#include "libs/http/HttpRequestClassState.h"
#include "platform/network/HTTPAuthentication.h"
#include "platform/network/URLCredentialStorage.h"

#include <algorithm>

using namespace Foundation;

// ---------------------------------------------------------------------------------------
// The session stores

std::vector<HttpSessionCredentials> HttpRequest::sessionCredentialsStore()
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.sessionCredentialsLock);
    return state.sessionCredentialsStore;
}

std::vector<HttpSessionCredentials> HttpRequest::sessionProxyCredentialsStore()
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.sessionCredentialsLock);
    return state.sessionProxyCredentialsStore;
}

namespace {

void storeEntry(std::vector<HttpSessionCredentials>& store, HttpSessionCredentials entry)
{
    auto same = std::find_if(store.begin(), store.end(), [&](const HttpSessionCredentials& e) {
        return e.credentials == entry.credentials;
    });
    if (same != store.end())
        store.erase(same);
    store.push_back(std::move(entry));
}

void removeEntry(std::vector<HttpSessionCredentials>& store, const HttpCredentials& credentials)
{
    if (!credentials)
        return;
    auto same = std::find_if(store.begin(), store.end(),
                             [&](const HttpSessionCredentials& e) { return e.credentials == credentials; });
    if (same != store.end())
        store.erase(same);
}

} // namespace

void HttpRequest::storeAuthenticationCredentialsInSessionStore(HttpSessionCredentials entry)
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.sessionCredentialsLock);
    storeEntry(state.sessionCredentialsStore, std::move(entry));
}

void HttpRequest::storeProxyAuthenticationCredentialsInSessionStore(HttpSessionCredentials entry)
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.sessionCredentialsLock);
    storeEntry(state.sessionProxyCredentialsStore, std::move(entry));
}

void HttpRequest::removeAuthenticationCredentialsFromSessionStore(const HttpCredentials& credentials)
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.sessionCredentialsLock);
    removeEntry(state.sessionCredentialsStore, credentials);
}

void HttpRequest::removeProxyAuthenticationCredentialsFromSessionStore(const HttpCredentials& credentials)
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.sessionCredentialsLock);
    removeEntry(state.sessionProxyCredentialsStore, credentials);
}

void HttpRequest::clearSession()
{
    auto& state = httpRequestClassState();
    {
        std::lock_guard lock(state.sessionCredentialsLock);
        state.sessionCredentialsStore.clear();
    }
    setSessionCookies({});
    if (auto cache = defaultCache())
        cache->clearCachedResponsesForStoragePolicy(HttpCacheStorageSession);
}

// ---------------------------------------------------------------------------------------
// The platform's credential storage

void HttpRequest::saveCredentialsToKeychain(const Dictionary& credentials)
{
    auto target = url();
    if (!target || !target->host())
        return;
    URLCredential credential(credentials[CFNetwork::HTTPAuthenticationUsername].stringValue(),
                             credentials[CFNetwork::HTTPAuthenticationPassword].stringValue(),
                             URLCredentialPersistence::Permanent);
    saveCredentialsForHost(credential, *target->host(), target->port().value_or(0),
                           target->scheme().value_or(""), authenticationRealm());
}

void HttpRequest::saveProxyCredentialsToKeychain(const Dictionary& credentials)
{
    auto host = proxyHost();
    if (!host)
        return;
    URLCredential credential(credentials[CFNetwork::HTTPAuthenticationUsername].stringValue(),
                             credentials[CFNetwork::HTTPAuthenticationPassword].stringValue(),
                             URLCredentialPersistence::Permanent);
    saveCredentialsForProxy(credential, *host, proxyPort(), proxyAuthenticationRealm());
}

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

} // namespace

void HttpRequest::saveCredentialsForHost(const URLCredential& credential, const std::string& host, int port,
                                         const std::string& protocol, const std::optional<std::string>& realm)
{
    URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(
        credential, serverSpace(host, port, protocol, realm));
}

void HttpRequest::saveCredentialsForProxy(const URLCredential& credential, const std::string& host, int port,
                                          const std::optional<std::string>& realm)
{
    URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(credential,
                                                                         proxySpace(host, port, realm));
}

std::optional<URLCredential> HttpRequest::savedCredentialsForHost(const std::string& host, int port,
                                                                  const std::string& protocol,
                                                                  const std::optional<std::string>& realm)
{
    return URLCredentialStorage::sharedCredentialStorage().defaultCredentialForProtectionSpace(
        serverSpace(host, port, protocol, realm));
}

std::optional<URLCredential> HttpRequest::savedCredentialsForProxy(const std::string& host, int port,
                                                                   const std::string&,
                                                                   const std::optional<std::string>& realm)
{
    return URLCredentialStorage::sharedCredentialStorage().defaultCredentialForProtectionSpace(
        proxySpace(host, port, realm));
}

void HttpRequest::removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                           const std::optional<std::string>& realm)
{
    auto space = serverSpace(host, port, protocol, realm);
    auto& storage = URLCredentialStorage::sharedCredentialStorage();
    if (auto credential = storage.defaultCredentialForProtectionSpace(space))
        storage.removeCredential(*credential, space);
}

void HttpRequest::removeCredentialsForProxy(const std::string& host, int port,
                                            const std::optional<std::string>& realm)
{
    auto space = proxySpace(host, port, realm);
    auto& storage = URLCredentialStorage::sharedCredentialStorage();
    if (auto credential = storage.defaultCredentialForProtectionSpace(space))
        storage.removeCredential(*credential, space);
}
