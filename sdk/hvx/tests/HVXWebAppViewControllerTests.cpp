#include "sdk/hvx/views/HVXWebAppViewController.h"

#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/tests/HVXScreenFixture.h"
#include "sdk/hvx/views/HVXOpener.h"
#include "sdk/hvx/views/detail/HVXIntrinsicImages.h"

#include <gtest/gtest.h>

using HVXTesting::ScreenTest;
using Events = std::vector<std::string>;

namespace {

class HVXWebAppViewControllerTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        HVXOpener::registerClasses();
    }

    std::shared_ptr<UIKit::Button> closeButton(const std::shared_ptr<HVXWebAppViewController>& controller)
    {
        for (const auto& view : controller->view()->subviews())
            if (auto button = std::dynamic_pointer_cast<UIKit::Button>(view))
                return button;
        return nullptr;
    }
};

TEST_F(HVXWebAppViewControllerTest, TheCloseButtonSitsByTheKindOfAdAndAlwaysCloses)
{
    struct Case {
        bool mraid;
        bool customClose;
        CoreGraphics::Rect frame;
    } cases[] = {
        {false, false, {0, 0, 32, 32}},
        {true, false, {768 - 50, 0, 50, 50}},
        {false, true, {0, 0, 32, 32}},
    };
    for (const Case& c : cases) {
        slot->mraid = c.mraid;
        auto controller = screen<HVXWebAppViewController>();
        controller->setUseCustomClose(c.customClose);
        controller->loadHTML("<html><body>Ad</body></html>", std::nullopt);
        controller->presentFromViewController(root);
        settle();
        auto button = closeButton(controller);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->frame(), c.frame) << c.mraid;
        EXPECT_EQ(button->accessibilityLabel(), "Close Advertisement");
        EXPECT_EQ(button->imageForState(UIKit::ControlStateNormal),
                  c.customClose ? nullptr : HVXIntrinsicImages::sharedInstance()->closeButton());
        EXPECT_EQ(controller->webView()->superview(), controller->view());

        // The screen turns: an MRAID ad's button follows the width, another's stays.
        const auto turned = controller->view()->bounds().size.width;
        controller->webView()->setFrame({0, 0, turned + 256, 768});
        controller->didRotateFromInterfaceOrientation(UIKit::InterfaceOrientationPortrait);
        settle();
        EXPECT_EQ(button->frame().origin.x, c.mraid ? turned + 256 - 50 : 0);

        journal->events.clear();
        button->sendActionsForControlEvents(UIKit::ControlEventTouchUpInside);
        settle();
        EXPECT_EQ(journal->events, (Events{"willDismiss", "notify didDismiss", "didDismiss"}));
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

TEST_F(HVXWebAppViewControllerTest, AnExpandedBannerGoesFullScreenAndComesBackToItsPlace)
{
    // With the status bar hidden throughout, the application's view keeps its size.
    UIKit::Application::sharedApplication()->setStatusBarHidden(true);
    auto web = Foundation::Object::create<HVXWebView>(CoreGraphics::Rect{10, 20, 320, 50});
    root->view()->addSubview(web);
    auto controller = Foundation::Object::create<HVXWebAppViewController>(web);
    controller->setDelegateManager(manager);
    controller->setSlot(slot);
    controller->presentFromViewController(root);
    settle();
    EXPECT_EQ(web->superview(), controller->view());
    EXPECT_EQ(web->frame(), controller->view()->bounds());
    std::shared_ptr<UIKit::ImageView> picture;
    for (const auto& view : root->view()->subviews())
        if (auto image = std::dynamic_pointer_cast<UIKit::ImageView>(view))
            picture = image;
    ASSERT_TRUE(picture) << "a picture of the banner stays in its place";
    EXPECT_EQ(picture->frame(), (CoreGraphics::Rect{10, 20, 320, 50}));

    controller->relinquishScreen();
    settle();
    EXPECT_EQ(web->superview(), root->view());
    EXPECT_EQ(web->frame(), (CoreGraphics::Rect{10, 20, 320, 50}));
    controller.reset();
    EXPECT_EQ(picture->superview(), nullptr);
}

TEST_F(HVXWebAppViewControllerTest, AnAdThatSentTheUserAwayStaysOnceWhenTheUserComesBack)
{
    auto web = Foundation::Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 320, 50});
    root->view()->addSubview(web);
    auto controller = Foundation::Object::create<HVXWebAppViewController>(web);
    controller->setDelegateManager(manager);
    controller->presentFromViewController(root);
    settle();
    auto opener = std::dynamic_pointer_cast<HVXOpener>(
        std::dynamic_pointer_cast<HVXWebViewDelegate>(web->delegate())->opener());
    ASSERT_TRUE(opener);
    opener->setDidOpenAnotherApplication(true);

    auto application = UIKit::Application::sharedApplication();
    application->enterBackground();
    application->enterForeground();
    settle();
    EXPECT_EQ(root->presentedViewController(), controller);
    EXPECT_FALSE(opener->didOpenAnotherApplication());

    application->enterBackground();
    application->enterForeground();
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace
