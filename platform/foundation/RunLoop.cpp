#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Foundation {

namespace {

// A turn with no time limit of its own (centuries of clock time).
constexpr double RunForever = 1.0e10;

// How long a loop that may run on several processors looks for new work before it sleeps.
constexpr std::chrono::microseconds LookBeforeSleep{50};

// Whether this thread may run on more than one processor (read once a thread: a process pinned
// to one, as `taskset -c 0` pins it, stays so).
bool mayRunOnSeveralProcessors()
{
    thread_local const bool several = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        return sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) > 1;
    }();
    return several;
}

} // namespace

// Marks a worker thread's loop dead when the thread ends.
struct ThreadLoopHolder {
    std::shared_ptr<RunLoop> loop;
    ~ThreadLoopHolder();
};

namespace {
thread_local ThreadLoopHolder t_holder;
} // namespace

RunLoop::RunLoop(bool isMain) : m_isMain(isMain)
{
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_commonModes = {DefaultRunLoopMode, TrackingRunLoopMode};
}

RunLoop::~RunLoop()
{
    if (m_clockToken)
        Clock::unsubscribe(m_clockToken);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

std::shared_ptr<RunLoop> RunLoop::makeLoop(bool isMain)
{
    std::shared_ptr<RunLoop> loop(new RunLoop(isMain));
    std::weak_ptr<RunLoop> weak = loop;
    loop->m_clockToken = Clock::subscribe([weak] {
        if (auto l = weak.lock())
            l->wakeUp();
    });
    return loop;
}

RunLoop& RunLoop::main()
{
    static NoDestructor<std::shared_ptr<RunLoop>> s_main(makeLoop(true));
    return **s_main;
}

RunLoop& RunLoop::current()
{
    if (Thread::isMainThread())
        return main();
    if (!t_holder.loop)
        t_holder.loop = makeLoop(false);
    return *t_holder.loop;
}

ThreadLoopHolder::~ThreadLoopHolder()
{
    if (loop)
        loop->markDead();
}

void RunLoop::markDead()
{
    std::map<TimerKey, TimerEntry> timers;
    std::vector<SourceEntry> sources;
    std::deque<BlockEntry> blocks;
    std::vector<std::function<void()>> idleBlocks;
    {
        std::lock_guard lock(m_mutex);
        std::lock_guard blockLock(m_blockLock);
        m_dead = true;
        idleBlocks.swap(m_idleBlocks);
        timers.swap(m_timers);
        m_timerKeys.clear();
        sources.swap(m_sources);
        blocks.swap(m_blocks);
    }
    for (auto& s : sources)
        s.source->detach(this);
    // Timers, sources and blocks are released here, outside the lock.
}

bool RunLoop::isDead() const
{
    std::lock_guard lock(m_mutex);
    return m_dead;
}

bool RunLoop::inMode(const ModeSet& modes, std::string_view mode) const
{
    if (modes.find(mode) != modes.end())
        return true;
    return modes.find(std::string_view(RunLoopCommonModes)) != modes.end() &&
           m_commonModes.find(mode) != m_commonModes.end();
}

bool RunLoop::blockInMode(const BlockEntry& b, std::string_view mode) const
{
    if (b.common && m_commonModes.find(mode) != m_commonModes.end())
        return true;
    for (const auto& m : b.modes) {
        if (m == mode)
            return true;
        if (m == RunLoopCommonModes && m_commonModes.find(mode) != m_commonModes.end())
            return true;
    }
    return false;
}

void RunLoop::addCommonMode(std::string_view mode)
{
    std::lock_guard lock(m_mutex);
    std::lock_guard blockLock(m_blockLock);
    m_commonModes.insert(std::string(mode));
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, std::string_view mode)
{
    if (!timer || !timer->isValid())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_dead)
            return;
        if (auto known = m_timerKeys.find(timer.get()); known != m_timerKeys.end()) {
            m_timers.at(known->second).modes.insert(std::string(mode));
        } else {
            TimerKey key{timer->fireMonotonic(), m_timersAdded++};
            m_timers.emplace(key, TimerEntry{timer, {std::string(mode)}});
            m_timerKeys.emplace(timer.get(), key);
        }
    }
    timer->attach(self<RunLoop>());
    // The timer may have been invalidated meanwhile; it then removes itself from its loops,
    // but this loop may not have been among them yet.
    if (!timer->isValid())
        removeTimerEverywhere(timer.get());
    wakeUp();
}

void RunLoop::removeTimer(const std::shared_ptr<Timer>& timer, std::string_view mode)
{
    std::shared_ptr<Timer> keep; // released outside the lock
    std::lock_guard lock(m_mutex);
    auto known = m_timerKeys.find(timer.get());
    if (known == m_timerKeys.end())
        return;
    auto it = m_timers.find(known->second);
    it->second.modes.erase(std::string(mode));
    if (it->second.modes.empty()) {
        keep = std::move(it->second.timer);
        m_timers.erase(it);
        m_timerKeys.erase(known);
    }
    // keep is destroyed after the lock guard (declared first)
}

void RunLoop::removeTimerEverywhere(const Timer* timer)
{
    std::shared_ptr<Timer> keep; // released outside the lock
    std::lock_guard lock(m_mutex);
    auto known = m_timerKeys.find(timer);
    if (known == m_timerKeys.end())
        return;
    auto it = m_timers.find(known->second);
    keep = std::move(it->second.timer);
    m_timers.erase(it);
    m_timerKeys.erase(known);
    // keep is destroyed after the lock guard (declared first)
}

void RunLoop::timerMoved(const Timer* timer, bool wake)
{
    {
        std::lock_guard lock(m_mutex);
        auto known = m_timerKeys.find(timer);
        if (known == m_timerKeys.end())
            return;
        double fire = timer->fireMonotonic();
        if (fire != known->second.first) {
            auto node = m_timers.extract(known->second);
            // The order of adding stays: ties keep firing in the order the timers were added.
            node.key().first = fire;
            known->second = node.key();
            m_timers.insert(std::move(node));
        }
    }
    if (wake)
        wakeUp();
}

const RunLoop::TimerEntry* RunLoop::firstTimerInModeLocked(std::string_view mode) const
{
    for (const auto& [key, e] : m_timers)
        if (inMode(e.modes, mode) && e.timer->isValid())
            return &e;
    return nullptr;
}

void RunLoop::addSource(const std::shared_ptr<RunLoopSource>& source, std::string_view mode)
{
    if (!source)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_dead)
            return;
        auto it =
            std::find_if(m_sources.begin(), m_sources.end(), [&](auto& e) { return e.source == source; });
        if (it == m_sources.end())
            m_sources.push_back({source, {std::string(mode)}});
        else
            it->modes.insert(std::string(mode));
    }
    source->attach(self<RunLoop>());
    wakeUp();
}

void RunLoop::removeSource(const std::shared_ptr<RunLoopSource>& source, std::string_view mode)
{
    bool detached = false;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_sources.begin(); it != m_sources.end(); ++it) {
            if (it->source == source) {
                it->modes.erase(std::string(mode));
                if (it->modes.empty()) {
                    m_sources.erase(it);
                    detached = true;
                }
                break;
            }
        }
    }
    if (detached)
        source->detach(this);
    wakeUp();
}

bool RunLoop::containsSource(const std::shared_ptr<RunLoopSource>& source, std::string_view mode) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& e : m_sources)
        if (e.source == source)
            return inMode(e.modes, mode);
    return false;
}

void RunLoop::perform(std::function<void()> block, std::vector<std::string> modes)
{
    if (enqueue({std::move(block), std::move(modes)}))
        wakeUp();
}

void RunLoop::perform(std::function<void()> block)
{
    if (enqueue({std::move(block), {}, true}))
        wakeUp();
}

void RunLoop::performWithoutWakeUp(std::function<void()> block)
{
    enqueue({std::move(block), {}, true});
}

bool RunLoop::enqueue(BlockEntry entry)
{
    std::lock_guard lock(m_blockLock);
    if (m_dead)
        return false;
    m_blocks.push_back(std::move(entry));
    return true;
}

std::shared_ptr<Timer> RunLoop::performAfterDelay(const void* target, double delay,
                                                  std::function<void()> block, std::vector<std::string> modes)
{
    auto timer = Timer::create(delay, false, [block = std::move(block)](Timer&) { block(); });
    timer->setTarget(target);
    for (const auto& m : modes)
        addTimer(timer, m);
    return timer;
}

void RunLoop::cancelPreviousPerformRequests(const void* target)
{
    std::vector<std::shared_ptr<Timer>> cancel;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [key, e] : m_timers)
            if (e.timer->target() == target && target)
                cancel.push_back(e.timer);
    }
    for (auto& t : cancel)
        t->invalidate();
}

void RunLoop::performWhenIdle(std::function<void()> block)
{
    checkThread(CallSite());
    std::lock_guard lock(m_mutex);
    if (!m_dead)
        m_idleBlocks.push_back(std::move(block));
}

void RunLoop::wakeUp()
{
    m_wakeCalls.fetch_add(1);
    if (m_wakeFd >= 0 && !m_wakePending.exchange(true)) {
        uint64_t one = 1;
        ssize_t r = ::write(m_wakeFd, &one, sizeof one);
        (void)r;
    }
}

bool RunLoop::hasWorkInModeLocked(std::string_view mode) const
{
    if (firstTimerInModeLocked(mode))
        return true;
    if (!m_idleBlocks.empty() && m_commonModes.find(mode) != m_commonModes.end())
        return true;
    for (const auto& e : m_sources)
        if (inMode(e.modes, mode) && e.source->isValid())
            return true;
    std::lock_guard blockLock(m_blockLock);
    for (const auto& b : m_blocks)
        if (blockInMode(b, mode))
            return true;
    return false;
}

bool RunLoop::hasWorkInMode(std::string_view mode) const
{
    std::lock_guard lock(m_mutex);
    return hasWorkInModeLocked(mode);
}

bool RunLoop::nextTimerFireDate(std::string_view mode, Date& out) const
{
    std::lock_guard lock(m_mutex);
    const TimerEntry* first = firstTimerInModeLocked(mode);
    if (first)
        out = Date(Clock::now() + (first->timer->fireMonotonic() - Clock::monotonic()));
    return first != nullptr;
}

std::string RunLoop::currentMode() const
{
    std::lock_guard lock(m_mutex);
    return m_modeStack.empty() ? std::string() : m_modeStack.back();
}

bool RunLoop::runOnce(std::string_view mode, double deadline, std::chrono::nanoseconds maxRealWait)
{
    // Awake: wakeUp() need not write until this pass is about to sleep (see lookBeforeSleeping).
    m_wakePending.store(true);
    Pass pass;
    fireDueTimers(mode, pass);
    bool handled = runPerformedBlocks(mode);
    if (performSignalledSources(mode, pass))
        handled = true;
    std::chrono::nanoseconds wait{0};
    if (!handled)
        wait = waitTime(mode, deadline, maxRealWait);
    if (wait > std::chrono::nanoseconds::zero())
        wait = lookBeforeSleeping(wait);
    if (pollSources(pass, wait))
        handled = true;
    dropInvalidSources();
    if (!handled)
        runIdleBlocks(mode);
    return handled;
}

void RunLoop::runIdleBlocks(std::string_view mode)
{
    std::vector<std::function<void()>> blocks;
    {
        std::lock_guard lock(m_mutex);
        if (m_idleBlocks.empty() || m_commonModes.find(mode) == m_commonModes.end())
            return;
        blocks.swap(m_idleBlocks);
    }
    for (auto& block : blocks)
        block();
}

// Timers that are due, earliest first (the store's order), as they were when the pass began.
void RunLoop::fireDueTimers(std::string_view mode, Pass& pass)
{
    double now = Clock::monotonic();
    std::vector<std::shared_ptr<Timer>>& due = pass.due;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [key, e] : m_timers) {
            if (key.first > now)
                break;
            if (!inMode(e.modes, mode))
                continue;
            std::lock_guard tlock(e.timer->m_mutex);
            if (e.timer->m_valid && !e.timer->m_firing && e.timer->m_fireMono <= now)
                due.push_back(e.timer);
        }
    }
    for (auto& t : due)
        fireTimer(t);
}

void RunLoop::fireTimer(const std::shared_ptr<Timer>& t)
{
    Timer::Callback cb;
    double scheduledFire;
    {
        std::lock_guard tlock(t->m_mutex);
        if (!t->m_valid || t->m_firing)
            return;
        t->m_firing = true;
        cb = t->m_callback;
        scheduledFire = t->m_fireMono;
    }
    if (cb)
        cb(*t);
    bool invalidateNow = false;
    bool moved = false;
    Timer::Callback dropped;
    {
        std::lock_guard tlock(t->m_mutex);
        t->m_firing = false;
        if (!t->m_valid) {
            dropped.swap(t->m_callback);
        } else if (!t->m_repeats) {
            invalidateNow = true;
        } else if (t->m_fireMono == scheduledFire) {
            // Next fire one interval on; fires missed while behind are skipped.
            double after = Clock::monotonic();
            double next = scheduledFire + t->m_interval;
            if (next <= after)
                next =
                    scheduledFire + t->m_interval * (std::floor((after - scheduledFire) / t->m_interval) + 1);
            t->m_fireMono = next;
            moved = true;
        }
    }
    if (invalidateNow)
        t->invalidate();
    else if (moved)
        timerMoved(t.get(), false); // this pass looks at the timers again before it sleeps
}

// Performed blocks, one at a time (a block may run the loop nested and wait for a later one),
// at most as many as were queued when the pass began. Each is the first in the line scheduled
// in this mode, so blocks of one mode run in the order they were performed.
bool RunLoop::runPerformedBlocks(std::string_view mode)
{
    bool handled = false;
    size_t budget;
    {
        std::lock_guard lock(m_blockLock);
        budget = m_blocks.size();
    }
    while (budget-- > 0) {
        std::function<void()> block;
        {
            std::lock_guard lock(m_blockLock);
            auto it =
                std::find_if(m_blocks.begin(), m_blocks.end(), [&](auto& b) { return blockInMode(b, mode); });
            if (it == m_blocks.end())
                break;
            block = std::move(it->block);
            m_blocks.erase(it);
        }
        block();
        handled = true;
    }
    return handled;
}

// Signalled sources are performed; the mode's descriptor sources are kept for the poll.
bool RunLoop::performSignalledSources(std::string_view mode, Pass& pass)
{
    bool handled = false;
    auto& watched = pass.watched;
    auto& signalled = pass.signalled;
    {
        std::lock_guard lock(m_mutex);
        for (auto& e : m_sources) {
            if (!inMode(e.modes, mode))
                continue;
            if (e.source->fd() >= 0)
                watched.push_back(e.source);
            else if (e.source->isSignalled())
                signalled.push_back(e.source);
        }
    }
    for (auto& s : signalled) {
        if (s->takeSignal()) {
            s->performSignalled();
            handled = true;
        }
    }
    return handled;
}

// How long a pass that handled nothing may sleep: until the next timer or the deadline, none
// at all while blocks or signalled sources of the mode wait.
std::chrono::nanoseconds RunLoop::waitTime(std::string_view mode, double deadline,
                                           std::chrono::nanoseconds maxRealWait) const
{
    double until = deadline;
    bool pendingWork = false;
    {
        std::lock_guard lock(m_mutex);
        if (const TimerEntry* first = firstTimerInModeLocked(mode))
            until = std::min(until, first->timer->fireMonotonic());
        {
            std::lock_guard blockLock(m_blockLock);
            for (auto& b : m_blocks)
                if (blockInMode(b, mode)) {
                    pendingWork = true;
                    break;
                }
        }
        for (auto& e : m_sources)
            if (inMode(e.modes, mode) && e.source->fd() < 0 && e.source->isSignalled())
                pendingWork = true;
    }
    if (pendingWork)
        return std::chrono::nanoseconds::zero();
    return std::min(Clock::realWaitFor(until), maxRealWait);
}

// Before sleeping for `wait`: answers the wait, or none when work came meanwhile. Where the
// thread may run on several processors, the loop first looks for work for a few tens of
// microseconds: a hand-off from a thread on another processor then needs no wake-up, which
// costs far more than the look when threads sit on different processors. On one processor the
// loop never looks: the thread bringing the work needs the processor the loop would hold, so
// every look would delay it by the whole look, once per hand-off. A step that queues several
// blocks wakes the loop once (see performWithoutWakeUp), and a loop that is awake takes
// whatever was queued meanwhile.
std::chrono::nanoseconds RunLoop::lookBeforeSleeping(std::chrono::nanoseconds wait)
{
    if (mayRunOnSeveralProcessors()) {
        auto lookUntil = std::chrono::steady_clock::now() + LookBeforeSleep;
        for (unsigned turn = 1; m_wakeCalls.load(std::memory_order_relaxed) == m_wakeCallsSeen; ++turn)
            if (turn % 64 == 0 && std::chrono::steady_clock::now() >= lookUntil)
                break;
    }
    // From here on a wake-up is written; anything that called wakeUp() since the loop last
    // looked (work performed, a source signalled, a timer added, a stop asked for) turns
    // this pass's wait into a look.
    m_wakePending.store(false);
    uint64_t calls = m_wakeCalls.load();
    if (calls != m_wakeCallsSeen)
        wait = std::chrono::nanoseconds::zero();
    m_wakeCallsSeen = calls;
    return wait;
}

// Waits at most `wait` for the descriptors, a wake-up or nothing, and performs the sources
// that became ready.
bool RunLoop::pollSources(Pass& pass, std::chrono::nanoseconds wait)
{
    bool handled = false;
    std::vector<pollfd> fds;
    fds.reserve(pass.watched.size() + 1);
    fds.push_back({m_wakeFd, POLLIN, 0});
    auto& polled = pass.polled;
    for (auto& s : pass.watched) {
        short ev = s->events();
        if (!s->isValid() || ev == 0)
            continue;
        short pev = 0;
        if (ev & RunLoopSource::Readable)
            pev |= POLLIN;
        if (ev & RunLoopSource::Writable)
            pev |= POLLOUT;
        fds.push_back({s->fd(), pev, 0});
        polled.push_back(s);
    }
    int timeoutMs = int(
        std::chrono::duration_cast<std::chrono::milliseconds>(wait + std::chrono::microseconds(999)).count());
    int n = ::poll(fds.data(), fds.size(), timeoutMs);
    // Awake again: what the sources performed below add or perform on this loop is seen by the
    // next pass's look before sleeping, so it writes no wake-up of the thread to itself.
    m_wakePending.store(true);
    if (n > 0) {
        if (fds[0].revents & POLLIN) {
            uint64_t v;
            while (::read(m_wakeFd, &v, sizeof v) > 0) {
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            short r = fds[i].revents;
            if (!r)
                continue;
            short ready = 0;
            if (r & (POLLIN | POLLHUP | POLLERR | POLLNVAL))
                ready |= RunLoopSource::Readable;
            if (r & (POLLOUT | POLLERR | POLLHUP))
                ready |= RunLoopSource::Writable;
            ready &= short(polled[i - 1]->events() | RunLoopSource::Readable);
            if (ready) {
                polled[i - 1]->performReady(ready);
                handled = true;
            }
        }
    }
    return handled;
}

// Sources invalidated by their owners leave the loop.
void RunLoop::dropInvalidSources()
{
    std::vector<SourceEntry> gone;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_sources.begin(); it != m_sources.end();) {
            if (!it->source->isValid()) {
                gone.push_back(std::move(*it));
                it = m_sources.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& g : gone)
        g.source->detach(this);
}

void RunLoop::checkThread(const CallSite& where) const
{
    if (m_isMain)
        checkMainThread(where);
    else
        m_thread.check(where);
}

RunLoop::RunResult RunLoop::runInMode(std::string_view mode, double seconds, bool returnAfterSourceHandled)
{
    checkThread(CallSite());
    {
        std::lock_guard lock(m_mutex);
        if (m_dead || !hasWorkInModeLocked(mode))
            return RunResult::Finished;
        m_outermostRuns += m_modeStack.empty();
        m_modeStack.emplace_back(mode);
    }
    double deadline = Clock::monotonic() + std::max(0.0, seconds);
    RunResult result;
    for (;;) {
        bool handled = runOnce(mode, deadline, std::chrono::hours(1));
        std::lock_guard lock(m_mutex);
        if (m_stopRequests > 0) {
            --m_stopRequests;
            result = RunResult::Stopped;
            break;
        }
        if (returnAfterSourceHandled && handled) {
            result = RunResult::HandledSource;
            break;
        }
        if (Clock::monotonic() >= deadline) {
            result = RunResult::TimedOut;
            break;
        }
        if (m_dead || !hasWorkInModeLocked(mode)) {
            result = RunResult::Finished;
            break;
        }
    }
    std::lock_guard lock(m_mutex);
    m_modeStack.pop_back();
    return result;
}

void RunLoop::run()
{
    // Turn after turn (a stop ends one turn, not the run) until nothing is scheduled.
    while (runInMode(DefaultRunLoopMode, RunForever, true) != RunResult::Finished) {
    }
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_modeStack.empty())
            return;
        ++m_stopRequests;
    }
    wakeUp();
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                       std::string_view mode)
{
    checkThread(CallSite());
    auto end = std::chrono::steady_clock::now() + timeout;
    {
        std::lock_guard lock(m_mutex);
        m_outermostRuns += m_modeStack.empty();
        m_modeStack.emplace_back(mode);
    }
    bool ok = true;
    while (!done()) {
        auto now = std::chrono::steady_clock::now();
        if (now >= end) {
            ok = false;
            break;
        }
        auto slice = std::min<std::chrono::nanoseconds>(end - now, std::chrono::milliseconds(20));
        runOnce(mode, Clock::monotonic() + 3600.0, slice);
    }
    std::lock_guard lock(m_mutex);
    m_modeStack.pop_back();
    return ok;
}

} // namespace Foundation
