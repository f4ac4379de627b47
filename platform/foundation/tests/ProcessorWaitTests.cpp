// A thread's wait for a processor, read by the thread itself and from another: it grows while the
// thread is kept from its processor, and never past the real time that passed.
#include "platform/foundation/ProcessorWait.h"

#include "testing/CrowdedProcessor.h"

#include <gtest/gtest.h>

#include <chrono>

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
