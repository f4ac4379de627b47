// Runs operations on worker threads, at most maxConcurrentOperationCount at a time, starting
// ready operations by priority and then in the order they were added. The main queue runs
// them on the main thread one at a time, in the order they became ready, in the same line as
// every other post to the main thread. A suspended queue starts nothing new; cancelAllOperations
// cancels every operation without interrupting one that runs.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Operation.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Foundation {

class OperationQueue : public Named<OperationQueue, "NSOperationQueue"> {
public:
    static constexpr int DefaultMaxConcurrentOperationCount = -1;

    static std::shared_ptr<OperationQueue> create(std::string name = {});
    static std::shared_ptr<OperationQueue> mainQueue();
    // The queue running the calling thread's operation, if any.
    static std::shared_ptr<OperationQueue> currentQueue();

    // Virtual, with setSuspended and cancelAllOperations, so a specialised queue (the HTTP
    // library's) keeps its own bookkeeping whatever the caller holds it as.
    virtual void addOperation(const std::shared_ptr<Operation>& operation);
    void addOperations(const std::vector<std::shared_ptr<Operation>>& operations, bool waitUntilFinished);
    void addOperationWithBlock(std::function<void()> block);

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);
    bool isSuspended() const;
    virtual void setSuspended(bool suspended);
    virtual void cancelAllOperations();
    std::vector<std::shared_ptr<Operation>> operations() const;
    size_t operationCount() const;
    // The "operationCount" observation: called with the new count after every change (an
    // operation added or gone), on the thread that made it, outside the queue's lock. An empty
    // function stops it.
    void setOperationCountObserver(std::function<void(size_t)> observer);
    void waitUntilAllOperationsAreFinished();
    std::string name() const;
    void setName(std::string name);

    OperationQueue(std::string name, bool isMain);

private:
    void schedule();
    void scheduleOnMain();
    void startOnMain(const std::shared_ptr<Operation>& operation);
    void operationFinished(const Operation* operation);
    void runOperation(const std::shared_ptr<Operation>& operation);
    void notifyCount(size_t count);

    struct Entry {
        std::shared_ptr<Operation> operation;
        uint64_t order;
        bool started = false;
        bool posted = false; // main queue: waiting in the main run loop's line
    };

    const bool m_isMain;
    mutable std::mutex m_mutex;
    std::condition_variable m_emptyCv;
    std::vector<Entry> m_entries;
    uint64_t m_nextOrder = 0;
    int m_running = 0;
    int m_maxConcurrent = DefaultMaxConcurrentOperationCount;
    bool m_suspended = false;
    std::string m_name;
    std::mutex m_observerMutex;
    std::shared_ptr<const std::function<void(size_t)>> m_countObserver;
};

} // namespace Foundation
