// The ad view's reload cycle: the visibility walk as a table (siblings over the banner's band,
// hidden and transparent ancestors, the banner's own alpha, the ad view hidden in its
// CadrelleAd), the states that end the cycle, the wait for the key window, activity, and how a
// banner follows a rotation.
#include "sdk/cadrelle/tests/CdAdViewFixture.h"

#include "platform/uikit/Device.h"

#include <functional>
#include <numbers>

using namespace CdAdViewTesting;

namespace {

enum class Tick { Reloads, Retries, Stops };

struct Scene {
    std::shared_ptr<UIKit::View> container;
    std::shared_ptr<CadrelleAd> ad;
    std::shared_ptr<CdAdView> view;
};

struct WalkCase {
    const char* name;
    std::function<void(Scene&)> arrange;
    Tick tick;
};

std::shared_ptr<UIKit::View> sibling(Scene& scene, CoreGraphics::Rect frame)
{
    auto view = Object::create<UIKit::View>(frame);
    scene.container->addSubview(view);
    return view;
}

} // namespace

class CdAdViewReloadTest : public CdAdViewTest {
protected:
    void SetUp() override
    {
        // What a tick marks as shown never answers: nothing of it may start or stop a timer.
        server.on("GET", "/marker", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
        CdAdViewTest::SetUp();
    }
    Scene makeScene(int reload = 20)
    {
        Scene scene;
        scene.container = Object::create<UIKit::View>(window->bounds());
        window->addSubview(scene.container);
        slotParent = scene.container;
        Ad made = makeAd({.type = CdAdTypeBanner, .reload = reload});
        m_controller = made.controller;
        scene.ad = made.ad;
        scene.view = made.controller->adView();
        return scene;
    }
    // Runs one tick of the reload timer after marking what the view shows now.
    void tick(Scene& scene)
    {
        scene.view->loadUrl(URL::fromString(marker()));
        scene.view->reload();
    }
    std::string marker() const { return server.url("/marker"); }
    bool reloaded(const Scene& scene) const
    {
        return !scene.view->baseUrl() || scene.view->baseUrl()->absoluteString() != marker();
    }
    bool retrying(const Scene& scene) const
    {
        return scene.view->cdTimer() && scene.view->cdTimer()->isValid();
    }

    std::shared_ptr<CdAdViewController> m_controller;
};

TEST_F(CdAdViewReloadTest, TheVisibilityWalkDecidesEachTick)
{
    const std::vector<WalkCase> cases = {
        {"in plain sight", [](Scene&) {}, Tick::Reloads},
        {"a later sibling over its band, beside it",
         [](Scene& s) {
             sibling(s, {330, 420, 100, 20});
         },
         Tick::Retries},
        {"a later sibling above its band",
         [](Scene& s) {
             sibling(s, {0, 0, 320, 430});
         },
         Tick::Reloads},
        {"a later hidden sibling over it",
         [](Scene& s) {
             sibling(s, {0, 430, 320, 50})->setHidden(true);
         },
         Tick::Reloads},
        {"a later sibling of no height over it",
         [](Scene& s) {
             sibling(s, {0, 440, 320, 0});
         },
         Tick::Reloads},
        {"an earlier sibling over it",
         [](Scene& s) {
             auto cover = Object::create<UIKit::View>(CoreGraphics::Rect{0, 430, 320, 50});
             s.container->insertSubviewAtIndex(cover, 0);
         },
         Tick::Reloads},
        {"a later sibling over the band of its container, one level up",
         [](Scene& s) {
             s.container->setFrame({0, 0, 320, 480});
             auto cover = Object::create<UIKit::View>(CoreGraphics::Rect{0, 460, 320, 20});
             s.container->window()->addSubview(cover);
         },
         Tick::Retries},
        {"its superview hidden", [](Scene& s) { s.container->setHidden(true); }, Tick::Retries},
        {"its superview at alpha 0", [](Scene& s) { s.container->setAlpha(0); }, Tick::Retries},
        {"the CadrelleAd hidden", [](Scene& s) { s.ad->setHidden(true); }, Tick::Retries},
        {"the CadrelleAd at alpha 0", [](Scene& s) { s.ad->setAlpha(0); }, Tick::Reloads},
        {"the ad view hidden inside its CadrelleAd", [](Scene& s) { s.view->setHidden(true); },
         Tick::Reloads},
        {"the window at alpha 0", [](Scene& s) { s.container->window()->setAlpha(0); }, Tick::Retries},
        {"resized", [](Scene& s) { s.view->setCurrentState(1); }, Tick::Stops},
        {"expanded", [](Scene& s) { s.view->setCurrentState(2); }, Tick::Stops},
        {"out of its slot", [](Scene& s) { s.view->removeFromSuperview(); }, Tick::Stops},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene = makeScene();
        c.arrange(scene);
        tick(scene);
        EXPECT_EQ(reloaded(scene), c.tick == Tick::Reloads);
        EXPECT_EQ(retrying(scene), c.tick == Tick::Retries);
        if (c.tick == Tick::Retries) {
            // The next attempt comes after the reload interval.
            clock.advanceAndRun(19.5);
            EXPECT_FALSE(reloaded(scene));
            EXPECT_TRUE(retrying(scene));
        }
        scene.view->setCdTimer(nullptr);
        for (const auto& view : std::vector<std::shared_ptr<UIKit::View>>(window->subviews()))
            view->removeFromSuperview();
        window->setAlpha(1);
    }
}

TEST_F(CdAdViewReloadTest, ABannerInAWindowThatIsNotKeyWaitsThenReloadsASecondAfterItBecomesKey)
{
    Scene scene = makeScene();
    auto other = Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    other->makeKeyAndVisible();
    tick(scene);
    EXPECT_FALSE(reloaded(scene));
    EXPECT_FALSE(retrying(scene)) << "it waits for the key window, not on a timer";

    other->makeKeyWindow();
    EXPECT_FALSE(retrying(scene)) << "another window becoming key does not count";
    window->makeKeyWindow();
    ASSERT_TRUE(retrying(scene));
    clock.advanceAndRun(0.9);
    EXPECT_FALSE(reloaded(scene));
    clock.advanceAndRun(0.1);
    EXPECT_TRUE(reloaded(scene));

    // Only once: the wait ended with it.
    scene.view->loadUrl(URL::fromString(marker()));
    other->makeKeyWindow();
    window->makeKeyWindow();
    EXPECT_FALSE(retrying(scene));
}

TEST_F(CdAdViewReloadTest, NoReloadWhileInactiveAndOneASecondAfterActivationEvenWithReloadingOff)
{
    for (int reload : {20, 0}) {
        SCOPED_TRACE(reload);
        Scene scene = makeScene(reload);
        application()->enterBackground();
        tick(scene);
        EXPECT_FALSE(reloaded(scene));
        EXPECT_FALSE(retrying(scene));

        application()->enterForeground();
        ASSERT_TRUE(retrying(scene));
        EXPECT_EQ(scene.view->loadBalance(), 0);
        clock.advanceAndRun(0.9);
        EXPECT_FALSE(reloaded(scene));
        clock.advanceAndRun(0.1);
        EXPECT_TRUE(reloaded(scene));
        scene.container->removeFromSuperview();
    }
}

TEST_F(CdAdViewReloadTest, AFullScreenAdOnlyBringsItsWindowBackAfterActivation)
{
    Ad full = makeAd({.type = CdAdTypeFullScreen});
    auto view = full.controller->fsView();
    application()->enterBackground();
    window->makeKeyAndVisible();
    application()->enterForeground();
    EXPECT_EQ(application()->keyWindow(), full.controller->cdWindow());
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(view->cdTimer());
}

TEST_F(CdAdViewReloadTest, ABannerTurnedToLandscapeOnAPhoneIsAlignedAcrossTheLongSide)
{
    for (const char* force : {"none", "portrait"}) {
        SCOPED_TRACE(force);
        Scene scene = makeScene();
        m_controller->setForceOrientation(force);
        const CoreGraphics::Rect before = scene.view->frame();
        application()->setStatusBarOrientation(UIKit::InterfaceOrientationLandscapeRight);
        UIKit::Device::currentDevice()->setOrientation(UIKit::DeviceOrientationLandscapeRight);
        if (std::string(force) == "none")
            EXPECT_EQ(scene.view->frame(), (CoreGraphics::Rect{80, 0, 320, 50})) << "centred across 480";
        else
            EXPECT_EQ(scene.view->frame(), before) << "the ad forbids landscape";
        application()->setStatusBarOrientation(UIKit::InterfaceOrientationPortrait);
        UIKit::Device::currentDevice()->setOrientation(UIKit::DeviceOrientationPortrait);
        scene.container->removeFromSuperview();
    }
}

// A slot narrower than the screen (the application's placeholders) keeps its ad: centring it
// across the turned screen would push it out of the slot, which clips it.
TEST_F(CdAdViewReloadTest, ABannerInASlotNarrowerThanTheScreenStaysInItsSlotWhenTheDeviceTurns)
{
    auto slot = Object::create<UIKit::View>(CoreGraphics::Rect{10, 100, 300, 50});
    slot->setClipsToBounds(true);
    window->addSubview(slot);
    slotParent = slot;
    Ad made =
        makeAd({.type = CdAdTypeBanner, .slot = {0, 0, 300, 50}, .requiredWidth = 300, .requiredHeight = 50});
    auto view = made.controller->adView();
    application()->setStatusBarOrientation(UIKit::InterfaceOrientationLandscapeRight);
    UIKit::Device::currentDevice()->setOrientation(UIKit::DeviceOrientationLandscapeRight);
    // The phone's banner is 320 wide: centred in the slot, then raised to its left edge.
    EXPECT_EQ(view->frame(), (CoreGraphics::Rect{0, 0, 320, 50})) << "not centred across 480";
    application()->setStatusBarOrientation(UIKit::InterfaceOrientationPortrait);
    UIKit::Device::currentDevice()->setOrientation(UIKit::DeviceOrientationPortrait);
    EXPECT_EQ(view->frame(), (CoreGraphics::Rect{0, 0, 320, 50}));
    slot->removeFromSuperview();
}

TEST_F(CdAdViewReloadTest, AFullScreenAdTurnsWithTheStatusBarAndFillsTheWindowWhenTheDeviceTurns)
{
    Ad full = makeAd({.type = CdAdTypeFullScreen});
    auto view = full.controller->fsView();
    struct Turn {
        UIKit::InterfaceOrientation orientation;
        double rotation;
        CoreGraphics::Rect frame;
    };
    // The kit hides the status bar while its ad is in front.
    application()->setStatusBarHidden(false);
    for (const Turn& turn :
         {Turn{UIKit::InterfaceOrientationPortraitUpsideDown, std::numbers::pi, {0, 0, 320, 460}},
          Turn{UIKit::InterfaceOrientationPortrait, 0, {0, 20, 320, 460}}}) {
        SCOPED_TRACE(turn.orientation);
        application()->setStatusBarOrientation(turn.orientation);
        EXPECT_EQ(view->transform(), CoreGraphics::AffineTransform::rotation(turn.rotation));
        EXPECT_EQ(view->frame(), turn.frame);
    }
    UIKit::Device::currentDevice()->setOrientation(UIKit::DeviceOrientationPortraitUpsideDown);
    EXPECT_EQ(view->frame().origin, (CoreGraphics::Point{0, 0}));
    EXPECT_EQ(view->wvFrame(), (CoreGraphics::Rect{0, 0, 320, 460}));
    full.controller->closeFullScreen();
}
