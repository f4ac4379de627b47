// The shapes of process-wide state and thread affinity: values that never die, replaceable
// services with defaults, the main-thread check, and release on the main thread.
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ReleaseOnMain.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceSlot.h"
#include "platform/foundation/ThreadChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Counted {
    static inline std::atomic<int> s_destroyed{0};
    static inline std::atomic<bool> s_destroyedOnMain{false};
    int value = 7;
    ~Counted()
    {
        ++s_destroyed;
        s_destroyedOnMain = Foundation::Thread::isMainThread();
    }
};

TEST(NoDestructor, BuildsOnFirstUseAndNeverDestroys)
{
    {
        Foundation::NoDestructor<Counted> held;
        EXPECT_EQ(held->value, 7);
        held->value = 9;
        EXPECT_EQ((*held).value, 9);
    }
    EXPECT_EQ(Counted::s_destroyed.load(), 0);
}

TEST(ServiceSlot, DefaultOnFirstReadUnlessInstalledAndAnInstalledServiceWinsOverALaterDefault)
{
    int made = 0;
    Foundation::ServiceSlot<int> slot([&] {
        ++made;
        return std::make_shared<int>(1);
    });
    EXPECT_EQ(slot.peek(), nullptr);
    EXPECT_EQ(*slot.get(), 1);
    EXPECT_EQ(*slot.get(), 1);
    EXPECT_EQ(made, 1);

    slot.install(std::make_shared<int>(2));
    EXPECT_FALSE(slot.installDefault(std::make_shared<int>(3)));
    EXPECT_EQ(*slot.get(), 2);

    Foundation::ServiceSlot<int> empty;
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_TRUE(empty.installDefault(std::make_shared<int>(4)));
    EXPECT_EQ(*empty.get(), 4);
    empty.install(nullptr);
    EXPECT_EQ(empty.get(), nullptr); // cleared on purpose: no default comes back
}

TEST(ReleaseOnMain, TheLastReferenceDroppedOnAnotherThreadDiesOnTheMainThread)
{
    Foundation::Thread::mainThread();
    Counted::s_destroyed = 0;
    auto object = std::make_shared<Counted>();
    std::thread([held = std::move(object)]() mutable { Foundation::releaseOnMain(std::move(held)); }).join();
    EXPECT_EQ(Counted::s_destroyed.load(), 0);
    Foundation::RunLoop::main().runUntil([] { return Counted::s_destroyed.load() == 1; }, std::chrono::seconds(5));
    EXPECT_EQ(Counted::s_destroyed.load(), 1);
    EXPECT_TRUE(Counted::s_destroyedOnMain.load());
}

TEST(ThreadCheckerDeathTest, AMainThreadOnlyCallFromAnotherThreadStopsACheckingBuild)
{
    if (!Foundation::kThreadChecks)
        GTEST_SKIP() << "this build compiles thread checks away";
    Foundation::Thread::mainThread();
    Foundation::checkMainThread(); // fine here
    EXPECT_DEATH(std::thread([] { Foundation::checkMainThread(); }).join(), "thread check failed");

    Foundation::ThreadChecker checker;
    checker.check();
    EXPECT_DEATH(std::thread([&] { checker.check(); }).join(), "off the thread it belongs to");
    checker.detach();
    std::thread([&] { checker.check(); }).join(); // handed over: binds to the new thread
    EXPECT_DEATH(checker.check(), "thread check failed");
}

} // namespace
