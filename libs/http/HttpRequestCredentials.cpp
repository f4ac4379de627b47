// Answering authentication challenges: the credentials sent before any challenge, where a
// request finds credentials and in which order, applying them to its message and going
// again, and asking the delegate, the block or the login sheet.
#include "libs/http/HttpRequest.h"

#include "libs/http/HttpAuthenticationDialog.h"
#include "libs/http/detail/HttpRequestClassState.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Thread.h"
#include "platform/network/HTTPAuthentication.h"
#include "platform/network/HTTPMessage.h"
#include "platform/network/HTTPReadStream.h"

using namespace Foundation;
using HttpRequestFields::readLocked;
using HttpRequestFields::writeLocked;

namespace {

constexpr const char* kFailedToApplyCredentials = "Failed to apply credentials to request";
constexpr const char* kFailedToApplyProxyCredentials = "Failed to apply proxy credentials to request";
constexpr const char* kNoAuthenticationObject = "Failed to get authentication object from response headers";

bool isNTLM(const std::optional<std::string>& scheme)
{
    return scheme == std::string(CFNetwork::HTTPAuthenticationSchemeNTLM);
}

bool isBadCredentialsError(const ErrorPtr& error)
{
    return error && error->domain() == CFNetwork::StreamErrorDomainHTTP &&
           (error->code() == CFNetwork::StreamErrorHTTPAuthenticationBadUserName ||
            error->code() == CFNetwork::StreamErrorHTTPAuthenticationBadPassword);
}

// A credential dictionary; with a domain when the scheme needs one ("DOMAIN\user" with one
// backslash is split into domain and user when no domain was given).
HttpCredentials makeCredentials(std::string user, const std::string& password, bool needsDomain,
                                std::optional<std::string> domain, const std::string& fallbackDomain)
{
    Dictionary credentials;
    if (needsDomain) {
        if (!domain || domain->empty()) {
            auto parts = componentsSeparatedByString(user, "\\");
            if (parts.size() == 2) {
                domain = parts[0];
                user = parts[1];
            } else {
                domain = fallbackDomain;
            }
        }
        credentials.set(CFNetwork::HTTPAuthenticationAccountDomain, *domain);
    }
    credentials.set(CFNetwork::HTTPAuthenticationUsername, user);
    credentials.set(CFNetwork::HTTPAuthenticationPassword, password);
    return std::make_shared<const Dictionary>(std::move(credentials));
}

std::string credentialUser(const HttpCredentials& credentials)
{
    return credentials ? (*credentials)[CFNetwork::HTTPAuthenticationUsername].stringValue() : std::string();
}

std::string credentialPassword(const HttpCredentials& credentials)
{
    return credentials ? (*credentials)[CFNetwork::HTTPAuthenticationPassword].stringValue() : std::string();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Fields

std::optional<std::string> HttpRequest::authenticationRealm() const
{
    return readLocked(m_fieldsMutex, m_authenticationRealm);
}
void HttpRequest::setAuthenticationRealm(std::optional<std::string> realm)
{
    writeLocked(m_fieldsMutex, m_authenticationRealm, std::move(realm));
}
std::optional<std::string> HttpRequest::proxyAuthenticationScheme() const
{
    return readLocked(m_fieldsMutex, m_proxyAuthenticationScheme);
}
void HttpRequest::setProxyAuthenticationScheme(std::optional<std::string> scheme)
{
    writeLocked(m_fieldsMutex, m_proxyAuthenticationScheme, std::move(scheme));
}
std::optional<std::string> HttpRequest::proxyAuthenticationRealm() const
{
    return readLocked(m_fieldsMutex, m_proxyAuthenticationRealm);
}
void HttpRequest::setProxyAuthenticationRealm(std::optional<std::string> realm)
{
    writeLocked(m_fieldsMutex, m_proxyAuthenticationRealm, std::move(realm));
}
HttpCredentials HttpRequest::requestCredentials() const
{
    return readLocked(m_fieldsMutex, m_requestCredentials);
}
HttpCredentials HttpRequest::proxyCredentials() const
{
    return readLocked(m_fieldsMutex, m_proxyCredentials);
}

void HttpRequest::releaseAuthentication()
{
    std::shared_ptr<CFNetwork::HTTPAuthentication> server, proxy;
    std::lock_guard lock(m_fieldsMutex);
    server = std::move(m_requestAuthentication);
    proxy = std::move(m_proxyAuthentication);
}

bool HttpRequest::ownCredentialsBelongToURL() const
{
    auto current = url();
    auto original = originalURL();
    return redirectCount() == 0 || !current || !original || httpRequestSameOrigin(*current, *original);
}

// ---------------------------------------------------------------------------------------
// Credentials before a challenge

void HttpRequest::applyAuthorizationHeader()
{
    if (!shouldPresentCredentialsBeforeChallenge())
        return;
    auto headers = requestHeaders();
    if (!headers || !headers->contains("Authorization")) {
        // Credentials the owner gave belong to the host the request was made for: after a
        // redirect to another origin they are not offered.
        auto user = username();
        auto pass = password();
        if (ownCredentialsBelongToURL() && user && pass &&
            authenticationScheme() == std::string(CFNetwork::HTTPAuthenticationSchemeBasic)) {
            addBasicAuthenticationHeaderWithUsername(*user, *pass);
        } else if (useSessionPersistence()) {
            if (auto entry = findSessionAuthenticationCredentials()) {
                if (entry->authentication) {
                    auto request = message();
                    if (request && entry->credentials &&
                        entry->authentication->applyCredentials(*request, *entry->credentials))
                        setAuthenticationScheme(entry->authenticationScheme);
                    else
                        removeAuthenticationCredentialsFromSessionStore(entry->credentials);
                } else if (entry->credentials) {
                    const Dictionary& kept = *entry->credentials;
                    addBasicAuthenticationHeaderWithUsername(
                        kept[CFNetwork::HTTPAuthenticationUsername].stringValue(),
                        kept[CFNetwork::HTTPAuthenticationPassword].stringValue());
                }
            }
        }
    }
    if (!useSessionPersistence())
        return;
    if (auto entry = findSessionProxyAuthenticationCredentials(); entry && entry->authentication) {
        auto request = message();
        if (!request || !entry->credentials ||
            !entry->authentication->applyCredentials(*request, *entry->credentials))
            removeProxyAuthenticationCredentialsFromSessionStore(entry->credentials);
    }
}

void HttpRequest::addBasicAuthenticationHeaderWithUsername(const std::string& user, const std::string& pass)
{
    addRequestHeader("Authorization", format("Basic %@", base64forData(Data::fromString(user + ":" + pass))));
    setAuthenticationScheme(std::string(CFNetwork::HTTPAuthenticationSchemeBasic));
}

// ---------------------------------------------------------------------------------------
// Finding credentials

HttpCredentials HttpRequest::findCredentials()
{
    std::optional<std::string> user, pass;
    auto take = [&](std::optional<std::string> u, std::optional<std::string> p) {
        if (!(user && pass) && u && p) {
            user = std::move(u);
            pass = std::move(p);
        }
    };
    auto target = url();
    if (target)
        take(target->user(), target->password());
    if (ownCredentialsBelongToURL()) {
        if (auto main = mainRequest())
            take(main->username(), main->password());
        take(username(), password());
    }
    if (!(user && pass) && useKeychainPersistence() && target && target->host()) {
        if (auto saved = savedCredentialsForHost(*target->host(), target->port().value_or(0),
                                                 target->scheme().value_or(""), authenticationRealm()))
            take(saved->user(), saved->password());
    }
    if (!(user && pass))
        return nullptr;
    auto authentication = readLocked(m_fieldsMutex, m_requestAuthentication);
    bool needsDomain = authentication && authentication->requiresAccountDomain();
    return makeCredentials(*user, *pass, needsDomain, domain(), "");
}

HttpCredentials HttpRequest::findProxyCredentials()
{
    std::optional<std::string> user, pass;
    auto take = [&](std::optional<std::string> u, std::optional<std::string> p) {
        if (!(user && pass) && u && p) {
            user = std::move(u);
            pass = std::move(p);
        }
    };
    auto main = mainRequest();
    if (main && main->proxyUsername() && main->proxyPassword())
        take(main->proxyUsername(), main->proxyPassword());
    else
        take(proxyUsername(), proxyPassword());
    if (isNTLM(proxyAuthenticationScheme()))
        take(username(), password());
    if (!(user && pass)) {
        // The platform's storage is asked for proxies whatever `useKeychainPersistence` says.
        if (auto host = proxyHost())
            if (auto saved = savedCredentialsForProxy(*host, proxyPort(), "", proxyAuthenticationRealm()))
                take(saved->user(), saved->password());
    }
    if (!(user && pass))
        return nullptr;
    auto authentication = readLocked(m_fieldsMutex, m_proxyAuthentication);
    bool needsDomain = authentication && authentication->requiresAccountDomain();
    return makeCredentials(*user, *pass, needsDomain, proxyDomain(), domain().value_or(""));
}

std::optional<HttpSessionCredentials> HttpRequest::findSessionAuthenticationCredentials()
{
    auto target = url();
    if (!target)
        return std::nullopt;
    auto realm = authenticationRealm();
    auto user = username();
    auto pass = password();
    bool checkUser = user && pass && ownCredentialsBelongToURL();
    std::optional<HttpSessionCredentials> fallback;
    for (const auto& entry : sessionCredentialsStore()) {
        if (!entry.url)
            continue;
        bool exact = *entry.url == *target;
        bool partial = !exact && !fallback && entry.url->host() == target->host() &&
                       entry.url->port() == target->port() && entry.url->scheme() == target->scheme();
        if (!exact && !partial)
            continue;
        if (realm && entry.authenticationRealm && *entry.authenticationRealm != *realm)
            continue;
        if (checkUser &&
            (credentialUser(entry.credentials) != *user || credentialPassword(entry.credentials) != *pass))
            continue;
        if (exact)
            return entry;
        fallback = entry;
    }
    return fallback;
}

std::optional<HttpSessionCredentials> HttpRequest::findSessionProxyAuthenticationCredentials()
{
    auto host = proxyHost();
    if (!host)
        return std::nullopt;
    for (const auto& entry : sessionProxyCredentialsStore())
        if (entry.host == *host && entry.port == proxyPort())
            return entry;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Applying credentials

bool HttpRequest::applyCredentials(const HttpCredentials& credentials)
{
    m_authenticationRetryCount.fetch_add(1);
    auto authentication = readLocked(m_fieldsMutex, m_requestAuthentication);
    auto request = message();
    if (!credentials || !authentication || !request)
        return false;
    if (!authentication->applyCredentials(*request, *credentials)) {
        removeAuthenticationCredentialsFromSessionStore(credentials);
        return false;
    }
    if (useKeychainPersistence())
        saveCredentialsToKeychain(*credentials);
    if (useSessionPersistence()) {
        HttpSessionCredentials entry;
        entry.authentication = authentication;
        entry.credentials = credentials;
        entry.url = url();
        entry.authenticationScheme = authentication->method();
        entry.authenticationRealm = authenticationRealm();
        storeAuthenticationCredentialsInSessionStore(std::move(entry));
    }
    writeLocked(m_fieldsMutex, m_requestCredentials, credentials);
    return true;
}

bool HttpRequest::applyProxyCredentials(const HttpCredentials& credentials)
{
    m_proxyAuthenticationRetryCount.fetch_add(1);
    auto authentication = readLocked(m_fieldsMutex, m_proxyAuthentication);
    auto request = message();
    if (!credentials || !authentication || !request)
        return false;
    if (!authentication->applyCredentials(*request, *credentials)) {
        removeProxyAuthenticationCredentialsFromSessionStore(credentials);
        return false;
    }
    if (useKeychainPersistence())
        saveProxyCredentialsToKeychain(*credentials);
    if (useSessionPersistence()) {
        HttpSessionCredentials entry;
        entry.authentication = authentication;
        entry.credentials = credentials;
        entry.host = proxyHost().value_or("");
        entry.port = proxyPort();
        entry.authenticationScheme = authentication->method();
        storeProxyAuthenticationCredentialsInSessionStore(std::move(entry));
    }
    writeLocked(m_fieldsMutex, m_proxyCredentials, credentials);
    return true;
}

void HttpRequest::keepPreemptiveCredentialsForSession()
{
    auto user = username();
    auto pass = password();
    auto target = url();
    if (readLocked(m_fieldsMutex, m_requestAuthentication) || !user || !pass || !target ||
        !useSessionPersistence() || !ownCredentialsBelongToURL() ||
        authenticationScheme() != std::string(CFNetwork::HTTPAuthenticationSchemeBasic))
        return;
    // One entry per URL and credentials, however many requests send them.
    if (auto kept = findSessionAuthenticationCredentials(); kept && kept->url == target &&
                                                            credentialUser(kept->credentials) == *user &&
                                                            credentialPassword(kept->credentials) == *pass)
        return;
    HttpSessionCredentials entry;
    entry.credentials = makeCredentials(*user, *pass, false, std::nullopt, "");
    entry.url = target;
    entry.authenticationScheme = CFNetwork::HTTPAuthenticationSchemeBasic;
    storeAuthenticationCredentialsInSessionStore(std::move(entry));
}

// ---------------------------------------------------------------------------------------
// The flows

void HttpRequest::attemptToApplyCredentialsAndResume()
{
    if (authenticationNeeded() == 2) {
        attemptToApplyProxyCredentialsAndResume();
        return;
    }
    attemptToApplyCredentials(false);
}

void HttpRequest::attemptToApplyProxyCredentialsAndResume()
{
    attemptToApplyCredentials(true);
}

void HttpRequest::attemptToApplyCredentials(bool proxy)
{
    auto keep = self<HttpRequest>();
    std::lock_guard cancelled(m_cancelledLock);
    if (error() || cancelledFlag())
        return;
    m_waitingForCredentials.store(false);
    auto authentication = challengeAuthentication(proxy);
    if (!authentication)
        return;
    std::optional<std::string> realm;
    if (!authentication->requiresAccountDomain())
        realm = authentication->realm();
    if (proxy)
        setProxyAuthenticationRealm(realm);
    else
        setAuthenticationRealm(realm);

    if (!authentication->isValid()) {
        answerRefusedCredentials(proxy, *authentication);
        return;
    }
    cancelLoad();
    if (auto held = proxy ? proxyCredentials() : requestCredentials())
        applyHeldCredentials(proxy, held);
    else
        findAndApplyCredentials(proxy, *authentication);
}

bool HttpRequest::applyCredentialsFor(bool proxy, const HttpCredentials& credentials)
{
    return proxy ? applyProxyCredentials(credentials) : applyCredentials(credentials);
}

void HttpRequest::cancelAndFail(const ErrorPtr& failure)
{
    cancelLoad();
    failWithError(failure);
}

// The challenge's authentication: the one kept from an earlier challenge, or one made from
// the response (its scheme recorded). Nothing, with the request failed, when the response
// carries no challenge to answer.
std::shared_ptr<CFNetwork::HTTPAuthentication> HttpRequest::challengeAuthentication(bool proxy)
{
    auto& slot = proxy ? m_proxyAuthentication : m_requestAuthentication;
    auto authentication = readLocked(m_fieldsMutex, slot);
    if (authentication)
        return authentication;
    auto response = m_readStream ? m_readStream->responseHeader() : nullptr;
    if (response)
        authentication = CFNetwork::HTTPAuthentication::createFromResponse(*response);
    if (!authentication) {
        cancelAndFail(makeHttpRequestError(HttpRequestCannotApplyCredentialsError, kNoAuthenticationObject));
        return nullptr;
    }
    writeLocked(m_fieldsMutex, slot, authentication);
    if (proxy)
        setProxyAuthenticationScheme(authentication->method());
    else
        setAuthenticationScheme(authentication->method());
    return authentication;
}

// Refused credentials, or a scheme that cannot be answered (NTLM, Negotiate, a Digest variant
// this side does not speak). Refused credentials leave the session store, and the request goes
// again with the session's own, if it has other ones, or asks someone.
void HttpRequest::answerRefusedCredentials(bool proxy, const CFNetwork::HTTPAuthentication& authentication)
{
    auto& state = httpRequestClassState();
    ErrorPtr why = authentication.validityError();
    writeLocked(m_fieldsMutex, proxy ? m_proxyAuthentication : m_requestAuthentication, nullptr);
    if (!isBadCredentialsError(why)) {
        cancelAndFail(state.authenticationError);
        return;
    }
    bool restart = false;
    {
        std::lock_guard delegateLock(state.delegateAuthenticationLock);
        auto& held = proxy ? m_proxyCredentials : m_requestCredentials;
        auto refused = readLocked(m_fieldsMutex, held);
        if (proxy)
            removeProxyAuthenticationCredentialsFromSessionStore(refused);
        else
            removeAuthenticationCredentialsFromSessionStore(refused);
        writeLocked(m_fieldsMutex, held, nullptr);
        if (error() || cancelledFlag())
            return;
        if (useSessionPersistence()) {
            auto entry =
                proxy ? findSessionProxyAuthenticationCredentials() : findSessionAuthenticationCredentials();
            restart = entry && applyCredentialsFor(proxy, entry->credentials);
        }
    }
    if (restart) {
        restartWithCredentials();
        return;
    }
    setLastActivityTime(std::nullopt);
    if (!askSomeoneForCredentials(proxy))
        cancelAndFail(state.authenticationError);
}

// The credentials the request already sent go again, except a third NTLM round, which fails.
void HttpRequest::applyHeldCredentials(bool proxy, const HttpCredentials& held)
{
    auto& state = httpRequestClassState();
    bool ntlm = isNTLM(proxy ? proxyAuthenticationScheme() : authenticationScheme());
    int count = proxy ? proxyAuthenticationRetryCount() : authenticationRetryCount();
    if ((ntlm && count > 1) || !applyCredentialsFor(proxy, held)) {
        failWithError(ntlm && count == 2 ? state.authenticationError
                                         : makeHttpRequestError(HttpRequestCannotApplyCredentialsError,
                                                                proxy ? kFailedToApplyProxyCredentials
                                                                      : kFailedToApplyCredentials));
        return;
    }
    restartWithCredentials();
}

// The session's credentials, else those found for the request (its own, the URL's, the
// credential storage); without any, someone is asked.
void HttpRequest::findAndApplyCredentials(bool proxy, const CFNetwork::HTTPAuthentication& authentication)
{
    auto& state = httpRequestClassState();
    if (!authentication.requiresUserNameAndPassword()) {
        // Nothing this side could send would change the answer; waiting would never end.
        failWithError(state.authenticationError);
        return;
    }
    bool restart = false;
    bool notApplied = false;
    {
        std::lock_guard delegateLock(state.delegateAuthenticationLock);
        if (error() || cancelledFlag())
            return;
        if (useSessionPersistence()) {
            auto entry =
                proxy ? findSessionProxyAuthenticationCredentials() : findSessionAuthenticationCredentials();
            restart = entry && applyCredentialsFor(proxy, entry->credentials);
        }
        if (!restart) {
            if (auto found = proxy ? findProxyCredentials() : findCredentials()) {
                restart = applyCredentialsFor(proxy, found);
                notApplied = !restart;
            }
        }
    }
    if (restart) {
        restartWithCredentials();
    } else if (notApplied) {
        failWithError(
            makeHttpRequestError(HttpRequestCannotApplyCredentialsError,
                                 proxy ? kFailedToApplyProxyCredentials : kFailedToApplyCredentials));
    } else {
        setLastActivityTime(std::nullopt);
        if (!askSomeoneForCredentials(proxy))
            failWithError(state.authenticationError);
    }
}

void HttpRequest::restartWithCredentials()
{
    cancelLoad();
    m_authenticationNeeded.store(0);
    startRequest();
}

bool HttpRequest::askSomeoneForCredentials(bool proxy)
{
    m_waitingForCredentials.store(true);
    bool asked = proxy ? willAskDelegateForProxyCredentials() : willAskDelegateForCredentials();
    if (!asked)
        asked = proxy ? showProxyAuthenticationDialog() : showAuthenticationDialog();
    if (!asked)
        m_waitingForCredentials.store(false);
    return asked;
}

// ---------------------------------------------------------------------------------------
// Asking

bool HttpRequest::willAskDelegateForCredentials()
{
    if (isSynchronous())
        return false;
    auto receiver = delegate();
    if (!receiver)
        receiver = queue();
    bool hasBlock = static_cast<bool>(readLocked(m_fieldsMutex, m_blocks->authenticationNeeded));
    if (!(receiver && receiver->implementsAuthenticationNeededForRequest()) && !hasBlock)
        return false;
    auto me = self<HttpRequest>();
    Thread::performOnMain([me] { me->askDelegateForCredentials(); }, false);
    return true;
}

bool HttpRequest::willAskDelegateForProxyCredentials()
{
    if (isSynchronous())
        return false;
    auto receiver = delegate();
    if (!receiver)
        receiver = queue();
    bool hasBlock = static_cast<bool>(readLocked(m_fieldsMutex, m_blocks->proxyAuthenticationNeeded));
    if (!(receiver && receiver->implementsProxyAuthenticationNeededForRequest()) && !hasBlock)
        return false;
    auto me = self<HttpRequest>();
    Thread::performOnMain([me] { me->askDelegateForProxyCredentials(); }, false);
    return true;
}

void HttpRequest::askDelegateForCredentials()
{
    auto me = self<HttpRequest>();
    auto receiver = delegate();
    if (!receiver)
        receiver = queue();
    if (receiver && receiver->implementsAuthenticationNeededForRequest()) {
        receiver->authenticationNeededForRequest(me);
        return;
    }
    Block block = readLocked(m_fieldsMutex, m_blocks->authenticationNeeded);
    if (block)
        block();
}

void HttpRequest::askDelegateForProxyCredentials()
{
    auto me = self<HttpRequest>();
    auto receiver = delegate();
    if (!receiver)
        receiver = queue();
    if (receiver && receiver->implementsProxyAuthenticationNeededForRequest()) {
        receiver->proxyAuthenticationNeededForRequest(me);
        return;
    }
    Block block = readLocked(m_fieldsMutex, m_blocks->proxyAuthenticationNeeded);
    if (block)
        block();
}

bool HttpRequest::showAuthenticationDialog()
{
    if (isSynchronous() || !shouldPresentAuthenticationDialog() || !HttpAuthenticationDialog::canPresent())
        return false;
    auto me = self<HttpRequest>();
    Thread::performOnMain([me] { HttpAuthenticationDialog::presentAuthenticationDialogForRequest(me); },
                          Thread::isMainThread());
    return true;
}

bool HttpRequest::showProxyAuthenticationDialog()
{
    if (isSynchronous() || !shouldPresentProxyAuthenticationDialog() ||
        !HttpAuthenticationDialog::canPresent())
        return false;
    auto me = self<HttpRequest>();
    Thread::performOnMain([me] { HttpAuthenticationDialog::presentAuthenticationDialogForRequest(me); },
                          Thread::isMainThread());
    return true;
}

void HttpRequest::retryUsingSuppliedCredentials()
{
    auto me = self<HttpRequest>();
    performOnRequestThread([me] {
        if (me->message())
            me->attemptToApplyCredentialsAndResume();
        else
            me->main();
    });
}

void HttpRequest::cancelAuthentication()
{
    auto me = self<HttpRequest>();
    performOnRequestThread([me] { me->failAuthentication(); });
}

void HttpRequest::failAuthentication()
{
    auto keep = self<HttpRequest>();
    std::lock_guard cancelled(m_cancelledLock);
    m_waitingForCredentials.store(false);
    cancelLoad();
    failWithError(httpRequestClassState().authenticationError);
}
