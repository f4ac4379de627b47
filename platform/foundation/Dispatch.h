// Queues of work, as the platform's dispatch library offers them: the main queue (served by
// the main run loop), global concurrent queues by priority (a shared pool of worker threads
// that grows while every worker is busy), serial queues that run one block at a time in
// order, groups, semaphores and timers. Delays and time-outs wait on Clock, so a test's
// manual clock drives them.
//
// The main queue and the global queues live for the whole process and are answered by
// reference (`Dispatch::Queue::main().async(...)`, the way new code posts to the main thread);
// serial queues are objects of their own, held by shared_ptr.
#pragma once

#include "platform/foundation/Object.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Dispatch {

enum class Priority { High = 2, Default = 0, Low = -2, Background = -3 };

// A time-out that never ends.
inline constexpr double Forever = -1.0;

// One queue; each kind (main, global concurrent, serial) is a class of its own behind this
// interface.
class Queue : public Foundation::Object {
public:
    static Queue& main();
    static Queue& global(Priority priority = Priority::Default);
    static std::shared_ptr<Queue> createSerial(std::string label, Priority priority = Priority::Default);
    // The queue whose block the calling thread is running (innermost), or none.
    static std::shared_ptr<Queue> current();

    virtual void async(std::function<void()> block) = 0;
    // Runs the block and returns when it has run. On a serial queue it waits its turn; on a
    // concurrent queue it runs on the calling thread. A sync onto the queue the caller is
    // already running on would never return: that raises instead.
    virtual void sync(const std::function<void()>& block) = 0;
    // Runs the block on this queue once `seconds` have passed on the clock. On the main queue
    // this is the delayed road of the interface (a confirmation that goes after a moment, the
    // splash's timeline): it comes due in the common modes, so also while a finger tracks a
    // scroll. RunLoop::performAfterDelay is the platform's own delayed perform, kept for work
    // that is cancelled by target or confined to chosen modes.
    virtual void after(double seconds, std::function<void()> block);
    // Blocks queued while suspended wait until the matching resume (the main queue and the
    // global queues cannot be suspended: nothing happens).
    virtual void suspend() {}
    virtual void resume() {}

    // Whether the calling thread is running a block of this queue (directly or nested).
    virtual bool isCurrent() const;
    const std::string& label() const { return m_label; }
    Priority priority() const { return m_priority; }

protected:
    Queue(std::string label, Priority priority);
    // Runs `block` as a block of this queue (current for it, one work item of its thread).
    void runBlock(const std::function<void()>& block);
    [[noreturn]] void raiseSyncOntoCurrent() const;

private:
    const std::string m_label;
    const Priority m_priority;
};

// Runs `block` once per process for the flag, even when called from several threads at once.
void once(std::once_flag& flag, const std::function<void()>& block);

// Runs `cleanup` on the calling thread once the work item it is running on a shared worker thread
// ends (a block of a global or serial queue, and so an operation). State kept per thread (a
// thread dictionary entry) would otherwise outlive the work that made it and be served to an
// unrelated later block on the same worker. Answers false, registering nothing, on any other
// thread (the main thread, threads of their own) or outside a block.
bool atEndOfCurrentWorkItem(std::function<void()> cleanup);

// Blocks tracked together: wait for all of them, or be told when the last one left. Every
// block and notification the group queues holds the group, so dropping it early is harmless.
class Group : public Foundation::Object {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<Group> create();
    explicit Group(Key) {}

    void enter();
    // Raises on a leave without its enter.
    void leave();
    void async(Queue& queue, std::function<void()> block);
    // True when every entered block left before the time-out (seconds; Forever waits on).
    bool wait(double timeoutSeconds = Forever);
    // Runs `block` on `queue` once the group is empty (at once when it already is).
    void notify(Queue& queue, std::function<void()> block);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    long m_count = 0;
    std::vector<std::pair<std::shared_ptr<Queue>, std::function<void()>>> m_notify;
};

class Semaphore {
public:
    explicit Semaphore(long value = 0) : m_value(value) {}
    // Answers true when a waiter was woken.
    bool signal();
    // True when the semaphore was taken before the time-out (seconds; Forever waits on).
    bool wait(double timeoutSeconds = Forever);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    long m_value;
    long m_waiters = 0;
};

// A timer whose handler runs on a queue: first after `start` seconds, then every `interval`
// seconds (interval <= 0: once). A fire that comes while the previous handler is still
// queued is merged into it. Created suspended: call resume().
class TimerSource : public Foundation::Object {
public:
    static std::shared_ptr<TimerSource> create(Queue& queue, std::function<void()> handler);
    void setTimer(double start, double interval);
    void resume();
    void suspend();
    void cancel();
    bool isCancelled() const;
    void setCancelHandler(std::function<void()> handler);

    TimerSource(std::shared_ptr<Queue> queue, std::function<void()> handler);

private:
    void arm();
    void fire(uint64_t generation);

    std::shared_ptr<Queue> m_queue;
    std::function<void()> m_handler;
    std::function<void()> m_cancelHandler;
    mutable std::mutex m_mutex;
    double m_start = 0;
    double m_interval = 0;
    double m_nextFire = 0;
    bool m_armed = false;
    int m_suspendCount = 1;
    bool m_cancelled = false;
    bool m_handlerQueued = false;
    uint64_t m_generation = 0;
};

} // namespace Dispatch
