// The banner slot against the three ad SDKs' demo peers, with settings documents scripted per
// network and a placement of the test's own that answers the network and the pause and records
// the clicks: each network's banner in the episode popup's slot and in a click-mode slot, sized
// for the family; the slots left empty; one timed "ads" event per load result, read from what the
// analytics agent recorded; clicks reported in click mode only; and a slot freed right after a
// click while the SDK still opens the click's content, which then calls back into nothing.
#include "toolkit/ads/AdsView.h"

#include "app/AdPlacement.h"
#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "demo/cadrelle/NetworkServer.h"
#include "demo/hvx/AdServer.h"
#include "demo/tamblet/PromotionServer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/NetworkReachability.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CadrelleAd.h"
#include "sdk/cadrelle/CdBrowserView.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/tests/HVXDemoPeer.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/tamblet/TambletSessionManager.h"
#include "sdk/zorvel/Zorvel.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "testing/LogCapture.h"
#include "testing/ShownViews.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/popups/EpisodePopupVC.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr auto Wait = 20s;

// The placement as the slots ask it: a network and a pause the test sets, and the clicks.
class ScriptedPlacement : public AdPlacement {
public:
    ADSNetwork network = ADSNetworkNone;
    bool paused = false;
    int clicks = 0;

    ADSNetwork currentNetworkName() const override { return network; }
    bool adsTemporaryRemoved() override { return paused; }
    void didClickedOnAds() override { ++clicks; }
};

// One "ads" event as the analytics agent recorded it.
struct AdsEvent {
    std::string status;
    std::string device;
    bool timed = false;
    bool operator==(const AdsEvent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AdsEvent& event)
{
    return out << "{" << event.status << ", " << event.device << (event.timed ? ", timed}" : "}");
}

// The demo's identifiers, as its settings document names them.
Foundation::Dictionary demoSettings()
{
    return Foundation::Dictionary{
        {"pexora_320_id", "a14e0c92f5b3d761"},          {"pexora_468_id", "a14e0c92f5b3d762"},
        {"pexora_728_id", "a14e0c92f5b3d763"},          {"tamblet_app_id", "52a1c3e4f5b6d70011223344"},
        {"cadrelle_ipad_id", "kelmora-demo-ipad-7731"}, {"cadrelle_iphone_id", "kelmora-demo-iphone-7732"}};
}

const char* receivedText(ADSNetwork network)
{
    switch (network) {
    case ADSNetworkTamblet:
        return AdsView::TambletReceived;
    case ADSNetworkPexora:
        return AdsView::PexoraReceived;
    case ADSNetworkCadrelle:
        return AdsView::CadrelleReceived;
    case ADSNetworkNone:
        break;
    }
    return "";
}

// The one banner a slot holds, whichever network's it is; none when it holds no banner or more.
std::shared_ptr<UIKit::View> onlyBanner(const AdsView& slot)
{
    std::vector<std::shared_ptr<UIKit::View>> set;
    if (slot.tambletBannerView())
        set.push_back(slot.tambletBannerView());
    if (slot.pexoraBannerView())
        set.push_back(slot.pexoraBannerView());
    if (slot.cadrelleBannerView())
        set.push_back(slot.cadrelleBannerView());
    return set.size() == 1 ? set[0] : nullptr;
}

class AdsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Toolkit::registerClasses();
        SystemConfiguration::NetworkReachability::setOverride(
            SystemConfiguration::NetworkReachability::FlagsReachable);
        AdPlacement::setSharedManager(placement);
        SettingsManager::storeSettings(demoSettings());
    }
    void TearDown() override
    {
        if (window)
            window->setHidden(true);
        window.reset();
        root.reset();
        HVXTesting::stopDemoPeer();
        SystemConfiguration::NetworkReachability::setOverride(std::nullopt);
    }

    // The family's device, the demo with the SDKs pointed at it, the analytics agent started, and
    // a key window whose root controller presents the ads' content.
    void start(const System::DeviceProfile& device)
    {
        System::DeviceProfile::setCurrent(device);
        auto started = HVXTesting::startDemoPeer(server);
        ASSERT_TRUE(started);
        ZorvelNetworkUtil::setAdServerHost("127.0.0.1");
        Zorvel::setServerURL(started->baseURL + "/aas.do");
        Zorvel::startSession("ABCDEFGHIJ0123456789");
        root = std::make_shared<UIKit::ViewController>();
        window = std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // The episode popup's slot, from the family's nib, filled as the popup's view loads.
    std::shared_ptr<AdsView> episodeSlot()
    {
        popups.push_back(std::make_shared<EpisodePopupVC>());
        root->view()->addSubview(popups.back()->view());
        return popups.back()->adsView();
    }
    // A slot as the promotion popup holds one, filled in click mode.
    std::shared_ptr<AdsView> clickSlot()
    {
        bool tablet = UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
        auto slot = Foundation::Object::create<AdsView>();
        slot->setFrame(tablet ? CoreGraphics::Rect{20, 200, 728, 90} : CoreGraphics::Rect{0, 200, 320, 50});
        root->view()->addSubview(slot);
        slot->initAdsForUserClick();
        return slot;
    }

    // The "ads" events the agent has recorded so far.
    static std::vector<AdsEvent> adsEvents()
    {
        std::vector<AdsEvent> events;
        ZorvelImpl::instance()->queue()->sync([&] {
            auto session = ZorvelImpl::instance()->session();
            if (!session)
                return;
            for (const auto& event : session->eventLog())
                if (event->name() == AdsView::EventName)
                    events.push_back({event->parameters()["ads_status"].stringValue(),
                                      event->parameters()["device"].stringValue(), event->timed()});
        });
        return events;
    }
    static bool heardEvents(size_t count)
    {
        return Foundation::RunLoop::main().runUntil([&] { return adsEvents().size() >= count; }, Wait);
    }
    // Lets a moment pass for whatever would still come.
    static void settle()
    {
        Foundation::RunLoop::main().runUntil([] { return false; }, 500ms);
    }

    std::shared_ptr<ScriptedPlacement> placement = std::make_shared<ScriptedPlacement>();
    Demo::DemoServer server;
    std::shared_ptr<UIKit::ViewController> root;
    std::shared_ptr<UIKit::Window> window;
    std::vector<std::shared_ptr<EpisodePopupVC>> popups;
};

struct SlotCase {
    ADSNetwork network;
    bool clickMode;
    CoreGraphics::Size size;
};

class AdsViewFamilyTest : public AdsViewTest {
protected:
    // Each case's slot holds one banner, of the family's and the mode's size, and its load is one
    // timed "ads" event with the network's text.
    void expectBanners(const std::vector<SlotCase>& cases)
    {
        std::string model = UIKit::Device::currentDevice()->model();
        size_t events = 0;
        for (const SlotCase& c : cases) {
            SCOPED_TRACE(std::to_string(c.network) + (c.clickMode ? " click mode" : " episode popup"));
            placement->network = c.network;
            auto slot = c.clickMode ? clickSlot() : episodeSlot();
            ASSERT_TRUE(slot);
            EXPECT_EQ(slot->isUserClickMode(), c.clickMode);
            auto banner = onlyBanner(*slot);
            ASSERT_TRUE(banner);
            EXPECT_EQ(banner->superview(), slot);
            ASSERT_TRUE(heardEvents(++events));
            // The Tamblet banner takes its size with its ad; give the rest a turn as well.
            ASSERT_TRUE(
                Foundation::RunLoop::main().runUntil([&] { return banner->frame().size == c.size; }, Wait))
                << banner->frame().size.width << " x " << banner->frame().size.height;
            EXPECT_EQ(banner->frame().origin, (CoreGraphics::Point{0, 0}));
            EXPECT_EQ(adsEvents().back(), (AdsEvent{receivedText(c.network), model, true}));
        }
        settle();
        EXPECT_EQ(adsEvents().size(), cases.size()) << "one event per load";
        EXPECT_EQ(placement->clicks, 0);
    }
};

TEST_F(AdsViewFamilyTest, OnTheTabletTheEpisodeSlotShowsEachBannerAt468x60AndTheClickSlotAt728x90)
{
    start(System::DeviceProfile::tablet());
    expectBanners({
        {ADSNetworkTamblet, false, {468, 60}},
        {ADSNetworkPexora, false, {468, 60}},
        {ADSNetworkCadrelle, false, {468, 60}},
        {ADSNetworkTamblet, true, {728, 90}},
        {ADSNetworkPexora, true, {728, 90}},
        {ADSNetworkCadrelle, true, {728, 90}},
    });
}

TEST_F(AdsViewFamilyTest, OnThePhoneBothSlotsShowEachBannerAt320x50)
{
    start(System::DeviceProfile::phone());
    expectBanners({
        {ADSNetworkTamblet, false, {320, 50}},
        {ADSNetworkPexora, false, {320, 50}},
        {ADSNetworkCadrelle, false, {320, 50}},
        {ADSNetworkTamblet, true, {320, 50}},
        {ADSNetworkPexora, true, {320, 50}},
        {ADSNetworkCadrelle, true, {320, 50}},
    });
}

// No network yet, the ad-free flag and the pause after a click leave the episode popup's slot
// empty and ask no SDK for anything; the promotion popup's slot does not check the flag and the
// pause (the placement did before it showed the popup).
TEST_F(AdsViewTest, NoNetworkTheAdFreeFlagAndThePauseLeaveTheEpisodeSlotEmpty)
{
    start(System::DeviceProfile::tablet());
    struct Case {
        const char* name;
        ADSNetwork network;
        bool removed;
        bool paused;
    } cases[] = {
        {"no network yet", ADSNetworkNone, false, false},
        {"ads removed", ADSNetworkPexora, true, false},
        {"paused", ADSNetworkPexora, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placement->network = c.network;
        placement->paused = c.paused;
        Foundation::UserDefaults::standardUserDefaults()->setBool(c.removed, kAdsRemovedKey);
        auto slot = episodeSlot();
        ASSERT_TRUE(slot);
        EXPECT_TRUE(slot->subviews().empty());
        EXPECT_FALSE(slot->tambletBannerView() || slot->pexoraBannerView() || slot->cadrelleBannerView());
    }
    settle();
    EXPECT_TRUE(adsEvents().empty());
    EXPECT_EQ(server.peer<Demo::Ads::AdServer>().count(Demo::Ads::AdServer::AdPath), 0u);

    auto slot = clickSlot();
    ASSERT_TRUE(onlyBanner(*slot)) << "removed and paused, the promotion popup's slot still fills";
    EXPECT_TRUE(heardEvents(1));
}

// Missing settings reach the SDKs as nothing: the rich-media kit refuses a missing identifier
// and a missing network with its line and no banner, so the slot stays empty and logs no
// event; the store-promotion session started without one and a Pexora banner without its unit
// fail their loads, which the slot logs as their failure events. Nothing later touches a banner
// that was never made.
TEST_F(AdsViewTest, SettingsMissingEachIdentifierLeaveTheSlotWithoutAnAdAndItsLinesOrFailures)
{
    start(System::DeviceProfile::tablet());
    std::string model = UIKit::Device::currentDevice()->model();
    struct Case {
        const char* name;
        ADSNetwork network;
        const char* missing; // the settings key left out
        bool offline;
        const char* line;  // what the SDK logs
        const char* event; // the slot's "ads" event; none when null
    } cases[] = {
        {"rich media without identifier", ADSNetworkCadrelle, "cadrelle_ipad_id", false,
         "CadrelleAd: appId is nil or empty.", nullptr},
        {"rich media without network", ADSNetworkCadrelle, "", true, "CadrelleAd: No internet connection.",
         nullptr},
        {"Pexora without unit", ADSNetworkPexora, "pexora_468_id", false, "Invalid Request",
         AdsView::PexoraFailed},
        {"store promotion without application", ADSNetworkTamblet, "tamblet_app_id", false,
         TambletSessionManager::AppIdWarning, AdsView::TambletFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Foundation::Dictionary settings = demoSettings();
        settings.remove(c.missing);
        SettingsManager::storeSettings(settings);
        SystemConfiguration::NetworkReachability::setOverride(
            c.offline ? SystemConfiguration::NetworkReachability::Flags(0)
                      : SystemConfiguration::NetworkReachability::FlagsReachable);
        placement->network = c.network;
        Testing::LogCapture log;
        size_t before = adsEvents().size();
        auto slot = episodeSlot();
        ASSERT_TRUE(slot);
        if (!c.event) {
            EXPECT_TRUE(slot->subviews().empty());
            EXPECT_FALSE(onlyBanner(*slot));
            settle();
            EXPECT_EQ(adsEvents().size(), before);
        } else {
            ASSERT_TRUE(heardEvents(before + 1));
            EXPECT_EQ(adsEvents().back(), (AdsEvent{c.event, model, true}));
        }
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        // The slot goes with its popup, whatever it holds.
        std::weak_ptr<AdsView> gone = slot;
        popups.back()->view()->removeFromSuperview();
        popups.pop_back();
        slot.reset();
        EXPECT_TRUE(gone.expired());
    }
}

// A failed load of each network and the rich-media network's house ad: one timed "ads" event
// each, with the callback's text.
TEST_F(AdsViewTest, EachFailedLoadAndAHouseAdIsOneTimedEventWithItsText)
{
    start(System::DeviceProfile::tablet());
    std::string model = UIKit::Device::currentDevice()->model();
    auto& promotion = server.peer<Demo::Promotion::PromotionServer>();
    auto nextCreative = [this](const char* creative) {
        Demo::Cadrelle::NetworkServer::Pending next;
        next.creative = creative;
        server.peer<Demo::Cadrelle::NetworkServer>().setNext("ad", next);
    };
    struct Case {
        ADSNetwork network;
        std::function<void()> answer; // how the network's server answers the next ad
        const char* event;
    } cases[] = {
        {ADSNetworkTamblet,
         [&] { promotion.setNext("fetch", Demo::Promotion::PromotionServer::Pending{500}); },
         AdsView::TambletFailed},
        {ADSNetworkPexora,
         [&] {
             server.peer<Demo::Ads::AdServer>().setAdAnswer("a14e0c92f5b3d762",
                                                            Demo::Ads::AdAnswer{500, {}, ""});
         },
         AdsView::PexoraFailed},
        {ADSNetworkCadrelle, [&] { nextCreative("internal"); }, AdsView::CadrelleFailed},
        {ADSNetworkCadrelle, [&] { nextCreative("house"); }, AdsView::CadrelleDefaultReceived},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        c.answer();
        placement->network = c.network;
        size_t before = adsEvents().size();
        ASSERT_TRUE(onlyBanner(*episodeSlot()));
        ASSERT_TRUE(heardEvents(before + 1));
        settle();
        std::vector<AdsEvent> events = adsEvents();
        ASSERT_EQ(events.size(), before + 1);
        EXPECT_EQ(events.back(), (AdsEvent{c.event, model, true}));
    }
}

// Taps a loaded banner of each network, first in the episode popup's slot, where the placement
// hears nothing, then in click mode, where it hears one click; the click-mode slot is freed as soon
// as the click is reported, while the SDK still opens the click's content, which then finishes
// and closes: the freed slot is gone for good and hears nothing more.
class AdsViewClickTest : public AdsViewTest {
protected:
    // A controller of the class presented in one of the windows shown.
    template <class T> static std::shared_ptr<T> presented()
    {
        for (const auto& window : UIKit::Application::sharedApplication()->windows()) {
            auto controller = window->rootViewController();
            for (controller = controller ? controller->presentedViewController() : nullptr; controller;
                 controller = controller->presentedViewController())
                if (auto found = std::dynamic_pointer_cast<T>(controller))
                    return found;
        }
        return nullptr;
    }
    // A view of the class in one of the windows shown.
    template <class T> static std::shared_ptr<T> shown() { return Testing::shownView<T>(); }

    struct Network {
        ADSNetwork network;
        // Taps the banner as a person would.
        std::function<bool(const std::shared_ptr<AdsView>& slot)> tap;
        // The click's content is up.
        std::function<bool()> opened;
        // Closes what is still shown.
        std::function<void()> close;
    };

    void clickEachMode(const Network& n)
    {
        start(System::DeviceProfile::tablet());
        placement->network = n.network;
        for (bool clickMode : {false, true}) {
            SCOPED_TRACE(clickMode ? "click mode" : "episode popup");
            size_t events = adsEvents().size();
            auto slot = clickMode ? clickSlot() : episodeSlot();
            ASSERT_TRUE(onlyBanner(*slot));
            ASSERT_TRUE(heardEvents(events + 1));
            settle();
            ASSERT_TRUE(n.tap(slot));
            if (clickMode) {
                ASSERT_TRUE(
                    Foundation::RunLoop::main().runUntil([&] { return placement->clicks > 0; }, Wait));
                // The placement closes the popup and lets the slot go.
                std::weak_ptr<AdsView> freed = slot;
                slot->removeFromSuperview();
                slot.reset();
                EXPECT_TRUE(freed.expired());
                events = adsEvents().size();
            }
            ASSERT_TRUE(Foundation::RunLoop::main().runUntil(n.opened, Wait));
            settle();
            n.close();
            settle();
            EXPECT_EQ(placement->clicks, clickMode ? 1 : 0);
            if (clickMode) {
                EXPECT_EQ(adsEvents().size(), events) << "the freed slot logs nothing more";
            }
        }
    }
};

// Hostile creatives in the episode popup's real slot: a banner page that asks every 300 ms to call
// a number and open a window, and a rich-media page whose frame sends the kit an expansion, open
// and change nothing until the banner is touched.
TEST_F(AdsViewClickTest, HostileCreativesInTheEpisodeSlotOpenNothingWithoutATouch)
{
    start(System::DeviceProfile::tablet());
    const std::string unit = demoSettings()["pexora_468_id"].string();
    auto answer = Demo::Ads::AdServer::generatedAd(unit, server.addresses().tlsBaseURL);
    answer.body =
        "<body style=\"margin:0\"><div style=\"height:60px\">ad</div><script>setInterval(function () {"
        " location.href = 'tel:5550100'; window.open('https://landing.test/'); }, 300);</script></body>";
    server.peer<Demo::Ads::AdServer>().setAdAnswer(unit, answer);
    ASSERT_TRUE(server.peer<Demo::Cadrelle::NetworkServer>().setCreative("inject-frame"));
    auto application = UIKit::Application::sharedApplication();
    struct Attempt {
        ADSNetwork network;
        const char* refusal; // the line that shows the page did try
    };
    for (const Attempt& attempt :
         {Attempt{ADSNetworkPexora, "HVXWebView: refused leaving the application for tel:5550100"},
          Attempt{ADSNetworkCadrelle, "CdJavascriptBridge: dropped the command \"expand\""}}) {
        SCOPED_TRACE(attempt.network);
        Testing::LogCapture log;
        placement->network = attempt.network;
        const size_t opened = application->openedURLs().size();
        const size_t events = adsEvents().size();
        auto slot = episodeSlot();
        ASSERT_TRUE(onlyBanner(*slot));
        ASSERT_TRUE(heardEvents(events + 1));
        Foundation::RunLoop::main().runUntil([] { return false; }, 3s);
        EXPECT_EQ(application->openedURLs().size(), opened);
        EXPECT_FALSE(presented<UIKit::ViewController>());
        EXPECT_FALSE(shown<CdBrowserView>());
        EXPECT_EQ(onlyBanner(*slot)->frame().size, (CoreGraphics::Size{468, 60})) << "nor expanded";
        EXPECT_EQ(log.count(attempt.refusal), 1u);
    }
}

TEST_F(AdsViewClickTest, APexoraClickOpensTheLandingPageInTheSdksBrowser)
{
    clickEachMode({ADSNetworkPexora,
                   [](const std::shared_ptr<AdsView>& slot) {
                       return UIKit::TouchDriver().tapView(slot->pexoraBannerView()).ok;
                   },
                   [] { return presented<UIKit::ViewController>() != nullptr; },
                   [] {
                       EXPECT_TRUE(UIKit::TouchDriver().tapLabel("Done").ok);
                       EXPECT_TRUE(Foundation::RunLoop::main().runUntil(
                           [] { return presented<UIKit::ViewController>() == nullptr; }, Wait));
                   }});
}

TEST_F(AdsViewClickTest, AStorePromotionClickOpensTheStoreSheet)
{
    StoreKit::StoreProductViewController::registerClasses();
    clickEachMode(
        {ADSNetworkTamblet,
         [](const std::shared_ptr<AdsView>& slot) {
             return UIKit::TouchDriver().tapView(slot->tambletBannerView()).ok;
         },
         [] { return presented<StoreKit::StoreProductViewController>() != nullptr; },
         [] {
             presented<StoreKit::StoreProductViewController>()->finish();
             EXPECT_TRUE(Foundation::RunLoop::main().runUntil(
                 [] { return presented<StoreKit::StoreProductViewController>() == nullptr; }, Wait));
         }});
    StoreKit::StoreProductViewController::unregisterClasses();
}

TEST_F(AdsViewClickTest, ARichMediaClickOpensTheKitsBrowser)
{
    clickEachMode(
        {ADSNetworkCadrelle,
         [](const std::shared_ptr<AdsView>&) { return UIKit::TouchDriver().tapLink("Установить").ok; },
         [] { return shown<CdBrowserView>() != nullptr; },
         [] {
             // The browser closes by itself once it has handed the store link on.
             if (auto browser = shown<CdBrowserView>()) {
                 EXPECT_TRUE(UIKit::TouchDriver().tapView(browser->closeButton()).ok);
             }
             EXPECT_TRUE(Foundation::RunLoop::main().runUntil(
                 [] { return shown<CdBrowserView>() == nullptr; }, Wait));
         }});
}

} // namespace
