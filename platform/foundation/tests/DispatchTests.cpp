#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

using namespace Foundation;

namespace {

TEST(DispatchTest, SyncOntoTheMainQueueFromAWorkerWhileTheMainLoopRuns)
{
    std::atomic<bool> done{false};
    bool ranOnMain = false;
    Dispatch::Queue::global().async([&] {
        Dispatch::Queue::main().sync([&] { ranOnMain = Thread::isMainThread(); });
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
    Dispatch::Queue::global().async([&] { probe.signal(); });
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
    Dispatch::Queue::global().after(10, [&] {
        ++fired;
        fromGlobal.signal();
    });
    bool mainFired = false;
    Dispatch::Queue::main().after(5, [&] { mainFired = true; });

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
    auto timer = Dispatch::TimerSource::create(*queue, [&] {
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
    auto group = Dispatch::Group::create();
    std::atomic<int> done{0};
    for (int i = 0; i < 8; ++i)
        group->async(Dispatch::Queue::global(), [&] { ++done; });
    EXPECT_TRUE(group->wait());
    EXPECT_EQ(done, 8);
    bool notified = false;
    group->enter();
    group->notify(Dispatch::Queue::main(), [&] { notified = true; });
    EXPECT_FALSE(group->wait(0.01));
    group->leave();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return notified; }));
    EXPECT_THROW(group->leave(), Exception);
}

// The group's blocks and its notification still run, and leave it, after whoever made it let go.
TEST(DispatchTest, AGroupDroppedBeforeItsBlocksRunIsNotTouchedAfterFree)
{
    auto queue = Dispatch::Queue::createSerial("test.group");
    queue->suspend();
    std::atomic<int> ran{0};
    std::atomic<bool> notified{false};
    {
        auto group = Dispatch::Group::create();
        group->async(*queue, [&] { ++ran; });
        group->notify(Dispatch::Queue::global(), [&] { notified = true; });
    }
    queue->resume();
    // A queue stuck in a freed group's lock would never serve this.
    Dispatch::Semaphore drained;
    queue->async([&] { drained.signal(); });
    ASSERT_TRUE(drained.wait(5));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return notified.load(); }));
}

// On the main queue an exception from a block reaches whoever runs the loop; the group's own
// leave after the block neither gets lost on the way nor ends the process.
TEST(DispatchTest, GroupBlocksThatRaiseLeaveTheGroupAndRaiseOn)
{
    auto group = Dispatch::Group::create();
    group->async(Dispatch::Queue::main(), [] { throw std::runtime_error("block failed"); });
    EXPECT_THROW(RunLoop::main().runUntil([] { return false; }, std::chrono::seconds(1)), std::runtime_error);
    EXPECT_TRUE(group->wait(0));

    // A block that leaves the group itself unbalances the group's leave after it: that raises.
    group->async(Dispatch::Queue::main(), [&] { group->leave(); });
    EXPECT_THROW(RunLoop::main().runUntil([] { return false; }, std::chrono::seconds(1)), Exception);
}

// Every way there is of posting to the main thread without waiting.
using MainPost = void (*)(std::function<void()>);
const std::array<MainPost, 5> kMainPosts = {
    [](std::function<void()> b) { Dispatch::Queue::main().async(std::move(b)); },
    [](std::function<void()> b) { RunLoop::main().perform(std::move(b)); },
    [](std::function<void()> b) { RunLoop::main().perform(std::move(b), {DefaultRunLoopMode}); },
    [](std::function<void()> b) { Thread::performOnMain(std::move(b), false); },
    [](std::function<void()> b) { OperationQueue::mainQueue()->addOperationWithBlock(std::move(b)); },
};

TEST(MainThreadLineTest, PostsFromOneThreadRunInTheOrderPostedWhicheverSpelling)
{
    // Every spelling followed by every spelling, posted from the main thread and then from
    // another one.
    std::vector<size_t> spellings;
    for (size_t first = 0; first < kMainPosts.size(); ++first)
        for (size_t second = 0; second < kMainPosts.size(); ++second)
            spellings.insert(spellings.end(), {first, second});
    std::vector<size_t> ran;
    auto postAll = [&](size_t offset) {
        for (size_t i = 0; i < spellings.size(); ++i)
            kMainPosts[spellings[i]]([&ran, n = offset + i] { ran.push_back(n); });
    };
    postAll(0);
    std::thread([&] { postAll(spellings.size()); }).join();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return ran.size() == 2 * spellings.size(); }));
    for (size_t n = 0; n < ran.size(); ++n)
        ASSERT_EQ(ran[n], n) << "spelling " << spellings[n % spellings.size()];
}

TEST(MainThreadLineTest, PostsFromSeveralThreadsKeepEachThreadsOrder)
{
    constexpr size_t Threads = 4, PostsEach = 400;
    std::array<std::vector<size_t>, Threads> ran;
    std::atomic<size_t> total{0};
    std::vector<std::thread> posters;
    for (size_t t = 0; t < Threads; ++t)
        posters.emplace_back([&, t] {
            for (size_t n = 0; n < PostsEach; ++n)
                kMainPosts[(n * (t + 1)) % kMainPosts.size()]([&, t, n] {
                    ran[t].push_back(n);
                    ++total;
                });
        });
    bool all = RunLoop::main().runUntil([&] { return total.load() == Threads * PostsEach; },
                                        std::chrono::seconds(20));
    for (auto& poster : posters)
        poster.join();
    ASSERT_TRUE(all) << total.load() << " ran";
    for (size_t t = 0; t < Threads; ++t)
        for (size_t n = 0; n < PostsEach; ++n)
            ASSERT_EQ(ran[t][n], n) << "thread " << t;
}

TEST(DispatchTest, OnceRunsOnceAcrossThreads)
{
    static std::once_flag flag;
    std::atomic<int> runs{0};
    auto group = Dispatch::Group::create();
    for (int i = 0; i < 16; ++i)
        group->async(Dispatch::Queue::global(), [&] { Dispatch::once(flag, [&] { ++runs; }); });
    group->wait();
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
        Dispatch::Queue::global().sync([] {});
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

// Two blocks submitted back to back while the pool's one worker sits idle: the worker woken for
// the first has not yet left the idle count when the second arrives, and the second still needs
// a worker of its own, since the first waits for it. (A process of its own, as CTest runs each
// test, starts with no worker.)
TEST(DispatchTest, BlocksSubmittedWhileTheIdleWorkerWakesEachGetAWorker)
{
    Dispatch::Semaphore started;
    Dispatch::Queue::global().async([&] { started.signal(); });
    ASSERT_TRUE(started.wait(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    Dispatch::Semaphore secondRan;
    Dispatch::Semaphore firstDone;
    std::atomic<bool> sawSecond{false};
    Dispatch::Queue::global().async([&] {
        sawSecond = secondRan.wait(3);
        firstDone.signal();
    });
    Dispatch::Queue::global().async([&] { secondRan.signal(); });
    ASSERT_TRUE(firstDone.wait(10));
    EXPECT_TRUE(sawSecond);
}
