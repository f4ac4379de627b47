#include "platform/network/detail/SharedConnections.h"

#include "platform/foundation/NoDestructor.h"

#include <map>

namespace CFNetwork::detail {

namespace {

// The caches by key, held weakly: the streams own them.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<SharedConnections>> byKey;
};

Registry& registry()
{
    static Foundation::NoDestructor<Registry> s_registry;
    return *s_registry;
}

} // namespace

std::shared_ptr<SharedConnections> SharedConnections::forKey(const std::string& key)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto& entry = r.byKey[key];
    if (auto existing = entry.lock())
        return existing;
    auto created = std::make_shared<SharedConnections>(key);
    entry = created;
    return created;
}

SharedConnections::SharedConnections(std::string key) : m_key(std::move(key))
{
    m_share = curl_share_init();
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &SharedConnections::lock);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &SharedConnections::unlock);
    curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
}

SharedConnections::~SharedConnections()
{
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.byKey.find(m_key);
        if (it != r.byKey.end() && it->second.expired())
            r.byKey.erase(it);
    }
    curl_share_cleanup(m_share);
}

void SharedConnections::lock(CURL*, curl_lock_data data, curl_lock_access, void* userp)
{
    static_cast<SharedConnections*>(userp)->m_locks[size_t(data) % kLocks].lock();
}

void SharedConnections::unlock(CURL*, curl_lock_data data, void* userp)
{
    static_cast<SharedConnections*>(userp)->m_locks[size_t(data) % kLocks].unlock();
}

} // namespace CFNetwork::detail
