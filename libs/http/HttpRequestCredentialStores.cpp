// The credentials a run keeps: the class operations on the session stores of server and proxy
// credentials and on the platform's credential storage hand over to their stores; clearing
// the session; saving what the login sheet was given.
#include "libs/http/HttpRequest.h"

#include "libs/http/HttpCacheDelegate.h"
#include "libs/http/detail/HttpSavedCredentials.h"
#include "libs/http/detail/HttpSessionCredentialStore.h"
#include "platform/network/HTTPAuthentication.h"

using namespace Foundation;

// ---------------------------------------------------------------------------------------
// The session stores

std::vector<HttpSessionCredentials> HttpRequest::sessionCredentialsStore()
{
    return HttpSessionCredentialStore::servers().entries();
}

std::vector<HttpSessionCredentials> HttpRequest::sessionProxyCredentialsStore()
{
    return HttpSessionCredentialStore::proxies().entries();
}

void HttpRequest::storeAuthenticationCredentialsInSessionStore(HttpSessionCredentials entry)
{
    HttpSessionCredentialStore::servers().store(std::move(entry));
}

void HttpRequest::storeProxyAuthenticationCredentialsInSessionStore(HttpSessionCredentials entry)
{
    HttpSessionCredentialStore::proxies().store(std::move(entry));
}

void HttpRequest::removeAuthenticationCredentialsFromSessionStore(const HttpCredentials& credentials)
{
    HttpSessionCredentialStore::servers().remove(credentials);
}

void HttpRequest::removeProxyAuthenticationCredentialsFromSessionStore(const HttpCredentials& credentials)
{
    HttpSessionCredentialStore::proxies().remove(credentials);
}

void HttpRequest::clearSession()
{
    HttpSessionCredentialStore::servers().clear();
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

void HttpRequest::saveCredentialsForHost(const URLCredential& credential, const std::string& host, int port,
                                         const std::string& protocol, const std::optional<std::string>& realm)
{
    HttpSavedCredentials::saveForHost(credential, host, port, protocol, realm);
}

void HttpRequest::saveCredentialsForProxy(const URLCredential& credential, const std::string& host, int port,
                                          const std::optional<std::string>& realm)
{
    HttpSavedCredentials::saveForProxy(credential, host, port, realm);
}

std::optional<URLCredential> HttpRequest::savedCredentialsForHost(const std::string& host, int port,
                                                                  const std::string& protocol,
                                                                  const std::optional<std::string>& realm)
{
    return HttpSavedCredentials::savedForHost(host, port, protocol, realm);
}

std::optional<URLCredential> HttpRequest::savedCredentialsForProxy(const std::string& host, int port,
                                                                   const std::string&,
                                                                   const std::optional<std::string>& realm)
{
    return HttpSavedCredentials::savedForProxy(host, port, realm);
}

void HttpRequest::removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                           const std::optional<std::string>& realm)
{
    HttpSavedCredentials::removeForHost(host, port, protocol, realm);
}

void HttpRequest::removeCredentialsForProxy(const std::string& host, int port,
                                            const std::optional<std::string>& realm)
{
    HttpSavedCredentials::removeForProxy(host, port, realm);
}
