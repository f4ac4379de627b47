#include "platform/foundation/Operation.h"

#include <algorithm>
#include <utility>

namespace Foundation {

Operation::~Operation() = default;

void Operation::start()
{
    if (isFinished())
        return;
    if (!isCancelled()) {
        setExecuting(true);
        main();
        setExecuting(false);
    }
    setFinished(true);
}

void Operation::cancel()
{
    if (m_cancelled.exchange(true))
        return;
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard lock(m_mutex);
        observers = m_readinessObservers;
    }
    for (auto& o : observers)
        o();
}

void Operation::addReadinessObserver(std::function<void()> observer)
{
    std::lock_guard lock(m_mutex);
    m_readinessObservers.push_back(std::move(observer));
}

bool Operation::isExecuting() const
{
    std::lock_guard lock(m_mutex);
    return m_executing;
}

bool Operation::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

bool Operation::isReady() const
{
    if (isCancelled())
        return true;
    std::vector<std::shared_ptr<Operation>> deps = dependencies();
    return std::all_of(deps.begin(), deps.end(), [](auto& d) { return d->isFinished(); });
}

void Operation::addDependency(const std::shared_ptr<Operation>& operation)
{
    if (!operation || operation.get() == this)
        return;
    std::lock_guard lock(m_mutex);
    m_dependencies.push_back(operation);
}

void Operation::removeDependency(const std::shared_ptr<Operation>& operation)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_dependencies, [&](auto& w) { return w.lock() == operation; });
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<Operation>> out;
    for (auto& w : m_dependencies)
        if (auto d = w.lock())
            out.push_back(d);
    return out;
}

void Operation::setCompletionBlock(std::function<void()> block)
{
    std::lock_guard lock(m_mutex);
    m_completion = std::move(block);
}

std::string Operation::name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void Operation::setName(std::string name)
{
    std::lock_guard lock(m_mutex);
    m_name = std::move(name);
}

void Operation::waitUntilFinished()
{
    std::unique_lock lock(m_mutex);
    m_finishedCv.wait(lock, [&] { return m_finished; });
}

void Operation::addFinishObserver(std::function<void()> observer)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_finished) {
            m_finishObservers.push_back(std::move(observer));
            return;
        }
    }
    observer();
}

void Operation::setExecuting(bool executing)
{
    std::lock_guard lock(m_mutex);
    m_executing = executing;
}

void Operation::setFinished(bool finished)
{
    std::vector<std::function<void()>> observers;
    std::function<void()> completion;
    {
        std::lock_guard lock(m_mutex);
        if (!finished || m_finished) {
            if (!finished)
                m_finished = false;
            return;
        }
        m_finished = true;
        m_executing = false;
        observers.swap(m_finishObservers);
        m_readinessObservers.clear();
        completion = std::move(m_completion);
        m_finishedCv.notify_all();
    }
    // Keep this operation alive while its observers (its queue may drop it) run.
    auto self = weak_from_this().lock();
    if (completion)
        completion();
    for (auto& o : observers)
        o();
}

std::shared_ptr<BlockOperation> BlockOperation::create(std::function<void()> block)
{
    auto op = std::make_shared<BlockOperation>();
    op->addExecutionBlock(std::move(block));
    return op;
}

void BlockOperation::addExecutionBlock(std::function<void()> block)
{
    std::lock_guard lock(m_blocksMutex);
    m_blocks.push_back(std::move(block));
}

void BlockOperation::main()
{
    // An operation runs once: its blocks are taken, not copied, so they and what they captured go
    // when they have run. A copy left behind would keep what a block handed on (a completion it
    // moved to the main queue) until the operation itself goes, perhaps on this worker thread.
    std::vector<std::function<void()>> blocks;
    {
        std::lock_guard lock(m_blocksMutex);
        blocks = std::exchange(m_blocks, {});
    }
    for (auto& b : blocks)
        if (b)
            b();
}

} // namespace Foundation
