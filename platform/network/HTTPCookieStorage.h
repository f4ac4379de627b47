// The process's cookie jar, as the platform's shared cookie storage: the request library puts
// every response's cookies in for the URL that set them and asks for the cookies of a URL
// before each request; the web screens empty it. A cookie replaces the stored one with the
// same name, domain and path; an expired cookie only removes its predecessor.
//
// A URL gets the cookies whose domain contains its host, whose path contains its path,
// that are not Secure unless the scheme is https, and that have not expired (expired ones
// are dropped on the way), longest path first, then oldest first.
//
// The jar lives in memory for the process only (the platform kept it on disk across
// launches; nothing here needs that). Safe to use from any thread.
#pragma once

#include "platform/network/HTTPCookie.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace Foundation {

enum class HTTPCookieAcceptPolicy : int { Always = 0, Never = 1, OnlyFromMainDocumentDomain = 2 };

class HTTPCookieStorage {
public:
    static HTTPCookieStorage& sharedHTTPCookieStorage();

    HTTPCookieStorage() = default;
    HTTPCookieStorage(const HTTPCookieStorage&) = delete;
    HTTPCookieStorage& operator=(const HTTPCookieStorage&) = delete;

    // Every unexpired cookie, in the order they were stored.
    std::vector<HTTPCookiePtr> cookies();
    std::vector<HTTPCookiePtr> cookiesForURL(const URL& url);

    // Stores the cookie unless the policy is Never.
    void setCookie(const HTTPCookiePtr& cookie);
    // Stores the cookies that `url` may set: a cookie whose domain does not contain the
    // URL's host is refused. With OnlyFromMainDocumentDomain and a main document URL,
    // cookies that would not be sent to the main document's host are refused too; with
    // Never, nothing is stored.
    void setCookies(const std::vector<HTTPCookiePtr>& cookies, const URL& url,
                    const std::optional<URL>& mainDocumentURL);
    // Removes the stored cookie with the same name, domain and path.
    void deleteCookie(const HTTPCookiePtr& cookie);
    void deleteAllCookies();

    HTTPCookieAcceptPolicy cookieAcceptPolicy() const;
    void setCookieAcceptPolicy(HTTPCookieAcceptPolicy policy);

private:
    struct Entry {
        HTTPCookiePtr cookie;
        uint64_t order;
    };
    void storeLocked(const HTTPCookiePtr& cookie);
    void dropExpiredLocked();

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    uint64_t m_nextOrder = 0;
    HTTPCookieAcceptPolicy m_policy = HTTPCookieAcceptPolicy::Always;
};

} // namespace Foundation
