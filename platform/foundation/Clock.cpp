#include "platform/foundation/Clock.h"

#include "platform/foundation/NoDestructor.h"
#include <atomic>
#include <cmath>
#include <map>
#include <vector>

namespace Foundation {

namespace {

struct ManualState {
    std::mutex mutex;
    std::atomic<bool> manual{false};
    double wall = 0;
    double mono = 0;
    std::map<Clock::Token, std::function<void()>> subscribers;
    Clock::Token nextToken = 1;
    // Held while subscribers are called, so unsubscribe() never returns while its callback
    // still runs on another thread (recursive: a callback may unsubscribe itself).
    std::recursive_mutex callMutex;
};

ManualState& state()
{
    static NoDestructor<ManualState> s_state; // threads may outlive main
    return *s_state;
}

double realWall()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double realMono()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

double Clock::now()
{
    ManualState& s = state();
    if (!s.manual.load(std::memory_order_acquire))
        return realWall();
    std::lock_guard lock(s.mutex);
    return s.wall;
}

double Clock::monotonic()
{
    ManualState& s = state();
    if (!s.manual.load(std::memory_order_acquire))
        return realMono();
    std::lock_guard lock(s.mutex);
    return s.mono;
}

void Clock::installManual(double wallStart)
{
    ManualState& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.wall = wallStart;
        // A whole-second start keeps whole-second advances exact: elapsed times read back as
        // the very seconds a test advanced, whatever the machine's uptime.
        s.mono = std::ceil(realMono());
        s.manual.store(true, std::memory_order_release);
    }
    advance(0);
}

void Clock::uninstallManual()
{
    state().manual.store(false, std::memory_order_release);
    advance(0);
}

bool Clock::isManual()
{
    return state().manual.load(std::memory_order_acquire);
}

void Clock::advance(double seconds)
{
    ManualState& s = state();
    std::vector<std::pair<Token, std::function<void()>>> toCall;
    std::lock_guard calling(s.callMutex);
    {
        std::lock_guard lock(s.mutex);
        if (s.manual) {
            s.wall += seconds;
            s.mono += seconds;
        }
        for (auto& [token, fn] : s.subscribers)
            toCall.emplace_back(token, fn);
    }
    for (auto& [token, fn] : toCall) {
        bool stillSubscribed;
        {
            std::lock_guard lock(s.mutex);
            stillSubscribed = s.subscribers.count(token) != 0;
        }
        if (stillSubscribed)
            fn();
    }
}

Clock::Token Clock::subscribe(std::function<void()> onAdvance)
{
    ManualState& s = state();
    std::lock_guard lock(s.mutex);
    Token t = s.nextToken++;
    s.subscribers.emplace(t, std::move(onAdvance));
    return t;
}

void Clock::unsubscribe(Token token)
{
    ManualState& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.subscribers.erase(token);
    }
    std::lock_guard waitForCallers(s.callMutex);
}

size_t Clock::subscriberCount()
{
    ManualState& s = state();
    std::lock_guard lock(s.mutex);
    return s.subscribers.size();
}

std::chrono::nanoseconds Clock::realWaitFor(double monotonicDeadline)
{
    using namespace std::chrono;
    double remaining = monotonicDeadline - monotonic();
    if (remaining <= 0)
        return nanoseconds(0);
    // Under the manual clock only an advance (which wakes waiters) moves time; the cap keeps
    // a missed wake-up from hanging anything for long.
    double cap = isManual() ? 0.5 : 3600.0;
    if (remaining > cap)
        remaining = cap;
    return duration_cast<nanoseconds>(duration<double>(remaining));
}

bool Clock::waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                      double monotonicDeadline)
{
    auto wait = realWaitFor(monotonicDeadline);
    if (wait.count() == 0)
        return true;
    if (!isManual()) {
        cv.wait_for(lock, wait);
        return monotonic() >= monotonicDeadline;
    }
    // On the manual clock an advance must wake this waiter: taking the waiter's mutex before
    // notifying means the wake-up cannot fall between the deadline check and the wait.
    std::mutex* m = lock.mutex();
    Token token = subscribe([m, &cv] {
        {
            std::lock_guard g(*m);
        }
        cv.notify_all();
    });
    cv.wait_for(lock, wait);
    lock.unlock();
    unsubscribe(token);
    lock.lock();
    return monotonic() >= monotonicDeadline;
}

} // namespace Foundation
