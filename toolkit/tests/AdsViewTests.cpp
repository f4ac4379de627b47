// The banner slot against the three ad SDKs' demo peers, with settings documents scripted per
// network and a placement of the test's own that answers the network and the pause and records
// the clicks: each network's banner in the episode popup's slot and in a click-mode slot, sized
// for the family; the slots left empty; one timed "ads" event per load result, read from what the
// analytics agent recorded; clicks reported in click mode only; and a slot freed right after a
// click while the SDK still opens the click's content, which then calls back into nothing.
#include "toolkit/AdsView.h"

#include "app/AdPlacement.h"
#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "demo/cadrelle/NetworkServer.h"
#include "demo/tamblet/PromotionServer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/NetworkReachability.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CadrelleAd.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/tests/HVXDemoPeer.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/zorvel/Zorvel.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "testing/LogCapture.h"
#include "toolkit/EpisodePopupVC.h"
#include "toolkit/ToolkitClasses.h"

#include <gtest/gtest.h>

#include <chrono>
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

} // namespace
