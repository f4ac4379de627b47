#include "sdk/zorvel/crash/ZorvelCrashMachExceptionServer.h"

#include "platform/foundation/Exception.h"
#include "platform/system/CrashThreads.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

constexpr int s_caught[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};

// The handler that was there before the server: counts what reaches it.
std::atomic<int> s_earlierCalls{0};
void earlierHandler(int, siginfo_t*, void*)
{
    ++s_earlierCalls;
}

struct Seen {
    std::atomic<int> calls{0};
    std::atomic<pid_t> callbackThread{0};
    std::atomic<pid_t> reportedThread{0};
    std::atomic<int> type{0};
    int answer = 1;
};

int callback(pid_t task, pid_t thread, int type, const int64_t* codes, size_t count, void* context)
{
    auto* seen = static_cast<Seen*>(context);
    EXPECT_EQ(task, ::getpid());
    EXPECT_EQ(count, 2u);
    seen->callbackThread = System::currentThreadId();
    seen->reportedThread = thread;
    seen->type = type;
    ++seen->calls;
    return seen->answer;
}

extern "C" __attribute__((noinline)) void server_test_breakpoint()
{
    asm volatile("int3");
}

// Installs the earlier handler for the caught signals and puts the originals back afterwards.
struct EarlierHandlers {
    struct sigaction original[5];
    EarlierHandlers()
    {
        s_earlierCalls = 0;
        struct sigaction action {};
        action.sa_sigaction = earlierHandler;
        action.sa_flags = SA_SIGINFO;
        for (int i = 0; i < 5; ++i)
            sigaction(s_caught[i], &action, &original[i]);
    }
    ~EarlierHandlers()
    {
        for (int i = 0; i < 5; ++i)
            sigaction(s_caught[i], &original[i], nullptr);
    }
};

} // namespace

TEST(ExceptionServerTest, DeregisteringPutsTheEarlierHandlersBack)
{
    EarlierHandlers earlier;
    struct sigaction before[5];
    for (int i = 0; i < 5; ++i)
        sigaction(s_caught[i], nullptr, &before[i]);
    auto server = std::make_shared<ZorvelCrashMachExceptionServer>();
    Seen seen;
    Foundation::ErrorPtr error;
    ASSERT_TRUE(server->registerHandlerForTask(::getpid(), 0, callback, &seen, &error));
    for (int signal : s_caught) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_NE(now.sa_sigaction, earlierHandler) << signal;
    }
    EXPECT_THROW(server->registerHandlerForTask(::getpid(), 0, callback, &seen, nullptr),
                 Foundation::Exception);
    ASSERT_TRUE(server->deregisterHandlerAndReturnError(&error));
    for (int i = 0; i < 5; ++i) {
        struct sigaction now {};
        sigaction(s_caught[i], nullptr, &now);
        EXPECT_EQ(now.sa_sigaction, before[i].sa_sigaction);
        EXPECT_EQ(now.sa_flags, before[i].sa_flags);
    }
    EXPECT_EQ(seen.calls.load(), 0);
    EXPECT_THROW(server->deregisterHandlerAndReturnError(nullptr), Foundation::Exception);
}

TEST(ExceptionServerTest, OneExceptionReachesTheCallbackOnItsOwnThreadAndTheNextOneTheEarlierHandler)
{
    EarlierHandlers earlier;
    auto server = std::make_shared<ZorvelCrashMachExceptionServer>();
    Seen seen;
    ASSERT_TRUE(server->registerHandlerForTask(::getpid(), 0, callback, &seen, nullptr));
    pid_t faulting = 0;
    std::thread([&] {
        faulting = System::currentThreadId();
        server_test_breakpoint();
        server_test_breakpoint();
    }).join();
    EXPECT_EQ(seen.calls.load(), 1) << "a registration catches one exception";
    EXPECT_EQ(seen.type.load(), ZorvelCrashExceptionBreakpoint);
    EXPECT_EQ(seen.reportedThread.load(), faulting);
    EXPECT_NE(seen.callbackThread.load(), faulting) << "the callback runs on the server's thread";
    EXPECT_EQ(s_earlierCalls.load(), 1) << "the second breakpoint went to the earlier handler";
    ASSERT_TRUE(server->deregisterHandlerAndReturnError(nullptr));
}

TEST(ExceptionServerTest, AnUnhandledExceptionIsForwardedToTheEarlierHandler)
{
    EarlierHandlers earlier;
    auto server = std::make_shared<ZorvelCrashMachExceptionServer>();
    Seen seen;
    seen.answer = 0;
    ASSERT_TRUE(server->registerHandlerForTask(::getpid(), 0, callback, &seen, nullptr));
    server_test_breakpoint();
    EXPECT_EQ(seen.calls.load(), 1);
    EXPECT_EQ(s_earlierCalls.load(), 1);
    ASSERT_TRUE(server->deregisterHandlerAndReturnError(nullptr));
}

TEST(ExceptionServerTest, AThreadRegistrationLeavesOtherThreadsToTheEarlierHandler)
{
    EarlierHandlers earlier;
    auto server = std::make_shared<ZorvelCrashMachExceptionServer>();
    Seen seen;
    ASSERT_TRUE(
        server->registerHandlerForTask(::getpid(), System::currentThreadId(), callback, &seen, nullptr));
    std::thread([] { server_test_breakpoint(); }).join();
    EXPECT_EQ(seen.calls.load(), 0);
    EXPECT_EQ(s_earlierCalls.load(), 1);
    server_test_breakpoint();
    EXPECT_EQ(seen.calls.load(), 1) << "the registered thread's own exception reaches the server";
    ASSERT_TRUE(server->deregisterHandlerAndReturnError(nullptr));
}

TEST(ExceptionServerTest, AnUnhandledFaultWithNoEarlierHandlerKillsTheProcessByItsSignal)
{
    EXPECT_EXIT(
        {
            auto server = std::make_shared<ZorvelCrashMachExceptionServer>();
            Seen seen;
            seen.answer = 0;
            server->registerHandlerForTask(::getpid(), 0, callback, &seen, nullptr);
            server_test_breakpoint();
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTRAP), "");
}
