#include "platform/foundation/Exception.h"
#include "platform/foundation/UncaughtExceptionHandler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <execinfo.h>
#include <thread>

namespace {

void printAndReturn(const Foundation::Exception& exception)
{
    std::fprintf(stderr, "handled %s: %s\n", exception.name().c_str(), exception.reason().c_str());
}

extern "C" __attribute__((noinline)) void uncaught_test_raise()
{
    Foundation::Exception::raise("TestException", "from here");
}

} // namespace

TEST(UncaughtExceptionHandlerTest, RunsForAnEscapedExceptionThenAborts)
{
    EXPECT_EQ(Foundation::getUncaughtExceptionHandler(), nullptr);
    EXPECT_EXIT(
        {
            Foundation::setUncaughtExceptionHandler(printAndReturn);
            std::thread([] { uncaught_test_raise(); }).join();
        },
        testing::KilledBySignal(SIGABRT), "handled TestException: from here");
}

TEST(UncaughtExceptionHandlerTest, OtherExceptionsAndNoHandlerEndAsBefore)
{
    EXPECT_EXIT(
        {
            Foundation::setUncaughtExceptionHandler(printAndReturn);
            std::thread([] { throw std::runtime_error("plain"); }).join();
        },
        testing::KilledBySignal(SIGABRT), "plain");
    EXPECT_EXIT(
        {
            Foundation::setUncaughtExceptionHandler(printAndReturn);
            Foundation::setUncaughtExceptionHandler(nullptr);
            std::thread([] { uncaught_test_raise(); }).join();
        },
        testing::KilledBySignal(SIGABRT), "TestException");
}

TEST(ExceptionTest, KeepsTheReturnAddressesOfWhereItWasRaised)
{
    try {
        uncaught_test_raise();
        FAIL();
    } catch (const Foundation::Exception& exception) {
        // The callers of this test body are the same for the exception and for a stack taken
        // here: the exception's stack ends with them. (The two innermost entries are skipped: a
        // sanitizer's backtrace puts a frame of its own first.)
        void* here[128];
        int count = ::backtrace(here, 128);
        const auto& raised = exception.callStackReturnAddresses();
        ASSERT_GE(count, 3);
        ASSERT_GT(raised.size(), size_t(count - 1));
        for (int i = 2; i < count; ++i)
            EXPECT_EQ(raised[raised.size() - size_t(count - i)], reinterpret_cast<uintptr_t>(here[i])) << i;
    }
}
