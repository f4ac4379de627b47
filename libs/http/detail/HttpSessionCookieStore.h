// The cookies of this run that HttpRequest keeps for the session: what responses set while
// their request persisted cookies. A cookie replaces the kept one it is the same cookie as
// (name, domain and path). One per process (`shared`); every operation is thread-safe.
// HttpRequest's session-cookie class operations forward here.
#pragma once

#include "platform/network/HTTPCookie.h"

#include <mutex>
#include <vector>

class HttpSessionCookieStore {
public:
    static HttpSessionCookieStore& shared();

    std::vector<Foundation::HTTPCookiePtr> cookies() const;
    // Deletes the kept cookies from the shared cookie storage, then keeps `cookies`.
    void setCookies(std::vector<Foundation::HTTPCookiePtr> cookies);
    void add(const Foundation::HTTPCookiePtr& cookie);

private:
    mutable std::mutex m_lock;
    std::vector<Foundation::HTTPCookiePtr> m_cookies;
};
