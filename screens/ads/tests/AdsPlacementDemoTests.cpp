// The placement in both families' slots against the demo server's ad peers and its analytics
// collector: each network's banner in the tablet's placeholder and in the phone's one container,
// each load as one timed "ads" event, the promotion popup and the pause a click in it starts,
// the ad-free flag, settings without an identifier, and the full-screen ads.
#include "screens/ads/ADSManager.h"
#include "screens/ads/AdsPopupVC.h"
#include "screens/ads/ScreensAdsClasses.h"

#include "screens/ads/tests/AdsTestSupport.h"
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/MainContainerVC_iPad.h"
#include "screens/ipad/ScreensIPadClasses.h"
#include "screens/ipad/TabBarController_iPad.h"
#include "screens/ipad/tests/ScreensDemoSupport.h"
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"
#include "screens/iphone/TabBarController_iPhone.h"

#include "demo/Documents.h"
#include "demo/zorvel/Collector.h"
#include "libs/json/JsonParser.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/TreeDump.h"
#include "sdk/cadrelle/CadrelleAd.h"
#include "sdk/cadrelle/CdAdView.h"
#include "sdk/cadrelle/CdAdViewController.h"
#include "sdk/cadrelle/CdBrowserView.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/tamblet/TambletWindow.h"
#include "sdk/zorvel/Zorvel.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelSession.h"
#include "testing/LogCapture.h"
#include "testing/ShownViews.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace AdsTesting;
using Foundation::RunLoop;
using std::chrono::seconds;

// A family shown over the store, the demo started with its ad peers and collector, the SDKs and
// the analytics agent pointed at it, and the manager installed.
template <class Family> class PlacementTest : public ScreensDemoTesting::FamilyDemoTest<Family> {
protected:
    void start(const System::DeviceProfile& profile, void (*registerClasses)())
    {
        this->launch(profile, registerClasses);
        Screens_Ads::registerClasses();
        Demo::DemoServer::Options options;
        options.shows = 1;
        options.seed = 3;
        auto started = Testing::startDemoPeer(this->demo, options);
        ASSERT_TRUE(started);
        addresses = *started;
        pointSdksAt(addresses.tlsBaseURL);
        ZorvelNetworkUtil::setAdServerHost("127.0.0.1");
        Zorvel::setServerURL(addresses.baseURL + "/aas.do");
        Zorvel::startSession("ADSPLACEMENTKEY01234");
        manager = installManager();
    }
    void TearDown() override
    {
        AdsPopupVC::hide();
        manager.reset();
        AdPlacement::setSharedManager(std::make_shared<AdPlacement>());
        resetSdkHosts();
        ScreensDemoTesting::FamilyDemoTest<Family>::TearDown();
    }

    // The demo's settings document naming these networks, as the application stores it.
    Foundation::Dictionary document(const std::string& ipad, const std::string& iphone,
                                    const std::string& fullScreen = "tamblet") const
    {
        return JsonParser()
            .objectWithString(Demo::Documents::settings(addresses.baseURL, false, {ipad, iphone, fullScreen}))
            .dictionary();
    }

    // The "ads_status" of every "ads" event the agent has sent (the session is paused to send it).
    std::vector<std::string> sentAdsEvents(bool timed = true)
    {
        ZorvelImpl::instance()->queue()->sync([] {});
        Foundation::NotificationCenter::defaultCenter().post(UIKit::ApplicationWillResignActiveNotification);
        auto& collector = this->demo.template peer<Demo::Analytics::Collector>();
        // Uploads run in the main loop.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return collector.envelopes().size() >= 2; }, seconds(20)));
        std::vector<std::string> statuses;
        for (const auto& envelope : collector.envelopes())
            for (const auto& session : envelope.sessions)
                for (const auto& event : session.events) {
                    if (event.name != "ads")
                        continue;
                    EXPECT_EQ(event.parameters.size(), 2u);
                    EXPECT_EQ(event.parameters.at(0),
                              (std::pair<std::string, std::string>{"device",
                                                                   UIKit::Device::currentDevice()->model()}));
                    EXPECT_EQ(event.parameters.at(1).first, "ads_status");
                    EXPECT_EQ(event.duration > 0, timed) << "a timed event ends at the pause";
                    statuses.push_back(event.parameters.at(1).second);
                }
        return statuses;
    }

    Demo::DemoServer::Addresses addresses;
    std::shared_ptr<ListeningManager> manager;
};

class TabletPlacementTest : public PlacementTest<DeviceFamily_iPad> {
protected:
    void SetUp() override { start(System::DeviceProfile::tablet(), &Screens_iPad::registerClasses); }
    std::shared_ptr<UIKit::View> placeholder() const
    {
        return family->mainContainerVC_iPad()->adsPlaceholderView();
    }
};

class PhonePlacementTest : public PlacementTest<DeviceFamily_iPhone> {
protected:
    void SetUp() override { start(System::DeviceProfile::phone(), &Screens_iPhone::registerClasses); }
    std::vector<std::shared_ptr<UIKit::View>> containers() const
    {
        std::vector<std::shared_ptr<UIKit::View>> found;
        for (const auto& view : family->tabBarController_iPhone()->view()->subviews())
            if (view->tag() == kAdsBannerContainerTag)
                found.push_back(view);
        return found;
    }
};

TEST_F(TabletPlacementTest, EachNetworksLeaderboardFillsThePlaceholderAndEachLoadIsOneTimedEvent)
{
    struct Case {
        const char* network;
        const char* status;
    };
    const Case cases[] = {
        {"pexora", "Advertising received"},
        {"tamblet", "Tamblet Ads received"},
        {"cadrelle", "Cadrelle Ads received"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        size_t told = manager->told;
        storeSettings(document(c.network, "tamblet"));
        auto slot = placeholder();
        EXPECT_FALSE(slot->isHidden());
        ASSERT_EQ(slot->subviews().size(), 1u) << "the old banner went";
        auto banner = slot->subviews().front();
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return manager->told > told; }, seconds(20)));
        if (!manager->cadrelleBannerView()) {
            EXPECT_EQ(banner->frame().size, (CoreGraphics::Size{728, 90}));
        }
        if (auto pexora = manager->pexoraBannerView()) {
            EXPECT_EQ(pexora->rootViewController(), family->mainContainerVC_iPad());
        }
        if (auto cadrelle = manager->cadrelleBannerView()) {
            EXPECT_EQ(cadrelle->frame(), (CoreGraphics::Rect{{0, 0}, slot->frame().size}))
                << "framed to the slot";
        }
        expected.push_back(c.status);
    }
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(sentAdsEvents(), expected);
}

// The placeholder holds each network's leaderboard whole, and on the screen, in both
// orientations: no banner runs off the screen's edge or is squeezed to the slot.
TEST_F(TabletPlacementTest, EachNetworksLeaderboardLiesWholeInThePlaceholderAndOnTheScreenUprightAndTurned)
{
    const CoreGraphics::Rect screen = window->bounds();
    for (const char* network : {"pexora", "tamblet", "cadrelle"}) {
        SCOPED_TRACE(network);
        size_t told = manager->told;
        storeSettings(document(network, "tamblet"));
        auto slot = placeholder();
        ASSERT_EQ(slot->subviews().size(), 1u);
        auto banner = slot->subviews().front();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return manager->told > told; }, seconds(20)));
        for (auto orientation : {UIKit::DeviceOrientationLandscapeLeft, UIKit::DeviceOrientationPortrait}) {
            SCOPED_TRACE(orientation);
            driver.rotate(orientation);
            EXPECT_EQ(banner->frame().size, (CoreGraphics::Size{728, 90}));
            EXPECT_TRUE(slot->bounds().contains(banner->frame()))
                << banner->frame().origin.x << " in a slot " << slot->bounds().size.width << " wide";
            CoreGraphics::Rect shown = banner->convertRectToView(banner->bounds(), nullptr);
            EXPECT_TRUE(screen.contains(shown)) << shown.origin.x << ", " << shown.origin.y << " "
                                                << shown.size.width << " x " << shown.size.height;
        }
    }
}

// A rich-media ad that grows out of the placeholder (upward, as a banner at the screen's foot
// asks to) is seen whole: the placeholder does not cut what it holds.
TEST_F(TabletPlacementTest, ARichMediaAdResizedOutOfThePlaceholderIsSeenWhole)
{
    storeSettings(document("cadrelle", "tamblet"));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return manager->told > 0; }, seconds(20)));
    auto ad = manager->cadrelleBannerView()->controller()->adView();
    ASSERT_TRUE(ad && ad->cdWebView());
    ASSERT_TRUE(ad->mraidResizeToWidth(320, 100, "top-right", 0, -100, true, *ad->cdWebView()));
    driver.runUntilIdle();
    std::optional<CoreGraphics::Rect> seen = UIKit::TreeDump::visibleRect(*ad);
    ASSERT_TRUE(seen) << "none of it";
    EXPECT_EQ(seen->size, (CoreGraphics::Size{320, 100}));
}

TEST_F(PhonePlacementTest, RepeatedSettingsLeaveOneContainerAboveTheBarWithTheNetworksBanner)
{
    const char* networks[] = {"tamblet", "pexora", "cadrelle", "cadrelle", "tamblet"};
    auto bar = family->tabBarController_iPhone()->contentMainView();
    for (const char* network : networks) {
        SCOPED_TRACE(network);
        size_t told = manager->told;
        storeSettings(document("pexora", network));
        auto found = containers();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->frame(), (CoreGraphics::Rect{0, bar->frame().origin.y - 50, 320, 50}));
        EXPECT_TRUE(found[0]->clipsToBounds());
        ASSERT_EQ(found[0]->subviews().size(), 1u);
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return manager->told > told; }, seconds(20)));
        EXPECT_EQ(found[0]->subviews().front()->frame(), (CoreGraphics::Rect{0, 0, 320, 50}));
    }
    if (auto pexora = manager->pexoraBannerView()) {
        EXPECT_EQ(pexora->rootViewController(), window->rootViewController());
    }
}

TEST_F(PhonePlacementTest, TheStorePromotionSessionKeepsTheFirstIdentifierOfTheProcess)
{
    storeSettings(document("pexora", "tamblet"));
    auto changed = document("pexora", "tamblet");
    changed.set("tamblet_app_id", "52a1c3e4f5b6d700112233ff");
    storeSettings(changed);
    EXPECT_EQ(TambletSessionManager::sharedManager()->appID(), "52a1c3e4f5b6d70011223344");
    EXPECT_EQ(containers().size(), 1u);
}

TEST_F(TabletPlacementTest, AdFreePlacesNothingAndHidesThePlaceholder)
{
    setAdsRemoved(true);
    storeSettings(document("tamblet", "tamblet"));
    EXPECT_TRUE(placeholder()->isHidden());
    EXPECT_TRUE(placeholder()->subviews().empty());
    manager->showFullScreenBanner();
    EXPECT_FALSE(storedDate(ADSManager::FullScreenDateShowKey));
}

TEST_F(PhonePlacementTest, AdFreePlacesNoContainer)
{
    setAdsRemoved(true);
    Testing::LogCapture log;
    storeSettings(document("pexora", "cadrelle"));
    EXPECT_TRUE(containers().empty());
    EXPECT_FALSE(manager->cadrelleBannerView());
}

TEST_F(TabletPlacementTest, SettingsWithoutAnIdentifierPlaceNothingTheSdkRefusesAndNeverCrash)
{
    Testing::LogCapture log;
    struct Case {
        const char* network;
        const char* missing;
    };
    const Case cases[] = {
        {"cadrelle", "cadrelle_ipad_id"}, {"pexora", "pexora_728_id"}, {"tamblet", "tamblet_app_id"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        auto settings = document(c.network, c.network, c.network);
        settings.remove(c.missing);
        size_t told = manager->told;
        storeSettings(settings);
        if (std::string(c.network) == "cadrelle") {
            EXPECT_FALSE(manager->cadrelleBannerView());
            EXPECT_TRUE(log.contains("CadrelleAd: appId is nil or empty."));
            EXPECT_TRUE(placeholder()->subviews().empty());
        } else {
            EXPECT_TRUE(RunLoop::main().runUntil([&] { return manager->told > told; }, seconds(20)))
                << "the load's failure is told";
        }
        // Every later step on what the SDK answered.
        manager->showFullScreenBanner();
        manager->didClickedOnAds();
        defaults()->removeObjectForKey(ADSManager::ClickDateKey);
        defaults()->removeObjectForKey(ADSManager::FullScreenDateShowKey);
        manager->updateADSforName(c.network);
        manager->removeBanners();
        RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    }
}

TEST_F(TabletPlacementTest, AClickInThePopupFadesItAndPausesEveryAdForTwoDays)
{
    storeSettings(document("tamblet", "tamblet"));
    ASSERT_EQ(placeholder()->subviews().size(), 1u);
    // The popup's day has passed and the server allows it; what the tabs present goes first.
    setDate(ADSManager::PopupDateKey, Foundation::Date::now().timeIntervalSince1970() - 86401);
    auto tabs = family->tabBarController_iPad();
    tabs->presentViewController(std::make_shared<UIKit::ViewController>(), false);
    driver.runUntilIdle();
    ASSERT_TRUE(tabs->presentedViewController());
    manager->presentAdsPopoverIfNeeded();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return !tabs->presentedViewController(); }, seconds(5)));
    auto popup = AdsPopupVC::currentPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(manager->adsPopupVC(), popup) << "the manager's weak hold";
    auto host = family->mainContainerVC_iPad()->view();
    EXPECT_EQ(popup->view()->superview(), host);
    EXPECT_EQ(popup->view()->frame().size, host->bounds().size);
    EXPECT_EQ(popup->adsView()->frame().size, (CoreGraphics::Size{728, 90}));
    EXPECT_FALSE(popup->titleLabel()->text().empty());
    manager->presentAdsPopoverIfNeeded();
    EXPECT_EQ(AdsPopupVC::currentPopup(), popup) << "one popup a day";

    std::weak_ptr<AdsPopupVC> weakPopup = popup;
    popup.reset();
    double clicked = Foundation::Date::now().timeIntervalSince1970();
    manager->didClickedOnAds();
    ASSERT_TRUE(weakPopup.lock()) << "kept while it fades";
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return weakPopup.expired(); }, seconds(5)));
    EXPECT_FALSE(manager->adsPopupVC());
    EXPECT_FALSE(AdsPopupVC::currentPopup());
    EXPECT_GE(*storedDate(ADSManager::ClickDateKey), clicked);
    EXPECT_TRUE(placeholder()->subviews().empty()) << "the banners went";

    // For two days: no banner, no popup, no full-screen ad.
    setDate(ADSManager::PopupDateKey, clicked - 3 * 86400);
    storeSettings(document("pexora", "tamblet"));
    EXPECT_TRUE(placeholder()->subviews().empty());
    manager->presentAdsPopoverIfNeeded();
    EXPECT_FALSE(AdsPopupVC::currentPopup());
    manager->showFullScreenBanner();
    EXPECT_FALSE(storedDate(ADSManager::FullScreenDateShowKey));

    // Then the next document places a banner again.
    setDate(ADSManager::ClickDateKey, clicked - 172800);
    storeSettings(document("pexora", "tamblet"));
    EXPECT_EQ(placeholder()->subviews().size(), 1u);
    EXPECT_EQ(storedDate(ADSManager::ClickDateKey), Foundation::Date::distantPast().timeIntervalSince1970());
}

TEST_F(TabletPlacementTest, ASecondPopupReplacesTheFirstAtOnceAndHidingLetsItGo)
{
    auto first = AdsPopupVC::show();
    auto second = AdsPopupVC::show();
    EXPECT_FALSE(first->view()->superview()) << "replaced without the fade";
    EXPECT_EQ(AdsPopupVC::currentPopup(), second);
    std::weak_ptr<AdsPopupVC> weak = second;
    second.reset();
    first.reset();
    AdsPopupVC::hide();
    EXPECT_TRUE(weak.expired());
}

TEST_F(PhonePlacementTest, ThePopupCoversTheTabControllerWithAPhoneBanner)
{
    auto popup = AdsPopupVC::show();
    auto host = family->tabBarController_iPhone()->view();
    EXPECT_EQ(popup->view()->superview(), host);
    EXPECT_EQ(popup->view()->frame().size, host->bounds().size);
    EXPECT_EQ(popup->adsView()->frame().size, (CoreGraphics::Size{320, 50}));
    // The close button fades it away, and the class lets it go once the fade is over. The tap
    // runs the loop until it is idle, which on a loaded machine can outlast the fade, so the
    // fade is checked by when the popup goes: never sooner than the fade's length after the tap.
    driver.runUntilIdle();
    std::weak_ptr<AdsPopupVC> weak = popup;
    popup.reset();
    double tappedAt = Foundation::Date::now().timeIntervalSince1970();
    auto tapped = driver.tapLabel("Close");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return weak.expired(); }, seconds(5)));
    EXPECT_GE(Foundation::Date::now().timeIntervalSince1970() - tappedAt, AdsPopupVC::FadeDuration)
        << "kept while it fades";
}

// A full-screen ad after a playback: the network's own window comes up; it has no delegate, so
// nothing is logged for it.
TEST_F(TabletPlacementTest, AFullScreenAdShowsInTheNetworksWindowAndLogsNothing)
{
    for (const char* network : {"tamblet", "cadrelle"}) {
        SCOPED_TRACE(network);
        SettingsManager::storeSettings(document("pexora", "tamblet", network));
        defaults()->removeObjectForKey(ADSManager::FullScreenDateShowKey);
        manager->showFullScreenBanner();
        EXPECT_TRUE(storedDate(ADSManager::FullScreenDateShowKey));
        EXPECT_TRUE(RunLoop::main().runUntil(
            [&] { return UIKit::Application::sharedApplication()->keyWindow() != window; }, seconds(20)));
        for (const auto& shown : UIKit::Application::sharedApplication()->windows())
            if (shown != window)
                shown->setHidden(true);
        window->makeKeyAndVisible();
    }
    EXPECT_EQ(manager->told, 0u);
    EXPECT_TRUE(sentAdsEvents().empty());
}

// A click on the promotion popup's banner, for each network: the placement fades the popup away
// and lets it go, with its slot and the banner, 0.3 s later, while the SDK still opens the
// click's content; that content then closes, and nothing of it calls into what was let go.
class PopupClickTest : public TabletPlacementTest {
protected:
    struct Network {
        ADSNetwork network;
        // Taps the slot's banner as a person would.
        std::function<bool(const AdsView& slot)> tap;
        // The click's content is up; closing it.
        std::function<bool()> opened;
        std::function<void()> close;
    };

    void clickInThePopup(const Network& n)
    {
        // The network of a stored document; nothing in the placeholder, so the popup's banner is
        // the only one.
        SettingsManager::storeSettings(document("pexora", "tamblet"));
        manager->saveCurrentNetwork(n.network);
        manager->showAdsPopup();
        auto popup = manager->adsPopupVC();
        ASSERT_TRUE(popup);
        std::weak_ptr<AdsPopupVC> weakPopup = popup;
        std::weak_ptr<AdsView> weakSlot = popup->adsView();
        auto slot = popup->adsView();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return recordedAdsEvents() > 0; }, seconds(20)));
        settle();
        ASSERT_TRUE(n.tap(*slot));
        slot.reset();
        popup.reset();
        // The content may come up before the popup has gone or after.
        bool opened = false;
        auto until = [&](const std::function<bool()>& done) {
            return RunLoop::main().runUntil(
                [&] {
                    opened = opened || n.opened();
                    return done();
                },
                seconds(20));
        };
        ASSERT_TRUE(until([] { return storedDate(ADSManager::ClickDateKey).has_value(); }));
        // The click fades the popup just before its date is stored. The loop can outlast the
        // fade on a loaded machine, so the fade is checked by when the popup goes: not sooner
        // than half the fade's length after the click's date (the other half allows for the
        // work between the fade's start and the date).
        double clicked = *storedDate(ADSManager::ClickDateKey);
        EXPECT_TRUE(until([&] { return weakPopup.expired() && weakSlot.expired(); }));
        EXPECT_GE(Foundation::Date::now().timeIntervalSince1970() - clicked, AdsPopupVC::FadeDuration / 2)
            << "kept while it fades";
        size_t events = recordedAdsEvents();
        EXPECT_TRUE(until([&] { return opened; })) << "the click's content came up";
        settle();
        n.close();
        settle();
        EXPECT_EQ(recordedAdsEvents(), events) << "nothing more from the freed slot";
    }

    // The "ads" events the agent has recorded.
    static size_t recordedAdsEvents()
    {
        size_t count = 0;
        ZorvelImpl::instance()->queue()->sync([&] {
            if (auto session = ZorvelImpl::instance()->session())
                for (const auto& event : session->eventLog())
                    count += event->name() == "ads";
        });
        return count;
    }
    static void settle()
    {
        RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(500));
    }

    // A controller presented from one of the windows shown, of that class.
    template <class T> static std::shared_ptr<T> presented()
    {
        for (const auto& shown : UIKit::Application::sharedApplication()->windows())
            for (auto controller = shown->rootViewController()
                                       ? shown->rootViewController()->presentedViewController()
                                       : nullptr;
                 controller; controller = controller->presentedViewController())
                if (auto found = std::dynamic_pointer_cast<T>(controller))
                    return found;
        return nullptr;
    }
};

TEST_F(PopupClickTest, APexoraClickOpensTheLandingPageAfterThePopupHasGone)
{
    clickInThePopup({ADSNetworkPexora,
                     [this](const AdsView& slot) { return driver.tapView(slot.pexoraBannerView()).ok; },
                     [] { return presented<UIKit::ViewController>() != nullptr; },
                     [this] {
                         EXPECT_TRUE(driver.tapLabel("Done").ok);
                         EXPECT_TRUE(RunLoop::main().runUntil(
                             [] { return presented<UIKit::ViewController>() == nullptr; }, seconds(20)));
                     }});
}

TEST_F(PopupClickTest, AStorePromotionClickOpensTheStoreSheetAfterThePopupHasGone)
{
    StoreKit::StoreProductViewController::registerClasses();
    clickInThePopup(
        {ADSNetworkTamblet,
         [this](const AdsView& slot) { return driver.tapView(slot.tambletBannerView()).ok; },
         [] { return presented<StoreKit::StoreProductViewController>() != nullptr; },
         [] {
             presented<StoreKit::StoreProductViewController>()->finish();
             EXPECT_TRUE(RunLoop::main().runUntil(
                 [] { return presented<StoreKit::StoreProductViewController>() == nullptr; }, seconds(20)));
         }});
    StoreKit::StoreProductViewController::unregisterClasses();
}

TEST_F(PopupClickTest, ARichMediaClickOpensTheKitsBrowserAfterThePopupHasGone)
{
    auto browser = [] { return Testing::shownView<CdBrowserView>(); };
    clickInThePopup({ADSNetworkCadrelle, [this](const AdsView&) { return driver.tapLink("Установить").ok; },
                     [browser] { return browser() != nullptr; },
                     [this, browser] {
                         // The browser closes by itself once it has handed the store link on.
                         if (auto shown = browser()) {
                             EXPECT_TRUE(driver.tapView(shown->closeButton()).ok);
                         }
                         EXPECT_TRUE(RunLoop::main().runUntil([&] { return !browser(); }, seconds(20)));
                     }});
}

} // namespace
