// What a peer's "next" switches ask of the next request on a route: kept until that request
// takes it, once. Thread-safe: switches arrive on the demo's plain listener, requests on its TLS
// one.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace Demo {

template <class Pending> class NextAnswers {
public:
    // Nothing: whatever was pending on the route is dropped.
    void set(const std::string& route, std::optional<Pending> pending)
    {
        std::lock_guard lock(m_mutex);
        if (pending)
            m_next[route] = std::move(*pending);
        else
            m_next.erase(route);
    }
    std::optional<Pending> take(const std::string& route)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_next.find(route);
        if (found == m_next.end())
            return std::nullopt;
        Pending pending = std::move(found->second);
        m_next.erase(found);
        return pending;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, Pending> m_next;
};

} // namespace Demo
