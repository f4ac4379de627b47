#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoopDriving.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/Timer.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Foundation;

namespace {

TEST(RunLoopTest, TimersAndDelayedPerformsFireInOrderOnTheManualClock)
{
    Testing::ManualClock clock;
    std::vector<std::string> fired;
    RunLoop& loop = RunLoop::main();
    loop.addTimer(Timer::create(3, false, [&](Timer&) { fired.push_back("t3"); }));
    loop.addTimer(Timer::create(1, false, [&](Timer&) { fired.push_back("t1"); }));
    loop.performAfterDelay(nullptr, 2, [&] { fired.push_back("p2"); });
    int ticks = 0;
    auto repeating = Timer::create(1.5, true, [&](Timer&) { ++ticks; });
    loop.addTimer(repeating);

    clock.advanceAndRun(0.5);
    EXPECT_TRUE(fired.empty());
    clock.advanceAndRun(4.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"t1", "p2", "t3"}));
    EXPECT_EQ(ticks, 3); // at 1.5, 3.0 and 4.5
    repeating->invalidate();
    clock.advanceAndRun(10);
    EXPECT_EQ(ticks, 3);
}

// The loop keeps its timers ordered by fire date: the ones due in one pass fire earliest first,
// ties in the order they were added, a moved fire date takes the timer to its new place, and
// a timer taken out of many leaves the others as they were.
TEST(RunLoopTest, TimersDueInOnePassFireByDateThenAsAddedAndAMovedTimerTakesItsNewPlace)
{
    Testing::ManualClock clock;
    std::vector<std::string> fired;
    RunLoop& loop = RunLoop::main();
    auto add = [&](const char* name, double seconds, std::string_view mode = DefaultRunLoopMode) {
        auto timer = Timer::create(seconds, false, [&fired, name](Timer&) { fired.push_back(name); });
        loop.addTimer(timer, mode);
        return timer;
    };
    auto late = add("late", 2);
    add("b", 1);
    auto cancelled = add("cancelled", 1);
    add("c", 1);
    auto early = add("early", 3);
    add("tracking", 0.1, TrackingRunLoopMode);
    std::vector<std::shared_ptr<Timer>> crowd;
    for (int i = 0; i < 10000; ++i)
        crowd.push_back(add("crowd", 1000 + i));
    early->setFireDate(Date(Clock::now() + 0.5));
    late->setFireDate(Date(Clock::now() + 5));
    cancelled->invalidate();
    for (auto& timer : crowd)
        timer->invalidate();

    clock.advance(4); // one jump: everything due so far fires in one pass
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "b", "c"}));
    Date next;
    ASSERT_TRUE(loop.nextTimerFireDate(DefaultRunLoopMode, next));
    EXPECT_NEAR(next.timeIntervalSinceNow(), 1, 1e-6);
    clock.advanceAndRun(2);
    EXPECT_EQ(fired.back(), "late");
    EXPECT_FALSE(loop.nextTimerFireDate(DefaultRunLoopMode, next));
    loop.runInMode(TrackingRunLoopMode, 0, false);
    EXPECT_EQ(fired.back(), "tracking");
}

// A block that waits for the loop to be idle runs at the end of the first pass that handles
// nothing, once: after the performed blocks and those they perform, after the due timers, and not
// in a private mode; the loop run until idle returns after that pass.
TEST(RunLoopTest, AnIdleBlockRunsOnceAPassHandledNothing)
{
    RunLoop& loop = RunLoop::main();
    std::vector<std::string> order;
    loop.perform([&] {
        order.push_back("a");
        loop.perform([&] { order.push_back("b"); });
    });
    loop.addTimer(Timer::create(0, false, [&](Timer&) { order.push_back("timer"); }));
    loop.performWhenIdle([&] {
        order.push_back("idle");
        loop.perform([&] { loop.perform([&] { order.push_back("later"); }); });
    });
    auto privateWork = Timer::create(60, false, [](Timer&) {});
    loop.addTimer(privateWork, "private");
    loop.runInMode("private", 0, false);
    privateWork->invalidate();
    EXPECT_TRUE(order.empty());
    runMainLoopUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "a", "b", "idle"}));
    runMainLoopUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "a", "b", "idle", "later"}));
}

TEST(RunLoopTest, RepeatingTimerSkipsFiresItMissed)
{
    Testing::ManualClock clock;
    int ticks = 0;
    auto timer = Timer::create(1, true, [&](Timer&) { ++ticks; });
    RunLoop::main().addTimer(timer);
    clock.advance(5.5); // one jump: the loop was busy for five intervals
    Testing::ManualClock::runMainPending();
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(timer->fireDate().timeIntervalSinceNow(), 0.5, 1e-6);
}

TEST(RunLoopTest, CancelledDelayedPerformsDoNotRun)
{
    Testing::ManualClock clock;
    int target = 0, other = 0;
    RunLoop& loop = RunLoop::main();
    loop.performAfterDelay(&target, 1, [&] { ++target; });
    loop.performAfterDelay(&target, 2, [&] { ++target; });
    loop.performAfterDelay(&other, 1, [&] { ++other; });
    loop.cancelPreviousPerformRequests(&target);
    clock.advanceAndRun(5);
    EXPECT_EQ(target, 0);
    EXPECT_EQ(other, 1);
}

TEST(RunLoopTest, NestedRunInAPrivateModeOnAWorkerThread)
{
    std::atomic<bool> defaultModeTimerFired{false};
    std::atomic<int> privateEvents{0};
    std::atomic<bool> finished{false};
    std::shared_ptr<Thread> worker = Thread::detachNewThread([&] {
        RunLoop& loop = RunLoop::current();
        // A timer in the default mode must not fire while the private mode runs.
        loop.addTimer(Timer::create(0.0, false, [&](Timer&) { defaultModeTimerFired = true; }),
                      DefaultRunLoopMode);
        loop.addTimer(Timer::create(0.01, false,
                                    [&](Timer&) {
                                        ++privateEvents;
                                        // Nested: a second private-mode timer fires inside this callback's
                                        // run.
                                        loop.addTimer(
                                            Timer::create(0.01, false, [&](Timer&) { ++privateEvents; }),
                                            "PrivateMode");
                                        while (privateEvents < 2)
                                            loop.runInMode("PrivateMode", 0.05, false);
                                    }),
                      "PrivateMode");
        while (privateEvents < 2)
            loop.runInMode("PrivateMode", 5, false);
        EXPECT_FALSE(defaultModeTimerFired);
        loop.runInMode(DefaultRunLoopMode, 0, false);
        finished = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return finished.load(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(defaultModeTimerFired);
    EXPECT_EQ(privateEvents, 2);
}

// Blocks queued in bursts from several threads all wake a loop that would otherwise wait for
// a long time: no wake-up is lost however the queueing and the loop's reading interleave.
TEST(RunLoopTest, BlocksPerformedFromManyThreadsAllWakeTheLoop)
{
    constexpr int Producers = 4;
    constexpr int BlocksEach = 3000;
    std::atomic<int> ran{0};
    std::atomic<bool> quit{false};
    std::shared_ptr<RunLoop> target;
    std::mutex targetMutex;
    std::atomic<bool> finished{false};
    Thread::detachNewThread([&] {
        RunLoop& loop = RunLoop::current();
        auto keepAlive = RunLoopSource::create([] {});
        loop.addSource(keepAlive);
        {
            std::lock_guard lock(targetMutex);
            target = loop.shared();
        }
        while (!quit)
            loop.runInMode(DefaultRunLoopMode, 60, false);
        loop.removeSource(keepAlive, DefaultRunLoopMode);
        finished = true;
    });
    auto loop = [&] {
        std::lock_guard lock(targetMutex);
        return target;
    };
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return loop() != nullptr; }, std::chrono::seconds(10)));
    std::vector<std::shared_ptr<Thread>> producers;
    for (int p = 0; p < Producers; ++p)
        producers.push_back(Thread::detachNewThread([&] {
            for (int n = 0; n < BlocksEach; ++n)
                loop()->perform([&] { ++ran; });
        }));
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return ran.load() == Producers * BlocksEach; },
                                         std::chrono::seconds(20)))
        << ran.load() << " blocks ran";
    loop()->perform([&] {
        quit = true;
        RunLoop::current().stop();
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return finished.load(); }, std::chrono::seconds(20)));
}

// Blocks queued without a wake-up take their places in the loop's line among the others and
// run once the loop is woken, by whoever queued them (once for several) or by anything else; a
// loop asleep for long is woken by that one call.
TEST(RunLoopTest, BlocksQueuedWithoutAWakeUpKeepTheirPlacesAndRunWhenTheLoopIsWoken)
{
    RunLoop& loop = RunLoop::main();
    auto keepAlive = RunLoopSource::create([] {});
    loop.addSource(keepAlive);
    std::vector<int> order;
    uint64_t asked = 0;
    std::thread queuer([&] {
        uint64_t before = loop.wakeUpCalls();
        loop.performWithoutWakeUp([&] { order.push_back(1); });
        loop.performWithoutWakeUp([&] { order.push_back(2); });
        loop.perform([&] { order.push_back(3); });
        loop.performWithoutWakeUp([&] { order.push_back(4); });
        loop.wakeUp();
        asked = loop.wakeUpCalls() - before;
    });
    for (int turn = 0; turn < 10 && order.size() < 4; ++turn)
        loop.runInMode(DefaultRunLoopMode, 60, true);
    queuer.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(asked, 2u);
    keepAlive->invalidate();
}

// A stop asked for from another thread ends a run that would otherwise wait long, whether the
// loop is asleep or between two passes when it comes.
TEST(RunLoopTest, AStopFromAnotherThreadEndsALongRunAtOnce)
{
    for (int round = 0; round < 20; ++round) {
        std::shared_ptr<RunLoop> target;
        std::mutex targetMutex;
        std::atomic<int> result{-1};
        Thread::detachNewThread([&] {
            RunLoop& loop = RunLoop::current();
            auto keepAlive = RunLoopSource::create([] {});
            loop.addSource(keepAlive);
            {
                std::lock_guard lock(targetMutex);
                target = loop.shared();
            }
            RunLoop::RunResult r = loop.runInMode(DefaultRunLoopMode, 60, false);
            loop.removeSource(keepAlive, DefaultRunLoopMode);
            result = int(r);
        });
        auto running = [&] {
            std::lock_guard lock(targetMutex);
            return target && target->currentMode() == DefaultRunLoopMode;
        };
        ASSERT_TRUE(RunLoop::main().runUntil(running, std::chrono::seconds(10)));
        if (round % 2)
            usleep(200);
        target->stop();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return result.load() >= 0; }, std::chrono::seconds(10)))
            << "round " << round;
        EXPECT_EQ(result.load(), int(RunLoop::RunResult::Stopped));
    }
}

TEST(RunLoopTest, RunInModeReportsWhyItReturned)
{
    RunLoop& loop = RunLoop::main();
    EXPECT_EQ(loop.runInMode("EmptyMode", 1, false), RunLoop::RunResult::Finished);
    loop.perform([] {}, {"BlockMode"});
    EXPECT_EQ(loop.runInMode("BlockMode", 1, true), RunLoop::RunResult::HandledSource);
    auto keepAlive = RunLoopSource::create([] {});
    loop.addSource(keepAlive, "SourceMode");
    EXPECT_EQ(loop.runInMode("SourceMode", 0.01, false), RunLoop::RunResult::TimedOut);
    loop.perform([&] { loop.stop(); }, {"SourceMode"});
    EXPECT_EQ(loop.runInMode("SourceMode", 10, false), RunLoop::RunResult::Stopped);
    loop.removeSource(keepAlive, "SourceMode");
    EXPECT_EQ(loop.runInMode("SourceMode", 10, false), RunLoop::RunResult::Finished);
}

// Anything may queue work on a loop, but running it from another thread is a fault; so is
// touching another thread's dictionary.
TEST(ThreadAffinityDeathTest, ALoopOrAThreadDictionaryUsedOffItsThreadStopsACheckingBuild)
{
    if (!kThreadChecks)
        GTEST_SKIP() << "this build compiles thread checks away";
    Thread::mainThread();
    EXPECT_DEATH(std::thread([] { RunLoop::main().runInMode(DefaultRunLoopMode, 0, false); }).join(),
                 "thread check failed");
    std::shared_ptr<RunLoop> workerLoop;
    std::thread([&] { workerLoop = RunLoop::current().shared(); }).join();
    workerLoop->perform([] {}); // queueing is fine from anywhere
    EXPECT_DEATH(workerLoop->runUntil([] { return true; }), "thread check failed");
    EXPECT_DEATH(workerLoop->run(), "thread check failed");
    Thread::mainThread()->threadDictionary(); // its own
    EXPECT_DEATH(std::thread([] { Thread::mainThread()->threadDictionary(); }).join(), "thread check failed");
}

TEST(RunLoopTest, SignalledAndDescriptorSourcesRunOnTheLoop)
{
    RunLoop& loop = RunLoop::main();
    int performed = 0;
    auto source = RunLoopSource::create([&] { ++performed; });
    loop.addSource(source, RunLoopCommonModes);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string received;
    auto reader = RunLoopSource::createForDescriptor(fds[0], RunLoopSource::Readable, [&](short) {
        char buf[16];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0)
            received.append(buf, size_t(n));
    });
    loop.addSource(reader, DefaultRunLoopMode);

    std::thread([&] {
        source->signal();
        ASSERT_EQ(::write(fds[1], "ping", 4), 4);
    }).join();
    EXPECT_TRUE(loop.runUntil([&] { return performed == 1 && received == "ping"; }));
    reader->invalidate();
    source->invalidate();
    ::close(fds[0]);
    ::close(fds[1]);
}

// The counter of each of the process's event descriptors (a loop's wake-up), by descriptor.
std::map<int, uint64_t> wakeUpCounters()
{
    std::map<int, uint64_t> counters;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() != "anon_inode:[eventfd]")
            continue;
        int fd = std::stoi(entry.path().filename().string());
        std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
        for (std::string line; std::getline(info, line);)
            if (line.starts_with("eventfd-count:"))
                counters[fd] = std::stoull(line.substr(14), nullptr, 16);
    }
    return counters;
}

// What a descriptor source performed after the loop's wait queues on its own loop (a block, a
// source, a timer, as a transfer engine does when its socket is ready) is found by the loop's
// next look: the thread writes itself no wake-up, so none waits unread when that work runs.
TEST(RunLoopTest, WorkASourceQueuesOnItsOwnLoopCostsNoWakeUp)
{
    RunLoop& loop = RunLoop::main();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    bool ran = false, timerFired = false;
    std::map<int, uint64_t> before, during;
    auto extra = RunLoopSource::create([] {});
    auto reader = RunLoopSource::createForDescriptor(fds[0], RunLoopSource::Readable, [&](short) {
        char c;
        ASSERT_EQ(::read(fds[0], &c, 1), 1);
        loop.perform([&] {
            during = wakeUpCounters();
            ran = true;
        });
        loop.addSource(extra, DefaultRunLoopMode);
        loop.addTimer(Timer::create(0, false, [&](Timer&) { timerFired = true; }));
    });
    loop.addSource(reader, DefaultRunLoopMode);
    // The wake-up adding the source wrote is read first.
    bool settled = false;
    loop.perform([&] { settled = true; });
    ASSERT_TRUE(loop.runUntil([&] { return settled; }));
    before = wakeUpCounters();
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    ASSERT_TRUE(loop.runUntil([&] { return ran && timerFired; }));
    for (const auto& [fd, count] : during)
        EXPECT_LE(count, before[fd]) << "event descriptor " << fd;
    reader->invalidate();
    extra->invalidate();
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(ThreadTest, PerformOnAThreadWithAndWithoutWaiting)
{
    std::atomic<bool> stop{false};
    std::shared_ptr<Thread> worker = Thread::detachNewThread(
        [&] {
            auto keepAlive = RunLoopSource::create([] {});
            RunLoop::current().addSource(keepAlive);
            while (!stop)
                RunLoop::current().runInMode(DefaultRunLoopMode, 0.05, false);
        },
        "worker");
    std::atomic<int> onWorker{0};
    Thread::performOn(
        worker, [&] { onWorker += worker->isCurrent() ? 1 : 100; }, true);
    EXPECT_EQ(onWorker, 1); // waited: done on return
    Thread::performOn(
        worker, [&] { onWorker += 1; }, false);

    // The worker hands work back to the main thread without waiting; it arrives on a later turn.
    bool onMain = false;
    Thread::performOn(
        worker, [&] { Thread::performOnMain([&] { onMain = Thread::isMainThread(); }, false); }, true);
    EXPECT_FALSE(onMain);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return onMain && onWorker == 2; }));

    // With wait on the main thread itself, the work runs inline.
    bool inline_ = false;
    Thread::performOnMain([&] { inline_ = true; }, true);
    EXPECT_TRUE(inline_);
    EXPECT_EQ(worker->name(), "worker");
    // The worker's body reads `stop` from this frame: it must have ended before the frame goes
    // (on a busy machine it may not even have looked at the flag yet).
    stop = true;
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return worker->isFinished(); }, std::chrono::seconds(10)));
}

} // namespace
