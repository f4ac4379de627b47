// The overlay window: hidden at the status bar's level over the whole screen until shown; shown,
// it is key, and hidden again it hands the key back to the window that had it (or, when that one
// has gone meanwhile, to the frontmost window still shown).
#include "sdk/tamblet/TambletWindow.h"

#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"

#include <gtest/gtest.h>

TEST(TambletWindowTest, ShowingTakesTheKeyAndHidingGivesItBack)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
    auto application = UIKit::Application::sharedApplication();
    auto main = Foundation::Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    main->makeKeyAndVisible();

    auto overlay = Foundation::Object::create<TambletWindow>();
    EXPECT_EQ(overlay->frame(), UIKit::Screen::mainScreen()->bounds());
    EXPECT_EQ(overlay->windowLevel(), UIKit::WindowLevelStatusBar);
    EXPECT_TRUE(overlay->isHidden());

    overlay->showWindow();
    overlay->showWindow(); // showing again keeps the window it came over
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(application->keyWindow(), overlay);
    EXPECT_EQ(overlay->previousKeyWindow(), main);

    overlay->hideWindow();
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_EQ(application->keyWindow(), main);
}

// An alert whose button opens the overlay fades out while the overlay comes up, so the window the
// overlay took the key from is gone by the time it hides.
TEST(TambletWindowTest, HidingWhenTheWindowThatHadTheKeyHasGoneGivesItToTheFrontmostShown)
{
    System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
    auto application = UIKit::Application::sharedApplication();
    auto main = Foundation::Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    main->makeKeyAndVisible();
    auto alert = Foundation::Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    alert->setWindowLevel(UIKit::WindowLevelAlert);
    alert->makeKeyAndVisible();

    auto overlay = Foundation::Object::create<TambletWindow>();
    overlay->showWindow();
    EXPECT_EQ(overlay->previousKeyWindow(), alert);
    alert->setHidden(true);
    overlay->hideWindow();
    EXPECT_EQ(application->keyWindow(), main);
}
