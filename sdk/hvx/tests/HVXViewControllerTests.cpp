#include "sdk/hvx/views/detail/HVXViewController.h"

#include "platform/foundation/Log.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/View.h"
#include "sdk/hvx/tests/HVXScreenFixture.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using HVXTesting::ScreenTest;
using Events = std::vector<std::string>;

namespace {

class HVXViewControllerTest : public ScreenTest {};

TEST_F(HVXViewControllerTest,
       TheFirstScreenTellsOfPresentationAndDismissalAndDidDismissOnceWhenTheDismissalEnds)
{
    auto application = UIKit::Application::sharedApplication();
    application->setIdleTimerDisabled(false);
    auto screen = this->screen<HVXViewController>();

    screen->presentFromViewController(root);
    EXPECT_EQ(journal->events, (Events{"notify willPresent", "willPresent"}));
    EXPECT_TRUE(application->isStatusBarHidden());
    EXPECT_TRUE(application->isIdleTimerDisabled());
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    settle();
    EXPECT_TRUE(screen->viewDidAppear());
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    EXPECT_EQ(root->presentedViewController(), screen);

    journal->events.clear();
    screen->relinquishScreen();
    screen->relinquishScreen(); // the page's "close" and the button at once
    EXPECT_EQ(journal->events, (Events{"willDismiss", "notify didDismiss"}));
    EXPECT_FALSE(application->isStatusBarHidden());
    EXPECT_FALSE(application->isIdleTimerDisabled());
    settle();
    // The test still holds the controller: did-dismiss does not wait for its release.
    EXPECT_EQ(journal->events, (Events{"willDismiss", "notify didDismiss", "didDismiss"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(screen->viewDidAppear());
    screen.reset();
    EXPECT_EQ(journal->events.size(), 3u) << "sent once";
}

TEST_F(HVXViewControllerTest, AScreenOverAnotherLeavesTheApplicationsStateAloneAndStillSendsDidDismiss)
{
    auto application = UIKit::Application::sharedApplication();
    application->setStatusBarHidden(true);
    application->setIdleTimerDisabled(true);
    auto first = screen<HVXViewController>();
    first->presentFromViewController(root);
    settle();
    auto second = screen<HVXViewController>();
    journal->events.clear();
    second->presentFromViewController(first);
    settle();
    EXPECT_FALSE(second->isFirstHVXViewController());
    EXPECT_EQ(journal->events, (Events{"notify willPresent"}));

    second->relinquishScreen();
    settle();
    EXPECT_EQ(journal->events, (Events{"notify willPresent", "notify didDismiss", "didDismiss"}));

    journal->events.clear();
    first->relinquishScreen();
    settle();
    EXPECT_EQ(journal->events, (Events{"willDismiss", "notify didDismiss", "didDismiss"}));
    // Hidden before the ad came, hidden after it; the idle timer is the application's again.
    EXPECT_TRUE(application->isStatusBarHidden());
    EXPECT_TRUE(application->isIdleTimerDisabled());
}

TEST_F(HVXViewControllerTest, NoPresenterOnlyLogs)
{
    Testing::LogCapture log;
    auto screen = this->screen<HVXViewController>();
    screen->presentFromViewController(nullptr);
    settle();
    EXPECT_TRUE(journal->events.empty());
    EXPECT_TRUE(log.contains("No UIViewController supplied to the ad.  Cannot continue."));
}

TEST_F(HVXViewControllerTest, OrientationsFollowTheCode)
{
    struct Case {
        int32_t code;
        UIKit::InterfaceOrientationMask mask;
        std::vector<bool> turns; // portrait, upside down, landscape right, landscape left
    } cases[] = {
        {2, 2, {true, false, false, false}},
        {3, 24, {false, false, true, true}},
        {1, 30, {true, true, true, true}},
        {0, 30, {true, true, true, true}}, // no code: the one it had (1 from the start)
    };
    for (const Case& c : cases) {
        auto controller = screen<HVXViewController>(c.code);
        EXPECT_EQ(controller->supportedInterfaceOrientations(), c.mask) << c.code;
        for (int orientation = 1; orientation <= 4; ++orientation)
            EXPECT_EQ(controller->shouldAutorotateToInterfaceOrientation(orientation),
                      c.turns[orientation - 1])
                << c.code << " " << orientation;
    }
    auto portrait = screen<HVXViewController>(2);
    portrait->setSupportedOrientations(0);
    EXPECT_EQ(portrait->supportedOrientations(), 2);
}

TEST_F(HVXViewControllerTest, ReturningToTheForegroundDismissesTheScreen)
{
    auto screen = this->screen<HVXViewController>();
    screen->presentFromViewController(root);
    settle();
    journal->events.clear();
    UIKit::Application::sharedApplication()->enterBackground();
    UIKit::Application::sharedApplication()->enterForeground();
    EXPECT_TRUE(journal->events.empty()) << "dismissed on the next turn";
    settle();
    EXPECT_EQ(journal->events, (Events{"willDismiss", "notify didDismiss", "didDismiss"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace
