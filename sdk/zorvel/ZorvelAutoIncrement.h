// The agent's counters: numbers for errors (kind 1) and events (kind 2), each counting up from
// 1 for the life of the process until the facade resets them for a new session. The counters
// live in memory only. Safe from any thread: the session queue numbers while the main thread
// may create the shared object.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

class ZorvelAutoIncrement {
public:
    static constexpr int32_t ErrorKind = 1;
    static constexpr int32_t EventKind = 2;

    static ZorvelAutoIncrement& instance();
    ZorvelAutoIncrement() = default;

    // The kind's last value plus 1 (1 for a kind never counted); stored and answered.
    int64_t nextCountFor(int32_t kind);
    // Forgets every kind.
    void resetAll();

private:
    std::mutex m_mutex;
    std::map<int32_t, int64_t> m_counters;
};
