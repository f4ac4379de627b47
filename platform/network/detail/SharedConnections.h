// A connection cache shared by the HTTP engine's streams with one connection key (the thread
// and the streams' private properties): a stream that finished leaves its kept-alive connection
// here for the next stream with the same key. The cache is released, closing its idle
// connections, when the last stream holding it is closed.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>

namespace CFNetwork::detail {

class SharedConnections {
public:
    // The cache of `key`, made when no stream holds one.
    static std::shared_ptr<SharedConnections> forKey(const std::string& key);

    explicit SharedConnections(std::string key);
    ~SharedConnections();
    SharedConnections(const SharedConnections&) = delete;
    SharedConnections& operator=(const SharedConnections&) = delete;

    CURLSH* handle() const { return m_share; }

private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* userp);
    static void unlock(CURL*, curl_lock_data data, void* userp);

    static constexpr size_t kLocks = 8;
    std::string m_key;
    CURLSH* m_share = nullptr;
    std::mutex m_locks[kLocks];
};

} // namespace CFNetwork::detail
