#include "platform/foundation/Log.h"

#include "platform/foundation/NoDestructor.h"
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace Foundation {

namespace {

struct LogState {
    std::mutex mutex;
    std::map<LogObserverToken, std::function<void(const std::string&)>> observers;
    LogObserverToken next = 1;
    std::atomic<size_t> observerCount{0}; // lets a line with no observer skip their locks
    std::atomic<bool> toStderr{true};
    // Held while observers run, so removeLogObserver() never returns while its observer
    // still runs on another thread (recursive: an observer may log).
    std::recursive_mutex callMutex;
};

LogState& logState()
{
    static NoDestructor<LogState> s_state; // threads may log during shutdown
    return *s_state;
}

// The calling thread's burst: its depth and the stderr text it holds back.
struct Burst {
    int depth = 0;
    std::string text;
};
thread_local Burst t_burst;

constexpr size_t BurstFlushSize = 64 * 1024;

void writeToStderr(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

} // namespace

void logLine(std::string_view line)
{
    LogState& s = logState();
    if (s.toStderr.load(std::memory_order_relaxed)) {
        if (t_burst.depth > 0) {
            t_burst.text.append(line).push_back('\n');
            if (t_burst.text.size() >= BurstFlushSize) {
                writeToStderr(t_burst.text);
                t_burst.text.clear();
            }
        } else {
            writeToStderr(std::string(line) + "\n");
        }
    }
    if (s.observerCount.load(std::memory_order_acquire) == 0)
        return;
    const std::string text(line);
    std::lock_guard calling(s.callMutex);
    std::vector<std::pair<LogObserverToken, std::function<void(const std::string&)>>> observers;
    {
        std::lock_guard lock(s.mutex);
        for (auto& [t, fn] : s.observers)
            observers.emplace_back(t, fn);
    }
    for (auto& [t, fn] : observers) {
        bool live;
        {
            std::lock_guard lock(s.mutex);
            live = s.observers.count(t) != 0;
        }
        if (live)
            fn(text);
    }
}

LogObserverToken addLogObserver(std::function<void(const std::string&)> observer)
{
    LogState& s = logState();
    std::lock_guard lock(s.mutex);
    LogObserverToken t = s.next++;
    s.observers.emplace(t, std::move(observer));
    s.observerCount.store(s.observers.size(), std::memory_order_release);
    return t;
}

void removeLogObserver(LogObserverToken token)
{
    LogState& s = logState();
    {
        std::lock_guard lock(s.mutex);
        s.observers.erase(token);
        s.observerCount.store(s.observers.size(), std::memory_order_release);
    }
    std::lock_guard waitForCallers(s.callMutex);
}

void setLogToStderr(bool enabled)
{
    logState().toStderr.store(enabled);
}

LogBurst::LogBurst()
{
    ++t_burst.depth;
}

LogBurst::~LogBurst()
{
    if (--t_burst.depth > 0 || t_burst.text.empty())
        return;
    writeToStderr(t_burst.text);
    t_burst.text.clear();
}

} // namespace Foundation
