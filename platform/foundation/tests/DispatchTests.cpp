#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Foundation;

namespace {

TEST(DispatchTest, SyncOntoTheMainQueueFromAWorkerWhileTheMainLoopRuns)
{
    std::atomic<bool> done{false};
    bool ranOnMain = false;
    Dispatch::Queue::global()->async([&] {
        Dispatch::Queue::main()->sync([&] { ranOnMain = Thread::isMainThread(); });
        done = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }));
    EXPECT_TRUE(ranOnMain);
}

TEST(DispatchTest, SerialQueueRunsBlocksOneAtATimeInOrder)
{
    auto queue = Dispatch::Queue::createSerial("test.serial");
    std::vector<int> order;
    std::atomic<int> concurrent{0}, maxConcurrent{0};
    for (int i = 0; i < 200; ++i) {
        queue->async([&, i] {
            int now = ++concurrent;
            maxConcurrent = std::max(maxConcurrent.load(), now);
            order.push_back(i);
            EXPECT_TRUE(queue->isCurrent());
            --concurrent;
        });
    }
    queue->sync([] {});
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(maxConcurrent, 1);
    EXPECT_FALSE(queue->isCurrent());
    EXPECT_THROW(queue->sync([&] { queue->sync([] {}); }), Exception);
}

TEST(DispatchTest, SuspendedQueueHoldsItsBlocks)
{
    auto queue = Dispatch::Queue::createSerial("test.suspend");
    queue->suspend();
    std::atomic<int> ran{0};
    queue->async([&] { ++ran; });
    Dispatch::Semaphore probe;
    Dispatch::Queue::global()->async([&] { probe.signal(); });
    probe.wait();
    EXPECT_EQ(ran, 0);
    queue->resume();
    queue->sync([] {});
    EXPECT_EQ(ran, 1);
}

TEST(DispatchTest, DelaysAndTimeoutsFollowTheManualClock)
{
    Testing::ManualClock clock;
    std::atomic<int> fired{0};
    Dispatch::Semaphore fromGlobal;
    Dispatch::Queue::global()->after(10, [&] {
        ++fired;
        fromGlobal.signal();
    });
    bool mainFired = false;
    Dispatch::Queue::main()->after(5, [&] { mainFired = true; });

    // Nothing happens until the clock moves.
    EXPECT_FALSE(fromGlobal.wait(0));
    clock.advanceAndRun(6);
    EXPECT_TRUE(mainFired);
    EXPECT_EQ(fired, 0);
    clock.advance(5);
    EXPECT_TRUE(fromGlobal.wait(Dispatch::Forever));
    EXPECT_EQ(fired, 1);

    // A timed wait on a semaphore ends when an advance passes its deadline.
    Dispatch::Semaphore never;
    std::atomic<bool> waitResult{true};
    std::atomic<bool> waited{false};
    size_t before = Clock::subscriberCount();
    std::thread waiter([&] {
        waitResult = never.wait(30);
        waited = true;
    });
    while (Clock::subscriberCount() == before) // until the waiter waits on the clock
        std::this_thread::yield();
    clock.advance(10);
    EXPECT_FALSE(waited);
    clock.advance(25);
    waiter.join();
    EXPECT_FALSE(waitResult);
}

TEST(DispatchTest, TimerSourceFiresRepeatedlyOnItsQueue)
{
    Testing::ManualClock clock;
    auto queue = Dispatch::Queue::createSerial("test.timer");
    Dispatch::Semaphore tick;
    std::atomic<int> count{0};
    auto timer = Dispatch::TimerSource::create(queue, [&] {
        EXPECT_TRUE(queue->isCurrent());
        ++count;
        tick.signal();
    });
    timer->setTimer(2, 2);
    timer->resume();
    for (int i = 1; i <= 3; ++i) {
        clock.advance(2);
        ASSERT_TRUE(tick.wait(Dispatch::Forever));
        EXPECT_EQ(count, i);
    }
    timer->cancel();
    clock.advance(10);
    queue->sync([] {});
    EXPECT_EQ(count, 3);
}

TEST(DispatchTest, GroupWaitsForEveryBlockThenNotifies)
{
    Dispatch::Group group;
    std::atomic<int> done{0};
    for (int i = 0; i < 8; ++i)
        group.async(Dispatch::Queue::global(), [&] { ++done; });
    EXPECT_TRUE(group.wait());
    EXPECT_EQ(done, 8);
    bool notified = false;
    group.enter();
    group.notify(Dispatch::Queue::main(), [&] { notified = true; });
    EXPECT_FALSE(group.wait(0.01));
    group.leave();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return notified; }));
}

TEST(DispatchTest, OnceRunsOnceAcrossThreads)
{
    static std::once_flag flag;
    std::atomic<int> runs{0};
    Dispatch::Group group;
    for (int i = 0; i < 16; ++i)
        group.async(Dispatch::Queue::global(), [&] { Dispatch::once(flag, [&] { ++runs; }); });
    group.wait();
    EXPECT_EQ(runs, 1);
}

} // namespace

TEST(DispatchTest, EndOfWorkItemCleanUpRunsOnTheWorkerAfterTheBlock)
{
    // On a worker: after the outermost block (not after a nested sync block), on that thread.
    auto serial = Dispatch::Queue::createSerial("test.work-items");
    std::atomic<int> state{0};
    std::thread::id cleanupThread, blockThread;
    serial->async([&] {
        blockThread = std::this_thread::get_id();
        EXPECT_TRUE(Dispatch::atEndOfCurrentWorkItem([&] {
            cleanupThread = std::this_thread::get_id();
            state = state == 1 ? 2 : -1;
        }));
        Dispatch::Queue::global()->sync([] {});
        state = 1;
    });
    serial->async([&] { state = state == 2 ? 3 : -2; });
    serial->sync([] {});
    RunLoop::main().runUntil([&] { return state.load() == 3 || state.load() < 0; });
    EXPECT_EQ(state.load(), 3);
    EXPECT_EQ(cleanupThread, blockThread);

    // Nowhere else.
    EXPECT_FALSE(Dispatch::atEndOfCurrentWorkItem([] {}));
    std::atomic<bool> onOwnThread{true};
    auto thread = Thread::detachNewThread([&] { onOwnThread = Dispatch::atEndOfCurrentWorkItem([] {}); });
    RunLoop::main().runUntil([&] { return thread->isFinished(); });
    EXPECT_FALSE(onOwnThread.load());
}
