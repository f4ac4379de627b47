// What a peer of the demo server received, kept for tests: every exchange in the order it came
// (the latest `maxKept` of them, so a server left running stays bounded), each written to the
// log as one line when it is kept. A peer inherits it, so a test reads the exchanges of the peer
// itself, by the key its exchanges are asked for by (their route unless the peer says otherwise):
//
//     auto& network = server.peer<Demo::Cadrelle::NetworkServer>();
//     network.waitFor("ad", 1, std::chrono::seconds(5));
//     std::vector<Demo::Cadrelle::Exchange> ads = network.exchangesFor("ad");
//
// A peer that keeps two kinds of exchange holds two logs instead. The listeners' threads record
// while a test's thread reads and waits.
#pragma once

#include "platform/foundation/Log.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Demo {

// An exchange is asked for by its route ("ad", "session", ...).
struct RouteIs {
    template <class Exchange> bool operator()(const Exchange& exchange, std::string_view route) const
    {
        return exchange.route == route;
    }
};

template <class Exchange, class Matches = RouteIs> class ExchangeLog {
public:
    // 0 keeps every exchange.
    explicit ExchangeLog(size_t maxKept = 0) : m_maxKept(maxKept) {}

    // Keeps the exchange (the oldest one goes past the limit), wakes the waiters and logs the
    // line (an empty one: none, for an exchange whose line another log wrote).
    void record(Exchange exchange, const std::string& logLine)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_maxKept && m_exchanges.size() >= m_maxKept)
                m_exchanges.erase(m_exchanges.begin());
            m_exchanges.push_back(std::move(exchange));
            ++m_recorded;
        }
        m_changed.notify_all();
        if (!logLine.empty())
            Foundation::log("%s", logLine);
    }

    std::vector<Exchange> exchanges() const
    {
        std::lock_guard lock(m_mutex);
        return m_exchanges;
    }
    std::vector<Exchange> exchangesFor(std::string_view key) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<Exchange> found;
        std::copy_if(m_exchanges.begin(), m_exchanges.end(), std::back_inserter(found),
                     [&](const Exchange& exchange) { return Matches()(exchange, key); });
        return found;
    }
    size_t count(std::string_view key) const
    {
        std::lock_guard lock(m_mutex);
        return countKept(key);
    }
    // Waits (real time) until `count(key)` reaches `n`.
    bool waitFor(std::string_view key, size_t n, std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return countKept(key) >= n; });
    }
    // Every exchange recorded so far, also those no longer kept.
    size_t recorded() const
    {
        std::lock_guard lock(m_mutex);
        return m_recorded;
    }
    // Waits (real time) until `recorded()` reaches `n`.
    bool waitForRecorded(size_t n, std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_recorded >= n; });
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_exchanges.clear();
    }

private:
    size_t countKept(std::string_view key) const
    {
        return size_t(std::count_if(m_exchanges.begin(), m_exchanges.end(),
                                    [&](const Exchange& exchange) { return Matches()(exchange, key); }));
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Exchange> m_exchanges;
    size_t m_recorded = 0;
    const size_t m_maxKept;
};

} // namespace Demo
