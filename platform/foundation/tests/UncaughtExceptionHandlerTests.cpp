#include "platform/foundation/Exception.h"
#include "platform/foundation/UncaughtExceptionHandler.h"

#include <gtest/gtest.h>

#include <cstdio>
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
        auto start = reinterpret_cast<uintptr_t>(&uncaught_test_raise);
        bool inRaiser = false;
        for (uintptr_t address : exception.callStackReturnAddresses())
            inRaiser = inRaiser || (address > start && address < start + 256);
        EXPECT_TRUE(inRaiser) << "the raising function is on the call stack";
    }
}
