#include "libs/http/detail/HttpSessionCredentialStore.h"

#include "platform/foundation/NoDestructor.h"

#include <algorithm>

using namespace Foundation;

HttpSessionCredentialStore& HttpSessionCredentialStore::servers()
{
    static NoDestructor<HttpSessionCredentialStore> s_servers;
    return *s_servers;
}

HttpSessionCredentialStore& HttpSessionCredentialStore::proxies()
{
    static NoDestructor<HttpSessionCredentialStore> s_proxies;
    return *s_proxies;
}

std::vector<HttpSessionCredentials> HttpSessionCredentialStore::entries() const
{
    std::lock_guard lock(m_lock);
    return m_entries;
}

void HttpSessionCredentialStore::store(HttpSessionCredentials entry)
{
    std::lock_guard lock(m_lock);
    auto same = std::find_if(m_entries.begin(), m_entries.end(), [&](const HttpSessionCredentials& e) {
        return e.credentials == entry.credentials;
    });
    if (same != m_entries.end())
        m_entries.erase(same);
    m_entries.push_back(std::move(entry));
}

void HttpSessionCredentialStore::remove(const HttpCredentials& credentials)
{
    if (!credentials)
        return;
    std::lock_guard lock(m_lock);
    auto same = std::find_if(m_entries.begin(), m_entries.end(),
                             [&](const HttpSessionCredentials& e) { return e.credentials == credentials; });
    if (same != m_entries.end())
        m_entries.erase(same);
}

void HttpSessionCredentialStore::clear()
{
    std::vector<HttpSessionCredentials> dropped; // released outside the lock
    std::lock_guard lock(m_lock);
    dropped.swap(m_entries);
}
