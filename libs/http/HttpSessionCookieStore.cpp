#include "libs/http/detail/HttpSessionCookieStore.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/network/HTTPCookieStorage.h"

#include <algorithm>

using namespace Foundation;

HttpSessionCookieStore& HttpSessionCookieStore::shared()
{
    static NoDestructor<HttpSessionCookieStore> s_store;
    return *s_store;
}

std::vector<HTTPCookiePtr> HttpSessionCookieStore::cookies() const
{
    std::lock_guard lock(m_lock);
    return m_cookies;
}

void HttpSessionCookieStore::setCookies(std::vector<HTTPCookiePtr> cookies)
{
    std::lock_guard lock(m_lock);
    for (const auto& cookie : m_cookies)
        HTTPCookieStorage::sharedHTTPCookieStorage().deleteCookie(cookie);
    m_cookies = std::move(cookies);
}

void HttpSessionCookieStore::add(const HTTPCookiePtr& cookie)
{
    if (!cookie)
        return;
    std::lock_guard lock(m_lock);
    auto same = std::find_if(m_cookies.begin(), m_cookies.end(),
                             [&](const HTTPCookiePtr& c) { return c->isSameCookie(*cookie); });
    if (same != m_cookies.end())
        m_cookies.erase(same);
    m_cookies.push_back(cookie);
}
