#include "platform/network/HTTPCookieStorage.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"

#include <algorithm>

namespace Foundation {

// Never destroyed: a request on a worker thread can read it while the process exits.
HTTPCookieStorage& HTTPCookieStorage::sharedHTTPCookieStorage()
{
    static NoDestructor<HTTPCookieStorage> storage;
    return *storage;
}

void HTTPCookieStorage::dropExpiredLocked()
{
    const Date now = Date::now();
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.cookie->isExpired(now); });
}

std::vector<HTTPCookiePtr> HTTPCookieStorage::cookies()
{
    std::lock_guard lock(m_mutex);
    dropExpiredLocked();
    std::vector<HTTPCookiePtr> cookies;
    cookies.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        cookies.push_back(entry.cookie);
    return cookies;
}

std::vector<HTTPCookiePtr> HTTPCookieStorage::cookiesForURL(const URL& url)
{
    std::optional<std::string> host = url.host();
    if (!host || host->empty())
        return {};
    const bool secureScheme = url.scheme() && equalIgnoringCase(*url.scheme(), "https");
    const std::string path = url.percentEncodedPath();

    std::lock_guard lock(m_mutex);
    dropExpiredLocked();
    std::vector<const Entry*> matching;
    for (const Entry& entry : m_entries) {
        const HTTPCookie& cookie = *entry.cookie;
        if (cookie.domainMatchesHost(*host) && cookie.pathMatches(path) &&
            (!cookie.isSecure() || secureScheme))
            matching.push_back(&entry);
    }
    std::stable_sort(matching.begin(), matching.end(), [](const Entry* a, const Entry* b) {
        if (a->cookie->path().size() != b->cookie->path().size())
            return a->cookie->path().size() > b->cookie->path().size();
        return a->order < b->order;
    });
    std::vector<HTTPCookiePtr> cookies;
    cookies.reserve(matching.size());
    for (const Entry* entry : matching)
        cookies.push_back(entry->cookie);
    return cookies;
}

void HTTPCookieStorage::storeLocked(const HTTPCookiePtr& cookie)
{
    auto existing = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry& entry) { return entry.cookie->isSameCookie(*cookie); });
    // A replacement keeps the original's place, as the platform keeps the creation order.
    uint64_t order = existing != m_entries.end() ? existing->order : m_nextOrder++;
    if (existing != m_entries.end())
        m_entries.erase(existing);
    if (cookie->isExpired(Date::now()))
        return;
    auto position = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry& entry) { return entry.order > order; });
    m_entries.insert(position, Entry{cookie, order});
}

void HTTPCookieStorage::setCookie(const HTTPCookiePtr& cookie)
{
    if (!cookie)
        return;
    std::lock_guard lock(m_mutex);
    if (m_policy == HTTPCookieAcceptPolicy::Never)
        return;
    storeLocked(cookie);
}

void HTTPCookieStorage::setCookies(const std::vector<HTTPCookiePtr>& cookies, const URL& url,
                                   const std::optional<URL>& mainDocumentURL)
{
    std::optional<std::string> host = url.host();
    if (!host || host->empty())
        return;
    std::optional<std::string> mainHost = mainDocumentURL ? mainDocumentURL->host() : std::nullopt;

    std::lock_guard lock(m_mutex);
    if (m_policy == HTTPCookieAcceptPolicy::Never)
        return;
    for (const HTTPCookiePtr& cookie : cookies) {
        if (!cookie || !cookie->domainMatchesHost(*host))
            continue;
        if (m_policy == HTTPCookieAcceptPolicy::OnlyFromMainDocumentDomain && mainHost &&
            !cookie->domainMatchesHost(*mainHost))
            continue;
        storeLocked(cookie);
    }
}

void HTTPCookieStorage::deleteCookie(const HTTPCookiePtr& cookie)
{
    if (!cookie)
        return;
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.cookie->isSameCookie(*cookie); });
}

void HTTPCookieStorage::deleteAllCookies()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

HTTPCookieAcceptPolicy HTTPCookieStorage::cookieAcceptPolicy() const
{
    std::lock_guard lock(m_mutex);
    return m_policy;
}

void HTTPCookieStorage::setCookieAcceptPolicy(HTTPCookieAcceptPolicy policy)
{
    std::lock_guard lock(m_mutex);
    m_policy = policy;
}

} // namespace Foundation
