#include "platform/foundation/OperationQueue.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <algorithm>

namespace Foundation {

namespace {

thread_local OperationQueue* t_currentQueue = nullptr;

struct CurrentQueueScope {
    OperationQueue* previous;
    explicit CurrentQueueScope(OperationQueue* q) : previous(t_currentQueue) { t_currentQueue = q; }
    ~CurrentQueueScope() { t_currentQueue = previous; }
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;
};

// Without a set limit the queue runs this many at once.
constexpr int kSystemMaxConcurrent = 64;

Dispatch::Priority dispatchPriority(Operation::QueuePriority p)
{
    if (p >= Operation::QueuePriority::High)
        return Dispatch::Priority::High;
    if (p <= Operation::QueuePriority::Low)
        return Dispatch::Priority::Low;
    return Dispatch::Priority::Default;
}

} // namespace

OperationQueue::OperationQueue(std::string name, bool isMain) : m_isMain(isMain), m_name(std::move(name))
{
    if (isMain)
        m_maxConcurrent = 1;
}

std::shared_ptr<OperationQueue> OperationQueue::create(std::string name)
{
    return std::make_shared<OperationQueue>(std::move(name), false);
}

std::shared_ptr<OperationQueue> OperationQueue::mainQueue()
{
    static NoDestructor<std::shared_ptr<OperationQueue>> s_main(
        std::make_shared<OperationQueue>("NSOperationQueue Main Queue", true));
    return *s_main;
}

std::shared_ptr<OperationQueue> OperationQueue::currentQueue()
{
    if (t_currentQueue)
        return t_currentQueue->self<OperationQueue>();
    if (Thread::isMainThread())
        return mainQueue();
    return nullptr;
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation)
{
    if (!operation)
        return;
    auto refuse = [&] {
        if (operation->isFinished() || operation->isExecuting())
            Exception::raise(InvalidArgumentException,
                             "operation is finished or executing and cannot be enqueued");
        for (auto& e : m_entries)
            if (e.operation == operation)
                Exception::raise(InvalidArgumentException, "operation is already enqueued on a queue");
    };
    {
        std::lock_guard lock(m_mutex);
        refuse();
    }
    // The queue hears of the operation's end before the operation can start: once its entry is
    // in, another thread's scheduling may start it at once, and an end the queue missed would
    // hold its count of running operations up (on the main queue, the next operations would
    // then leave the main thread's line and lose their places).
    std::weak_ptr<OperationQueue> weak = self<OperationQueue>();
    const Operation* raw = operation.get();
    operation->addFinishObserver([weak, raw] {
        if (auto q = weak.lock())
            q->operationFinished(raw);
    });
    operation->addReadinessObserver([weak] {
        if (auto q = weak.lock())
            q->schedule();
    });
    for (auto& dep : operation->dependencies()) {
        dep->addFinishObserver([weak] {
            if (auto q = weak.lock())
                q->schedule();
        });
    }
    size_t count;
    {
        std::lock_guard lock(m_mutex);
        refuse();
        m_entries.push_back({operation, m_nextOrder++});
        count = m_entries.size();
    }
    notifyCount(count);
    schedule();
}

void OperationQueue::addOperations(const std::vector<std::shared_ptr<Operation>>& operations,
                                   bool waitUntilFinished)
{
    for (auto& op : operations)
        addOperation(op);
    if (waitUntilFinished)
        for (auto& op : operations)
            op->waitUntilFinished();
}

void OperationQueue::addOperationWithBlock(std::function<void()> block)
{
    addOperation(BlockOperation::create(std::move(block)));
}

void OperationQueue::schedule()
{
    if (m_isMain) {
        scheduleOnMain();
        return;
    }
    std::vector<std::shared_ptr<Operation>> toStart;
    {
        std::lock_guard lock(m_mutex);
        if (m_suspended)
            return;
        int limit = m_maxConcurrent < 0 ? kSystemMaxConcurrent : m_maxConcurrent;
        while (m_running < limit) {
            Entry* best = nullptr;
            for (auto& e : m_entries) {
                if (e.started || !e.operation->isReady())
                    continue;
                if (!best || e.operation->queuePriority() > best->operation->queuePriority())
                    best = &e;
            }
            if (!best)
                break;
            best->started = true;
            ++m_running;
            toStart.push_back(best->operation);
        }
    }
    for (auto& op : toStart)
        runOperation(op);
}

void OperationQueue::runOperation(const std::shared_ptr<Operation>& operation)
{
    Dispatch::Queue::global(dispatchPriority(operation->queuePriority()))
        .async([self = self<OperationQueue>(), operation] {
            CurrentQueueScope scope(self.get());
            operation->start();
        });
}

// Each ready operation of the main queue takes its place in the main run loop's line at once,
// and under the lock, so one added from a thread is in the line before addOperation returns:
// behind whatever that thread posted to the main thread before, ahead of whatever it posts
// after, whichever way it posts. The main thread runs one block at a time, so its operations
// never overlap; one whose turn comes while a concurrent operation still executes (or while
// the queue is suspended) leaves the line and is posted again when that one finishes.
void OperationQueue::scheduleOnMain()
{
    std::lock_guard lock(m_mutex);
    if (m_suspended)
        return;
    for (auto& e : m_entries) {
        if (e.posted || e.started || !e.operation->isReady())
            continue;
        e.posted = true;
        RunLoop::main().perform(
            [self = self<OperationQueue>(), operation = e.operation] { self->startOnMain(operation); });
    }
}

void OperationQueue::startOnMain(const std::shared_ptr<Operation>& operation)
{
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](auto& e) { return e.operation == operation; });
        if (it == m_entries.end() || it->started)
            return;
        it->posted = false;
        if (m_suspended || m_running > 0)
            return;
        it->started = true;
        ++m_running;
    }
    CurrentQueueScope scope(this);
    operation->start();
}

void OperationQueue::operationFinished(const Operation* operation)
{
    std::shared_ptr<Operation> keep; // released outside the lock
    size_t count;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](auto& e) { return e.operation.get() == operation; });
        if (it == m_entries.end())
            return;
        if (it->started)
            --m_running;
        keep = std::move(it->operation);
        m_entries.erase(it);
        count = m_entries.size();
        if (m_entries.empty())
            m_emptyCv.notify_all();
    }
    notifyCount(count);
    schedule();
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_isMain)
            return;
        m_maxConcurrent = count;
    }
    schedule();
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(m_mutex);
    return m_suspended;
}

void OperationQueue::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(m_mutex);
        m_suspended = suspended;
    }
    if (!suspended)
        schedule();
}

void OperationQueue::cancelAllOperations()
{
    for (auto& op : operations())
        op->cancel();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<Operation>> out;
    out.reserve(m_entries.size());
    for (auto& e : m_entries)
        out.push_back(e.operation);
    return out;
}

size_t OperationQueue::operationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void OperationQueue::setOperationCountObserver(std::function<void(size_t)> observer)
{
    std::lock_guard lock(m_observerMutex);
    m_countObserver =
        observer ? std::make_shared<const std::function<void(size_t)>>(std::move(observer)) : nullptr;
}

void OperationQueue::notifyCount(size_t count)
{
    std::shared_ptr<const std::function<void(size_t)>> observer;
    {
        std::lock_guard lock(m_observerMutex);
        observer = m_countObserver;
    }
    if (observer)
        (*observer)(count);
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(m_mutex);
    m_emptyCv.wait(lock, [&] { return m_entries.empty(); });
}

std::string OperationQueue::name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void OperationQueue::setName(std::string name)
{
    std::lock_guard lock(m_mutex);
    m_name = std::move(name);
}

} // namespace Foundation
