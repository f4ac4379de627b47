#include "platform/foundation/Dispatch.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <array>
#include <deque>
#include <exception>
#include <map>
#include <thread>

namespace Dispatch {

using Foundation::Clock;

namespace {

// Work-item bookkeeping of the shared worker threads (atEndOfCurrentWorkItem).
thread_local bool t_poolWorker = false;
thread_local int t_workItemDepth = 0;
thread_local std::vector<std::function<void()>> t_endOfWorkItem;

// Priorities from the highest: the order the pool serves its job lists in.
size_t priorityIndex(Priority p)
{
    switch (p) {
    case Priority::High:
        return 0;
    case Priority::Default:
        return 1;
    case Priority::Low:
        return 2;
    default:
        return 3;
    }
}

// The shared worker threads behind the global and concurrent queues. A worker is added
// whenever work arrives and none is idle (up to a limit), so blocks that wait on each
// other do not starve the pool.
class WorkerPool {
public:
    static WorkerPool& shared()
    {
        static Foundation::NoDestructor<WorkerPool> s_pool; // workers outlive static destruction
        return *s_pool;
    }

    void submit(Priority priority, std::function<void()> job)
    {
        std::unique_lock lock(m_mutex);
        m_jobs[priorityIndex(priority)].push_back(std::move(job));
        // A worker woken for an earlier job stays in the idle count until it takes the lock, so
        // the count alone would let two jobs share one worker; one job may wait for the other.
        // Every waiting job needs an idle worker of its own, else a new one.
        size_t waiting = 0;
        for (const auto& jobs : m_jobs)
            waiting += jobs.size();
        if (waiting > size_t(m_idle) && m_workers < kMaxWorkers) {
            ++m_workers;
            std::thread([this] { work(); }).detach();
        } else {
            m_cv.notify_one();
        }
    }

private:
    static constexpr int kMaxWorkers = 64;

    void work()
    {
        t_poolWorker = true;
        std::unique_lock lock(m_mutex);
        for (;;) {
            std::function<void()> job;
            for (auto& q : m_jobs) {
                if (!q.empty()) {
                    job = std::move(q.front());
                    q.pop_front();
                    break;
                }
            }
            if (!job) {
                ++m_idle;
                m_cv.wait(lock);
                --m_idle;
                continue;
            }
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::array<std::deque<std::function<void()>>, 4> m_jobs;
    int m_workers = 0;
    int m_idle = 0;
};

// One thread that waits on the clock for delayed work (dispatch "after" and timer sources
// on queues other than the main one).
class TimerService {
public:
    static TimerService& shared()
    {
        static Foundation::NoDestructor<TimerService> s_service;
        return *s_service;
    }

    void schedule(double deadline, std::function<void()> job)
    {
        std::lock_guard lock(m_mutex);
        m_entries.emplace(deadline, std::move(job));
        if (!m_started) {
            m_started = true;
            std::thread([this] { run(); }).detach();
        }
        m_cv.notify_all();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_entries.empty()) {
                m_cv.wait(lock);
                continue;
            }
            double first = m_entries.begin()->first;
            if (Clock::monotonic() < first) {
                Clock::waitUntil(m_cv, lock, first);
                continue;
            }
            std::vector<std::function<void()>> due;
            double now = Clock::monotonic();
            while (!m_entries.empty() && m_entries.begin()->first <= now) {
                due.push_back(std::move(m_entries.begin()->second));
                m_entries.erase(m_entries.begin());
            }
            lock.unlock();
            for (auto& job : due)
                job();
            due.clear();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::multimap<double, std::function<void()>> m_entries;
    bool m_started = false;
};

thread_local std::vector<Queue*> t_queueStack;

struct WorkItemScope {
    WorkItemScope() { ++t_workItemDepth; }
    ~WorkItemScope()
    {
        if (--t_workItemDepth != 0)
            return;
        // Clean-ups may register more (a clean-up that itself uses per-thread state).
        while (!t_endOfWorkItem.empty()) {
            auto cleanups = std::move(t_endOfWorkItem);
            t_endOfWorkItem.clear();
            for (auto& cleanup : cleanups)
                cleanup();
        }
    }
    WorkItemScope(const WorkItemScope&) = delete;
    WorkItemScope& operator=(const WorkItemScope&) = delete;
};

struct QueueScope {
    explicit QueueScope(Queue* q) { t_queueStack.push_back(q); }
    ~QueueScope() { t_queueStack.pop_back(); }
    QueueScope(const QueueScope&) = delete;
    QueueScope& operator=(const QueueScope&) = delete;
};

// The main queue: its blocks join the main run loop's one line of performed blocks (in the
// common modes), the line that performOnMain, RunLoop::main().perform and the main operation
// queue post into as well, so posts from one thread run in the order posted whatever spelling
// each used. The queue lives for the whole process, so its blocks need not hold it.
class MainQueue final : public Queue {
public:
    MainQueue() : Queue("com.apple.main-thread", Priority::Default) {}

    void async(std::function<void()> block) override
    {
        Foundation::RunLoop::main().perform([this, block = std::move(block)] { runBlock(block); });
    }

    void sync(const std::function<void()>& block) override
    {
        if (isCurrent())
            raiseSyncOntoCurrent();
        std::exception_ptr failure;
        Foundation::Thread::performOnMain(
            [&] {
                try {
                    runBlock(block);
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            true);
        if (failure)
            std::rethrow_exception(failure);
    }

    void after(double seconds, std::function<void()> block) override
    {
        Foundation::RunLoop::main().performAfterDelay(nullptr, seconds,
                                                      [this, block = std::move(block)] { runBlock(block); },
                                                      {Foundation::RunLoopCommonModes});
    }

    bool isCurrent() const override { return Foundation::Thread::isMainThread() || Queue::isCurrent(); }
};

// A global concurrent queue: each block goes to the worker pool at its priority. It lives
// for the whole process, so its blocks need not hold it.
class GlobalQueue final : public Queue {
public:
    GlobalQueue(std::string label, Priority priority) : Queue(std::move(label), priority) {}

    void async(std::function<void()> block) override
    {
        WorkerPool::shared().submit(priority(), [this, block = std::move(block)] { runBlock(block); });
    }

    void sync(const std::function<void()>& block) override { runBlock(block); }
};

// A serial queue: its blocks wait in its own list and one pool worker at a time drains it.
class SerialQueue final : public Queue {
public:
    SerialQueue(std::string label, Priority priority) : Queue(std::move(label), priority) {}

    void async(std::function<void()> block) override
    {
        bool start = false;
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(std::move(block));
            if (!m_draining && m_suspendCount == 0) {
                m_draining = true;
                start = true;
            }
        }
        if (start)
            submitDrain();
    }

    void sync(const std::function<void()>& block) override;

    void suspend() override
    {
        std::lock_guard lock(m_mutex);
        ++m_suspendCount;
    }

    void resume() override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_suspendCount == 0 || --m_suspendCount > 0)
                return;
            if (m_draining || m_pendingHead >= m_pending.size())
                return;
            m_draining = true;
        }
        submitDrain();
    }

private:
    void submitDrain()
    {
        WorkerPool::shared().submit(priority(), [self = self<SerialQueue>()] { self->drain(); });
    }

    void drain()
    {
        // A bounded batch, then back into the pool, so one busy queue cannot hold a worker forever.
        for (int n = 0; n < 64; ++n) {
            std::function<void()> block;
            {
                std::lock_guard lock(m_mutex);
                if (m_suspendCount > 0 || m_pendingHead >= m_pending.size()) {
                    if (m_pendingHead >= m_pending.size()) {
                        m_pending.clear();
                        m_pendingHead = 0;
                    }
                    m_draining = false;
                    return;
                }
                block = std::move(m_pending[m_pendingHead++]);
            }
            runBlock(block);
        }
        submitDrain();
    }

    std::mutex m_mutex;
    std::vector<std::function<void()>> m_pending;
    size_t m_pendingHead = 0;
    bool m_draining = false;
    int m_suspendCount = 0;
};

void SerialQueue::sync(const std::function<void()>& block)
{
    if (isCurrent())
        raiseSyncOntoCurrent();
    struct State {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::exception_ptr failure;
    };
    auto state = std::make_shared<State>();
    // The caller waits, so the block may use the caller's frame. It runs as a block of this
    // queue; the queues the caller is running stay "current" for it, as they are blocked.
    std::vector<Queue*> callerQueues = t_queueStack;
    async([state, &block, callerQueues] {
        struct CallerScopes {
            size_t n;
            // Beneath this queue's own entry, which stays the innermost.
            explicit CallerScopes(const std::vector<Queue*>& queues) : n(queues.size())
            {
                t_queueStack.insert(t_queueStack.end() - 1, queues.begin(), queues.end());
            }
            ~CallerScopes()
            {
                auto end = t_queueStack.end() - 1;
                t_queueStack.erase(end - long(n), end);
            }
        } scopes(callerQueues);
        try {
            block();
        } catch (...) {
            state->failure = std::current_exception();
        }
        std::lock_guard lock(state->m);
        state->done = true;
        state->cv.notify_all();
    });
    std::unique_lock lock(state->m);
    state->cv.wait(lock, [&] { return state->done; });
    if (state->failure)
        std::rethrow_exception(state->failure);
}

} // namespace

Queue::Queue(std::string label, Priority priority) : m_label(std::move(label)), m_priority(priority) {}

Queue& Queue::main()
{
    static Foundation::NoDestructor<std::shared_ptr<Queue>> s_main(std::make_shared<MainQueue>());
    return **s_main;
}

Queue& Queue::global(Priority priority)
{
    static Foundation::NoDestructor<std::array<std::shared_ptr<Queue>, 4>> s_queues(
        std::array<std::shared_ptr<Queue>, 4>{
            std::make_shared<GlobalQueue>("com.apple.root.high-priority", Priority::High),
            std::make_shared<GlobalQueue>("com.apple.root.default-priority", Priority::Default),
            std::make_shared<GlobalQueue>("com.apple.root.low-priority", Priority::Low),
            std::make_shared<GlobalQueue>("com.apple.root.background-priority", Priority::Background)});
    return *(*s_queues)[priorityIndex(priority)];
}

std::shared_ptr<Queue> Queue::createSerial(std::string label, Priority priority)
{
    return std::make_shared<SerialQueue>(std::move(label), priority);
}

std::shared_ptr<Queue> Queue::current()
{
    if (!t_queueStack.empty())
        return t_queueStack.back()->self<Queue>();
    if (Foundation::Thread::isMainThread())
        return main().self<Queue>();
    return nullptr;
}

bool Queue::isCurrent() const
{
    for (const Queue* q : t_queueStack)
        if (q == this)
            return true;
    return false;
}

void Queue::raiseSyncOntoCurrent() const
{
    Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                 "sync onto the queue the caller is running on (" + m_label + ")");
}

void Queue::runBlock(const std::function<void()>& block)
{
    QueueScope scope(this);
    WorkItemScope item;
    block();
}

void Queue::after(double seconds, std::function<void()> block)
{
    TimerService::shared().schedule(
        Clock::monotonic() + std::max(0.0, seconds),
        [self = self<Queue>(), block = std::move(block)]() mutable { self->async(std::move(block)); });
}

void once(std::once_flag& flag, const std::function<void()>& block)
{
    std::call_once(flag, block);
}

bool atEndOfCurrentWorkItem(std::function<void()> cleanup)
{
    if (!t_poolWorker || t_workItemDepth == 0)
        return false;
    t_endOfWorkItem.push_back(std::move(cleanup));
    return true;
}

// Group

std::shared_ptr<Group> Group::create()
{
    return std::make_shared<Group>(Key());
}

void Group::enter()
{
    std::lock_guard lock(m_mutex);
    ++m_count;
}

void Group::leave()
{
    std::vector<std::pair<std::shared_ptr<Queue>, std::function<void()>>> notify;
    {
        std::lock_guard lock(m_mutex);
        if (m_count <= 0)
            Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                         "unbalanced group leave");
        if (--m_count == 0) {
            notify.swap(m_notify);
            m_cv.notify_all();
        }
    }
    for (auto& [queue, block] : notify)
        queue->async(std::move(block));
}

void Group::async(Queue& queue, std::function<void()> block)
{
    enter();
    // The block holds the group: whoever dropped it, the leave still has a group to leave.
    queue.async([group = self<Group>(), block = std::move(block)] {
        try {
            block();
        } catch (...) {
            group->leave();
            throw;
        }
        group->leave();
    });
}

bool Group::wait(double timeoutSeconds)
{
    std::unique_lock lock(m_mutex);
    if (timeoutSeconds < 0) {
        m_cv.wait(lock, [&] { return m_count == 0; });
        return true;
    }
    double deadline = Clock::monotonic() + timeoutSeconds;
    while (m_count != 0) {
        if (Clock::waitUntil(m_cv, lock, deadline) && m_count != 0)
            return false;
    }
    return true;
}

void Group::notify(Queue& queue, std::function<void()> block)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_count != 0) {
            m_notify.emplace_back(queue.self<Queue>(), std::move(block));
            return;
        }
    }
    queue.async(std::move(block));
}

// Semaphore

bool Semaphore::signal()
{
    std::lock_guard lock(m_mutex);
    ++m_value;
    bool woke = m_waiters > 0;
    if (woke)
        m_cv.notify_one();
    return woke;
}

bool Semaphore::wait(double timeoutSeconds)
{
    std::unique_lock lock(m_mutex);
    if (m_value > 0) {
        --m_value;
        return true;
    }
    ++m_waiters;
    bool taken = false;
    if (timeoutSeconds < 0) {
        m_cv.wait(lock, [&] { return m_value > 0; });
        taken = true;
    } else {
        double deadline = Clock::monotonic() + timeoutSeconds;
        for (;;) {
            if (m_value > 0) {
                taken = true;
                break;
            }
            if (Clock::waitUntil(m_cv, lock, deadline) && m_value <= 0)
                break;
        }
    }
    --m_waiters;
    if (taken)
        --m_value;
    return taken;
}

// TimerSource

TimerSource::TimerSource(std::shared_ptr<Queue> queue, std::function<void()> handler)
    : m_queue(std::move(queue)), m_handler(std::move(handler))
{
}

std::shared_ptr<TimerSource> TimerSource::create(Queue& queue, std::function<void()> handler)
{
    return std::make_shared<TimerSource>(queue.self<Queue>(), std::move(handler));
}

void TimerSource::setTimer(double start, double interval)
{
    {
        std::lock_guard lock(m_mutex);
        m_start = start;
        m_interval = interval;
        m_nextFire = Clock::monotonic() + std::max(0.0, start);
        m_armed = true;
        ++m_generation;
    }
    arm();
}

void TimerSource::arm()
{
    uint64_t generation;
    double when;
    {
        std::lock_guard lock(m_mutex);
        if (!m_armed || m_cancelled || m_suspendCount > 0)
            return;
        generation = m_generation;
        when = m_nextFire;
    }
    std::weak_ptr<TimerSource> weak = self<TimerSource>();
    TimerService::shared().schedule(when, [weak, generation] {
        if (auto self = weak.lock())
            self->fire(generation);
    });
}

void TimerSource::fire(uint64_t generation)
{
    bool queueHandler = false;
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation || m_cancelled || m_suspendCount > 0)
            return;
        if (!m_handlerQueued) {
            m_handlerQueued = true;
            queueHandler = true;
        }
        if (m_interval > 0) {
            double now = Clock::monotonic();
            m_nextFire += m_interval;
            if (m_nextFire <= now)
                m_nextFire = now + m_interval;
        } else {
            m_armed = false;
        }
    }
    if (queueHandler) {
        m_queue->async([self = self<TimerSource>()] {
            {
                std::lock_guard lock(self->m_mutex);
                self->m_handlerQueued = false;
                if (self->m_cancelled)
                    return;
            }
            if (self->m_handler)
                self->m_handler();
        });
    }
    arm();
}

void TimerSource::resume()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_suspendCount == 0)
            return;
        if (--m_suspendCount > 0)
            return;
        ++m_generation;
    }
    arm();
}

void TimerSource::suspend()
{
    std::lock_guard lock(m_mutex);
    ++m_suspendCount;
    ++m_generation;
}

void TimerSource::cancel()
{
    std::function<void()> onCancel;
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return;
        m_cancelled = true;
        ++m_generation;
        onCancel = std::move(m_cancelHandler);
    }
    if (onCancel)
        m_queue->async(std::move(onCancel));
}

bool TimerSource::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void TimerSource::setCancelHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_cancelHandler = std::move(handler);
}

} // namespace Dispatch
