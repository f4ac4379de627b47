#include "platform/foundation/Exception.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

using namespace Foundation;

namespace {

// A concurrent operation: start() returns at once, the work ends when the test says so.
class ManualOperation : public Operation {
public:
    bool isConcurrent() const override { return true; }
    void start() override
    {
        if (isCancelled()) {
            setFinished(true);
            return;
        }
        setExecuting(true);
        started = true;
    }
    void complete()
    {
        setExecuting(false);
        setFinished(true);
    }
    std::atomic<bool> started{false};
};

TEST(OperationQueueTest, WidthOneRunsInOrderAndPriorityPicksFirst)
{
    auto queue = OperationQueue::create("width1");
    queue->setMaxConcurrentOperationCount(1);
    queue->setSuspended(true);
    std::vector<std::string> order;
    std::mutex m;
    auto add = [&](const std::string& name, Operation::QueuePriority p) {
        auto op = BlockOperation::create([&, name] {
            std::lock_guard lock(m);
            order.push_back(name);
        });
        op->setQueuePriority(p);
        queue->addOperation(op);
    };
    add("a", Operation::QueuePriority::Normal);
    add("b", Operation::QueuePriority::Normal);
    add("urgent", Operation::QueuePriority::VeryHigh);
    add("c", Operation::QueuePriority::Normal);
    EXPECT_EQ(queue->operationCount(), 4u);
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<std::string>{"urgent", "a", "b", "c"}));
}

TEST(OperationQueueTest, DependenciesAcrossQueuesAndConcurrentOperations)
{
    auto q1 = OperationQueue::create();
    auto q2 = OperationQueue::create();
    auto first = std::make_shared<ManualOperation>();
    std::atomic<bool> secondRan{false};
    auto second = BlockOperation::create([&] {
        EXPECT_TRUE(first->isFinished());
        secondRan = true;
    });
    second->addDependency(first);
    q2->addOperation(second);
    q1->addOperation(first);
    while (!first->started)
        std::this_thread::yield();
    EXPECT_FALSE(second->isReady());
    EXPECT_TRUE(first->isExecuting());
    first->complete();
    second->waitUntilFinished();
    EXPECT_TRUE(secondRan);
    q1->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(q1->operationCount(), 0u);
}

TEST(OperationQueueTest, CancelAllSkipsWaitingOperationsButDoesNotInterruptTheRunningOne)
{
    auto queue = OperationQueue::create();
    queue->setMaxConcurrentOperationCount(1);
    auto running = std::make_shared<ManualOperation>();
    std::atomic<bool> waitingRan{false};
    auto waiting = BlockOperation::create([&] { waitingRan = true; });
    std::atomic<bool> completionRan{false};
    waiting->setCompletionBlock([&] { completionRan = true; });
    queue->addOperation(running);
    queue->addOperation(waiting);
    while (!running->started)
        std::this_thread::yield();
    queue->cancelAllOperations();
    EXPECT_TRUE(running->isCancelled());
    EXPECT_TRUE(running->isExecuting()); // still running: cancel only sets the flag
    running->complete();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(waitingRan);
    EXPECT_TRUE(waiting->isFinished());
    EXPECT_TRUE(completionRan);
}

TEST(OperationQueueTest, CancelledOperationNoLongerWaitsForItsDependencies)
{
    auto queue = OperationQueue::create();
    auto never = std::make_shared<ManualOperation>();
    auto dependent = BlockOperation::create([] { FAIL() << "a cancelled operation must not run"; });
    dependent->addDependency(never);
    queue->addOperation(dependent);
    dependent->cancel();
    dependent->waitUntilFinished();
    EXPECT_TRUE(dependent->isFinished());
}

// A block that handed what it captured on (to the main queue, say) leaves nothing of it in the
// operation, which may still be held, and go last, on the worker that ran it.
TEST(OperationQueueTest, ABlockOperationLetsGoOfItsBlocksOnceTheyRan)
{
    auto captured = std::make_shared<int>(7);
    std::weak_ptr<int> watched = captured;
    std::shared_ptr<int> handedOn;
    auto op = BlockOperation::create(
        [captured = std::move(captured), &handedOn]() mutable { handedOn = std::move(captured); });
    op->start();
    ASSERT_TRUE(op->isFinished());
    handedOn.reset();
    EXPECT_TRUE(watched.expired()) << "the finished operation still holds its block's capture";
}

TEST(OperationQueueTest, MainQueueRunsOnTheMainThreadAndCurrentQueueIsKnown)
{
    bool onMain = false;
    std::shared_ptr<OperationQueue> seen;
    OperationQueue::mainQueue()->addOperationWithBlock([&] {
        onMain = Thread::isMainThread();
        seen = OperationQueue::currentQueue();
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return onMain; }));
    EXPECT_EQ(seen, OperationQueue::mainQueue());

    auto queue = OperationQueue::create();
    std::shared_ptr<OperationQueue> inside;
    auto op = BlockOperation::create([&] { inside = OperationQueue::currentQueue(); });
    queue->addOperation(op);
    op->waitUntilFinished();
    EXPECT_EQ(inside, queue);
    EXPECT_THROW(queue->addOperation(op), Exception);
}

} // namespace

TEST(OperationQueueTest, OperationCountObserverHearsEveryAdditionAndEnd)
{
    auto queue = OperationQueue::create("counted");
    queue->setMaxConcurrentOperationCount(1);
    std::mutex m;
    std::vector<size_t> counts;
    queue->setOperationCountObserver([&](size_t count) {
        std::lock_guard lock(m);
        counts.push_back(count);
    });
    auto first = std::make_shared<ManualOperation>();
    auto second = std::make_shared<ManualOperation>();
    queue->addOperation(first);
    queue->addOperation(second);
    while (!first->started)
        std::this_thread::yield();
    first->complete();
    while (!second->started)
        std::this_thread::yield();
    second->complete();
    // The last call comes on the finishing thread, after the queue emptied.
    for (int i = 0; i < 5000; ++i) {
        std::lock_guard lock(m);
        if (counts.size() >= 4)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard lock(m);
    EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 1, 0}));
}
