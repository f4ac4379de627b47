// Checked thread affinity. Code that may only run on the main thread (everything the user sees,
// the models behind the screens, delegate callbacks) starts its entry points with
// `Foundation::checkMainThread()`; an object bound to one thread of its own holds a
// `ThreadChecker` and calls `check()`. In the checking builds (the dev and asan presets) a call
// from the wrong thread stops the process at once with the caller's place, so a race is found
// where it starts rather than where it corrupts something; other builds compile the checks away.
#pragma once

#include <thread>

namespace Foundation {

#ifdef KELMORA_THREAD_CHECKS
inline constexpr bool kThreadChecks = true;
#else
inline constexpr bool kThreadChecks = false;
#endif

// Where a check was called from, filled in at the caller by the default arguments. (The
// standard's source_location would serve, but the clang of the fuzzing build lacks it.)
struct CallSite {
    constexpr CallSite(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                       const char* function = __builtin_FUNCTION())
        : file(file), line(line), function(function)
    {
    }
    const char* file;
    unsigned line;
    const char* function;
};

namespace detail {
bool onMainThread();
[[noreturn]] void failThreadCheck(const char* expectation, const CallSite& where);
} // namespace detail

inline void checkMainThread(const CallSite& where = {})
{
    if constexpr (kThreadChecks) {
        if (!detail::onMainThread())
            detail::failThreadCheck("the main thread", where);
    }
}

// Bound to the thread that made it until `detach`, then to the next thread that checks.
class ThreadChecker {
public:
    ThreadChecker() = default;

    void check(const CallSite& where = {}) const
    {
        if constexpr (kThreadChecks) {
            if (m_thread == std::thread::id())
                m_thread = std::this_thread::get_id();
            else if (m_thread != std::this_thread::get_id())
                detail::failThreadCheck("the thread it belongs to", where);
        }
    }
    // The object moves to another thread (handed over, not shared): the next check binds it.
    void detach() { m_thread = std::thread::id(); }

private:
    mutable std::thread::id m_thread = std::this_thread::get_id();
};

} // namespace Foundation
