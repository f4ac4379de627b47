// A thread's event loop: timers, sources (signalled ones and file descriptors) and performed
// blocks, each scheduled in one or more named modes. Running the loop in a mode serves only
// what is scheduled in that mode, so a private mode (a synchronous request's) can run nested
// inside the default one without firing the application's timers. The main thread's loop is
// the application's; every other thread gets its own on first use. A loop is bound to its
// thread: anything may queue work on it from anywhere, but only its own thread runs it.
//
// Performed blocks wait in one first-in-first-out line per loop. On the main loop that line is
// the one road onto the main thread: the main dispatch queue, performOnMain and the main
// operation queue all post into it, so two posts from one thread run in the order posted.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/ThreadChecker.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Foundation {

class Timer;
class RunLoopSource;
struct ThreadLoopHolder;

inline constexpr const char* DefaultRunLoopMode = "kCFRunLoopDefaultMode";
inline constexpr const char* RunLoopCommonModes = "kCFRunLoopCommonModes";
inline constexpr const char* TrackingRunLoopMode = "UITrackingRunLoopMode";

class RunLoop : public Object {
public:
    enum class RunResult { Finished = 1, Stopped = 2, TimedOut = 3, HandledSource = 4 };

    ~RunLoop() override;
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    static RunLoop& current();
    static RunLoop& main();
    std::shared_ptr<RunLoop> shared() { return self<RunLoop>(); }
    bool isMain() const { return m_isMain; }

    // Timers and sources. Adding to RunLoopCommonModes schedules in every common mode
    // (default and tracking, plus any added with addCommonMode).
    void addTimer(const std::shared_ptr<Timer>& timer, std::string_view mode = DefaultRunLoopMode);
    void removeTimer(const std::shared_ptr<Timer>& timer, std::string_view mode);
    void addSource(const std::shared_ptr<RunLoopSource>& source, std::string_view mode = DefaultRunLoopMode);
    void removeSource(const std::shared_ptr<RunLoopSource>& source, std::string_view mode);
    bool containsSource(const std::shared_ptr<RunLoopSource>& source, std::string_view mode) const;
    void addCommonMode(std::string_view mode);

    // Queues a block at the end of the loop's line for a later turn, in the given modes; safe
    // from any thread. A turn runs the line's blocks in order, each the first block still in
    // the line that is scheduled in the running mode: a block restricted to modes keeps its
    // place, runs before every later block whenever the loop runs in one of its modes, and is
    // passed over (not dropped) while it runs in another, as the platform's mode rules say.
    void perform(std::function<void()> block, std::vector<std::string> modes);
    // The same in the common modes.
    void perform(std::function<void()> block);
    // Queued as perform(block) queues it, without waking the loop: for a thread that queues
    // several blocks in one short step of its own and then wakes the loop once (wakeUp()), so
    // a loop sharing its processor with that thread is not woken (and run) once for each. A
    // loop that is awake finds the block on its next turn all the same.
    void performWithoutWakeUp(std::function<void()> block);
    // Runs `block` after `delay` seconds in the given modes; `target` (may be null) lets
    // cancelPreviousPerformRequests find it. Answers the timer that carries it.
    std::shared_ptr<Timer> performAfterDelay(const void* target, double delay, std::function<void()> block,
                                             std::vector<std::string> modes = {DefaultRunLoopMode});
    // Cancels this loop's delayed performs for the target.
    void cancelPreviousPerformRequests(const void* target);
    // Runs `block` once, at the end of the first pass in a common mode that handles no block and
    // no source: the loop has caught up with everything that was waiting (its due timers fired
    // too), as when it is about to sleep. Running it counts as nothing handled, so whoever runs the
    // loop until it is idle gets it back after that pass; what the block performs runs on a later
    // one. From the loop's own thread.
    void performWhenIdle(std::function<void()> block);
    void wakeUp();
    // How many times the loop has been asked to wake up (a block performed, a source
    // signalled, a timer or source added, a stop asked for, each one call of wakeUp()): what
    // a look at how often the rest of the process disturbs the loop reads.
    uint64_t wakeUpCalls() const { return m_wakeCalls.load(); }

    // Running the loop, from its own thread only. Time on the loop is clock time (so a manual
    // clock drives timers) except for runUntil's time-out, which is real time.
    //
    // Runs the loop in `mode` for at most `seconds` (clock time; the platform's interface
    // names seconds). Returns Finished at once when nothing is scheduled in the mode; with
    // returnAfterSourceHandled, returns after the first source or performed block (timers do
    // not count).
    RunResult runInMode(std::string_view mode, double seconds, bool returnAfterSourceHandled);
    // Runs in the default mode for as long as anything is scheduled.
    void run();
    // Runs the loop in `mode` until `done` answers true or the real time-out passes (false).
    // Keeps waiting even when nothing is scheduled, since other threads may queue blocks.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5),
                  std::string_view mode = DefaultRunLoopMode);
    // Makes the innermost running invocation return Stopped; from any thread.
    void stop();

    std::string currentMode() const;
    // How many times the loop was run from outside any run of it (runInMode, runUntil): whoever
    // runs the loop has had it back in between, and may have done work of its own. From the
    // loop's own thread.
    uint64_t outermostRuns() const
    {
        std::lock_guard lock(m_mutex);
        return m_outermostRuns;
    }
    // The earliest fire date of a valid timer scheduled in the mode, if any.
    bool nextTimerFireDate(std::string_view mode, Date& out) const;
    bool hasWorkInMode(std::string_view mode) const;

    // A loop whose thread has ended serves nothing more; performs with wait return at once.
    bool isDead() const;

private:
    friend class Timer;
    friend class RunLoopSource;
    friend class Thread;
    friend struct ThreadLoopHolder;

    explicit RunLoop(bool isMain);
    static std::shared_ptr<RunLoop> makeLoop(bool isMain);

    // Looked up by string_view, so asking whether an entry serves a mode allocates nothing.
    using ModeSet = std::set<std::string, std::less<>>;
    struct Modes {
        ModeSet names;
    };
    struct TimerEntry {
        std::shared_ptr<Timer> timer;
        ModeSet modes;
    };
    // Timers are kept in order of their fire date on the monotonic line, then of their adding
    // (ties fire in the order added), so a turn finds the due ones at the front and a timer is
    // added, moved or removed in logarithmic time however many a loop holds.
    using TimerKey = std::pair<double, uint64_t>;
    struct SourceEntry {
        std::shared_ptr<RunLoopSource> source;
        ModeSet modes;
    };
    struct BlockEntry {
        std::function<void()> block;
        std::vector<std::string> modes;
        // Queued for the common modes (the usual case, kept without a list of names).
        bool common = false;
    };

    bool inMode(const ModeSet& modes, std::string_view mode) const;
    bool blockInMode(const BlockEntry& b, std::string_view mode) const;
    // Answers whether the block was queued (a dead loop takes none).
    bool enqueue(BlockEntry entry);
    bool hasWorkInModeLocked(std::string_view mode) const;
    // One pass: due timers, blocks, signalled sources, then a wait for descriptors, the
    // wake-up or the next timer (at most until the deadline on the clock's monotonic line, and
    // never longer than maxRealWait of real time). Answers whether a source or block was handled.
    bool runOnce(std::string_view mode, double deadline, std::chrono::nanoseconds maxRealWait);
    // What one pass holds until it ends: the timers it fired and the sources it looked at stay
    // alive until then, whatever their callbacks release.
    struct Pass {
        std::vector<std::shared_ptr<Timer>> due;
        std::vector<std::shared_ptr<RunLoopSource>> signalled;
        std::vector<std::shared_ptr<RunLoopSource>> watched; // descriptor sources of the mode
        std::vector<std::shared_ptr<RunLoopSource>> polled;
    };
    // The steps of a pass, in their order; those that answer whether they handled a block or a
    // source.
    void fireDueTimers(std::string_view mode, Pass& pass);
    void fireTimer(const std::shared_ptr<Timer>& timer);
    bool runPerformedBlocks(std::string_view mode);
    bool performSignalledSources(std::string_view mode, Pass& pass);
    std::chrono::nanoseconds waitTime(std::string_view mode, double deadline,
                                      std::chrono::nanoseconds maxRealWait) const;
    std::chrono::nanoseconds lookBeforeSleeping(std::chrono::nanoseconds wait);
    bool pollSources(Pass& pass, std::chrono::nanoseconds wait);
    // The blocks waiting for the loop to be idle, at the end of a pass in `mode` that handled nothing.
    void runIdleBlocks(std::string_view mode);
    void dropInvalidSources();
    void checkThread(const CallSite& where) const;
    void removeTimerEverywhere(const Timer* timer);
    // The timer's fire date changed: it takes its new place in the order (and, with `wake`,
    // the loop looks again when its next fire is).
    void timerMoved(const Timer* timer, bool wake = true);
    // The first timer in fire-date order that is valid and scheduled in the mode, or null.
    const TimerEntry* firstTimerInModeLocked(std::string_view mode) const;
    void markDead();

    const bool m_isMain;
    // A worker's loop is made on its own thread (the main loop is checked as the main thread's).
    ThreadChecker m_thread;
    int m_wakeFd = -1;
    // Set while the loop's thread is awake (it looks for work before it sleeps) or a wake-up
    // is written and not yet read, so performing on a busy loop costs no write and a burst of
    // performed blocks one wake of the loop's thread rather than one each.
    std::atomic<bool> m_wakePending{false};
    // Every wakeUp() counts here before it looks at m_wakePending; a loop about to sleep first
    // clears m_wakePending, then sleeps only if no call came since it last looked.
    std::atomic<uint64_t> m_wakeCalls{0};
    uint64_t m_wakeCallsSeen = 0; // the loop's thread only
    uint64_t m_clockToken = 0;
    mutable std::mutex m_mutex;
    // Performed blocks have a lock of their own, held only to queue or take one: a thread that
    // performs a stream of blocks and the loop that runs them meet for a moment, never in the
    // kernel. Taken after m_mutex when both are held; the common modes and m_dead change
    // under both.
    class BlockLock {
    public:
        void lock()
        {
            for (unsigned spins = 0; m_held.exchange(true, std::memory_order_acquire); ++spins)
                while (m_held.load(std::memory_order_relaxed))
                    if (++spins % 128 == 0)
                        std::this_thread::yield();
        }
        void unlock() { m_held.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> m_held{false};
    };
    mutable BlockLock m_blockLock;
    ModeSet m_commonModes;
    std::map<TimerKey, TimerEntry> m_timers;
    std::unordered_map<const Timer*, TimerKey> m_timerKeys;
    uint64_t m_timersAdded = 0;
    std::vector<SourceEntry> m_sources;
    std::deque<BlockEntry> m_blocks;
    std::vector<std::function<void()>> m_idleBlocks; // under m_mutex
    std::vector<std::string> m_modeStack;
    uint64_t m_outermostRuns = 0;
    int m_stopRequests = 0;
    bool m_dead = false;
};

} // namespace Foundation
