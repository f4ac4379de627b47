#include "platform/system/CrashProcessFacts.h"
#include "platform/system/CrashThreads.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

using namespace System;

namespace {

// Threads that count as fast as they can until told to stop, each remembering its kernel id
// and its stack's range.
struct Spinners {
    struct State {
        std::atomic<uint64_t> count{0};
        std::atomic<pid_t> tid{0};
        uintptr_t stackLow = 0, stackHigh = 0;
    };
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<State>> states;
    std::vector<std::thread> threads;

    explicit Spinners(int n, bool blockParking = false)
    {
        for (int i = 0; i < n; ++i) {
            states.push_back(std::make_unique<State>());
            State* state = states.back().get();
            threads.emplace_back([this, state, blockParking] {
                if (blockParking) {
                    sigset_t set;
                    sigemptyset(&set);
                    sigaddset(&set, threadParkingSignal());
                    pthread_sigmask(SIG_BLOCK, &set, nullptr);
                }
                pthread_attr_t attr;
                pthread_getattr_np(pthread_self(), &attr);
                void* base = nullptr;
                size_t size = 0;
                pthread_attr_getstack(&attr, &base, &size);
                pthread_attr_destroy(&attr);
                state->stackLow = reinterpret_cast<uintptr_t>(base);
                state->stackHigh = state->stackLow + size;
                state->tid = currentThreadId();
                while (!stop.load(std::memory_order_relaxed))
                    state->count.fetch_add(1, std::memory_order_relaxed);
            });
        }
        for (auto& state : states)
            while (state->tid.load() == 0)
                std::this_thread::yield();
    }
    ~Spinners()
    {
        stop = true;
        for (auto& thread : threads)
            thread.join();
    }
};

// How long a thread may wait for a processor: to take its parking signal, or to run again once
// released. On an idle machine that is a few milliseconds; on a busy one (CI's two cores shared
// with other tests) a runnable thread may wait many scheduler periods, so the bound is generous
// and only a thread that never runs reaches it.
constexpr int SchedulingBoundMilliseconds = 10000;

// Waits until `done` holds, for SchedulingBoundMilliseconds at most.
bool eventually(const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SchedulingBoundMilliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(CrashThreadsTest, ListsEveryThreadOfTheProcess)
{
    Spinners spinners(3);
    pid_t tids[CrashMaxThreads];
    size_t count = listThreads(tids, CrashMaxThreads);
    std::vector<pid_t> listed(tids, tids + count);
    EXPECT_NE(std::find(listed.begin(), listed.end(), currentThreadId()), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), ::getpid()), listed.end()) << "the main thread";
    for (auto& state : spinners.states)
        EXPECT_NE(std::find(listed.begin(), listed.end(), state->tid.load()), listed.end());
    EXPECT_EQ(listThreads(tids, 2), 2u) << "never more than the capacity";
}

TEST(CrashThreadsTest, ParkedThreadsStopAndKeepTheirRegistersUntilResumed)
{
    ASSERT_TRUE(installThreadParking());
    Spinners spinners(4);
    pid_t tids[CrashMaxThreads];
    size_t count = listThreads(tids, CrashMaxThreads);
    ASSERT_TRUE(suspendThreads(tids, count, SchedulingBoundMilliseconds));
    std::vector<uint64_t> before;
    for (auto& state : spinners.states)
        before.push_back(state->count.load());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (size_t i = 0; i < spinners.states.size(); ++i) {
        auto& state = *spinners.states[i];
        EXPECT_EQ(state.count.load(), before[i]) << "a parked thread does not run";
        crash_machine_context context{};
        ASSERT_TRUE(parkedThreadContext(state.tid, &context));
        uint64_t sp = context.regs[CRASH_REG_RSP];
        EXPECT_GE(sp, state.stackLow);
        EXPECT_LT(sp, state.stackHigh) << "the saved stack pointer lies on the thread's own stack";
        EXPECT_NE(context.regs[CRASH_REG_RIP], 0u);
    }
    crash_machine_context mine{};
    EXPECT_FALSE(parkedThreadContext(currentThreadId(), &mine)) << "the caller never parks";
    resumeThreads();
    for (size_t i = 0; i < spinners.states.size(); ++i)
        EXPECT_TRUE(eventually([&] { return spinners.states[i]->count.load() > before[i]; }))
            << "released threads run again";
}

TEST(CrashThreadsTest, AThreadThatCannotParkIsLeftWithoutRegisters)
{
    ASSERT_TRUE(installThreadParking());
    Spinners blocked(1, true);
    pid_t tid = blocked.states[0]->tid;
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(suspendThreads(&tid, 1, 50));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    crash_machine_context context{};
    EXPECT_FALSE(parkedThreadContext(tid, &context));
    resumeThreads();
    // The next suspension works as before (the blocked thread's pending signal finds nothing to
    // park for once it is unblocked).
    Spinners spinners(1);
    pid_t other = spinners.states[0]->tid;
    ASSERT_TRUE(suspendThreads(&other, 1, SchedulingBoundMilliseconds));
    EXPECT_TRUE(parkedThreadContext(other, &context));
    resumeThreads();
}

TEST(CrashThreadsTest, OnlyAThreadThatWasGivenANameHasOne)
{
    auto given = [](pid_t thread) {
        char name[32];
        threadGivenName(thread, name, sizeof name);
        return std::string(name);
    };
    EXPECT_EQ(given(currentThreadId()), "") << "the main thread carries the process's own name";
    std::string unnamed, named, renamedBack;
    std::thread([&] { unnamed = given(currentThreadId()); }).join();
    std::thread([&] {
        pthread_setname_np(pthread_self(), "kelmora-worker");
        named = given(currentThreadId());
        // A thread made by a named one inherits that name: it is a name of its own.
        std::thread([&] { renamedBack = given(currentThreadId()); }).join();
    }).join();
    EXPECT_EQ(unnamed, "");
    EXPECT_EQ(named, "kelmora-worker");
    EXPECT_EQ(renamedBack, "kelmora-worker");
}

TEST(CrashProcessFactsTest, ReadsNamesPathAndKernel)
{
    CrashProcessFacts facts;
    readCrashProcessFacts(&facts);
    EXPECT_EQ(facts.pid, ::getpid());
    EXPECT_EQ(facts.parentPid, ::getppid());
    std::string comm;
    std::getline(std::ifstream("/proc/self/comm"), comm);
    EXPECT_EQ(std::string(facts.name), comm);
    EXPECT_NE(std::string(facts.parentName), "");
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(std::string(facts.path), exe);
    EXPECT_NE(std::string(facts.osRelease), "");
    EXPECT_GT(facts.processorCount, 0u);
}

TEST(CrashProcessFactsTest, AlternateSignalStackIsInstalledOnce)
{
    std::thread([] {
        ASSERT_EQ(installAlternateSignalStack(65536), 0);
        stack_t stack{};
        ASSERT_EQ(sigaltstack(nullptr, &stack), 0);
        EXPECT_FALSE(stack.ss_flags & SS_DISABLE);
        EXPECT_GE(stack.ss_size, 65536u);
        void* first = stack.ss_sp;
        ASSERT_EQ(installAlternateSignalStack(65536), 0);
        ASSERT_EQ(sigaltstack(nullptr, &stack), 0);
        EXPECT_EQ(stack.ss_sp, first);
    }).join();
}
