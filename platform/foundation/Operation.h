// A unit of work for an OperationQueue. A plain operation runs main() inside start() and is
// finished when main() returns. A concurrent operation (isConcurrent() true) starts its work
// in start() and reports the end itself with setExecuting(false) / setFinished(true), which
// tells its queue and its dependents (the platform's key-value notification of isFinished).
// Cancelling only sets a flag the work may look at; an operation cancelled before it starts
// finishes without running main().
#pragma once

#include "platform/foundation/Object.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Foundation {

class Operation : public Named<Operation, "NSOperation"> {
public:
    enum class QueuePriority { VeryLow = -8, Low = -4, Normal = 0, High = 4, VeryHigh = 8 };

    Operation() = default;
    ~Operation() override;

    virtual void start();
    virtual void main() {}
    virtual bool isConcurrent() const { return false; }
    virtual void cancel();

    bool isCancelled() const { return m_cancelled.load(); }
    bool isExecuting() const;
    bool isFinished() const;
    // Ready when every dependency has finished, or once cancelled (a cancelled operation
    // no longer waits for its dependencies).
    virtual bool isReady() const;

    void addDependency(const std::shared_ptr<Operation>& operation);
    void removeDependency(const std::shared_ptr<Operation>& operation);
    std::vector<std::shared_ptr<Operation>> dependencies() const;

    QueuePriority queuePriority() const { return m_priority.load(); }
    void setQueuePriority(QueuePriority priority) { m_priority.store(priority); }
    // Runs once, after the operation finished, on the thread that finished it.
    void setCompletionBlock(std::function<void()> block);
    std::string name() const;
    void setName(std::string name);

    void waitUntilFinished();

    // Called once when the operation finishes (queues and dependents use it); at once when
    // it already has.
    void addFinishObserver(std::function<void()> observer);
    // Called whenever the operation may have become ready (cancelled); queues re-check then.
    void addReadinessObserver(std::function<void()> observer);

protected:
    void setExecuting(bool executing);
    void setFinished(bool finished);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_finishedCv;
    std::atomic<bool> m_cancelled{false};
    bool m_executing = false;
    bool m_finished = false;
    std::atomic<QueuePriority> m_priority{QueuePriority::Normal};
    std::vector<std::weak_ptr<Operation>> m_dependencies;
    std::function<void()> m_completion;
    std::vector<std::function<void()>> m_finishObservers;
    std::vector<std::function<void()>> m_readinessObservers;
    std::string m_name;
};

// An operation that runs one or more blocks (concurrently with each other when several).
class BlockOperation : public Named<BlockOperation, "NSBlockOperation", Operation> {
public:
    static std::shared_ptr<BlockOperation> create(std::function<void()> block);
    void addExecutionBlock(std::function<void()> block);
    void main() override;

private:
    std::mutex m_blocksMutex;
    std::vector<std::function<void()>> m_blocks;
};

} // namespace Foundation
