// The end of every run: the application's background tasks have until the bound after the
// termination, past which one line counts those still running and the run ends without them;
// and the application's delegate, which closes its store, hears of the termination only once
// those tasks have ended (or the bound has come), as what they send may still need the store.
#include "tools/kelmora/ShellApplicationDelegate.h"
#include "tools/kelmora/ShellTermination.h"

#include "app/AppDelegate.h"
#include "libs/datastack/DataStack.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/Application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

class ShellTerminationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        application->setDelegate(shell);
        // What the application's delegate lets go of when it hears of the termination (its
        // store's error handling, with the store itself).
        DataStack::setErrorHandlerTarget(delegate, [](Foundation::Object&, const Foundation::ErrorPtr&) {});
    }

    // Whether the application's delegate has heard of the termination.
    static bool delegateHeard() { return DataStack::errorHandlerTarget() == nullptr; }

    std::shared_ptr<UIKit::Application> application = UIKit::Application::sharedApplication();
    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
    std::shared_ptr<ShellApplicationDelegate> shell =
        std::make_shared<ShellApplicationDelegate>(delegate, nullptr);
};

TEST_F(ShellTerminationTest, TheDelegateHearsOfTheTerminationOnlyOnceTheBackgroundTasksEnded)
{
    // A last upload as an SDK starts one when the application will terminate: in a background
    // task, over a few turns of the main loop.
    std::optional<bool> heardBeforeTheTaskEnded;
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        UIKit::ApplicationWillTerminateNotification, {}, [&](const Foundation::Notification&) {
            UIKit::BackgroundTaskIdentifier task = application->beginBackgroundTaskWithExpirationHandler({});
            Foundation::RunLoop::main().addTimer(Foundation::Timer::create(0.3, false, [&, task](auto&) {
                heardBeforeTheTaskEnded = delegateHeard();
                application->endBackgroundTask(task);
            }));
        });

    ShellTermination::terminate(*shell);
    ASSERT_TRUE(heardBeforeTheTaskEnded.has_value()) << "the task did not run to its end";
    EXPECT_FALSE(*heardBeforeTheTaskEnded);
    EXPECT_TRUE(delegateHeard());
}

TEST_F(ShellTerminationTest, ATaskStillRunningAtTheBoundIsCountedAndTheRunEndsWithoutIt)
{
    UIKit::BackgroundTaskIdentifier task = application->beginBackgroundTaskWithExpirationHandler({});
    ::testing::internal::CaptureStderr();
    const auto started = std::chrono::steady_clock::now();
    ShellTermination::terminate(*shell);
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_THAT(said,
                HasSubstr("kelmora: 1 background task(s) of the application had not ended 3 s after its "
                          "termination; ending without them\n"));
    // It waited for the task up to the bound, and no longer than a busy machine's turn of the loop.
    EXPECT_GE(took, ShellTermination::TerminationLimit - 10ms);
    EXPECT_LT(took, ShellTermination::TerminationLimit + 2s);
    EXPECT_TRUE(delegateHeard()) << "the delegate hears of the termination all the same";
    application->endBackgroundTask(task);
}

} // namespace
