// A thread's wait for a processor, read by the thread itself and from another: it grows while the
// thread is kept from its processor, and never past the real time that passed.
#include "platform/foundation/ProcessorWait.h"

#include "testing/CrowdedProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(ProcessorWait, GrowsWhileTheThreadIsKeptFromItsProcessor)
{
    const pid_t self = Foundation::currentThreadId();
    const nanoseconds before = Foundation::processorWait();
    const nanoseconds beforeOf = Foundation::processorWaitOf(self);
    const auto began = steady_clock::now();
    {
        Testing::CrowdedProcessor crowded; // three busy threads on its processor
        while (steady_clock::now() - began < 400ms) {
        }
    }
    const nanoseconds real = steady_clock::now() - began;
    const nanoseconds waited = Foundation::processorWait() - before;
    const nanoseconds waitedOf = Foundation::processorWaitOf(self) - beforeOf;
    EXPECT_GE(waited, real / 4) << "it ran about a quarter of the time";
    EXPECT_LE(waited, real);
    EXPECT_NEAR(duration<double>(waitedOf).count(), duration<double>(waited).count(), 0.05)
        << "read from elsewhere, the same count";
}

// Processor time counts what the thread ran: neither its wait for a processor nor its sleep.
// Another thread reads the same count (a watch timing work that only computes).
TEST(ProcessorWait, ProcessorTimeCountsOnlyWhatTheThreadRan)
{
    const pid_t self = Foundation::currentThreadId();
    const nanoseconds before = Foundation::processorTime();
    const nanoseconds beforeOf = Foundation::processorTimeOf(self);
    const auto began = steady_clock::now();
    {
        Testing::CrowdedProcessor crowded;
        while (steady_clock::now() - began < 400ms) {
        }
    }
    std::this_thread::sleep_for(200ms);
    const nanoseconds real = steady_clock::now() - began;
    const nanoseconds ran = Foundation::processorTime() - before;
    const nanoseconds ranOf = Foundation::processorTimeOf(self) - beforeOf;
    EXPECT_GT(ran, 0ns);
    EXPECT_LE(ran, real - 200ms) << "neither the sleep nor, kept from its processor, the wait";
    EXPECT_NEAR(duration<double>(ranOf).count(), duration<double>(ran).count(), 0.05)
        << "read from elsewhere, the same count";
}
