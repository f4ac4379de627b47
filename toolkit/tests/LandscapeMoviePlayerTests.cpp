// The landscape-only movie player: presented full screen, it turns between the two landscape
// orientations and never to portrait.
#include "toolkit/playback/MPMoviePlayerViewControllerEx.h"

#include "platform/uikit/Device.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

namespace {

using namespace UIKit;

TEST(MPMoviePlayerViewControllerEx, TurnsOnlyBetweenTheLandscapeOrientations)
{
    Testing::ManualClock clock;
    auto root = std::make_shared<ViewController>();
    auto window = std::make_shared<Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto player =
        MPMoviePlayerViewControllerEx::create(Foundation::URL::fromString("http://127.0.0.1/a.mp4"));
    root->presentMoviePlayerViewControllerAnimated(player);
    clock.advanceAndRun(1);

    struct Turn {
        DeviceOrientation device;
        InterfaceOrientation expected;
    };
    const Turn turns[] = {
        {DeviceOrientationLandscapeLeft, InterfaceOrientationLandscapeRight},
        {DeviceOrientationPortrait, InterfaceOrientationLandscapeRight},
        {DeviceOrientationLandscapeRight, InterfaceOrientationLandscapeLeft},
        {DeviceOrientationPortraitUpsideDown, InterfaceOrientationLandscapeLeft},
    };
    for (const Turn& turn : turns) {
        Device::currentDevice()->setOrientation(turn.device);
        clock.advanceAndRun(1);
        EXPECT_EQ(player->interfaceOrientation(), turn.expected) << "device orientation " << turn.device;
    }
    for (InterfaceOrientation o : {1, 2, 3, 4})
        EXPECT_EQ(player->shouldAutorotateToInterfaceOrientation(o), o >= 3) << o;
}

} // namespace
