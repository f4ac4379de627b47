// Every road that opens the platform's store sheet, taken as a person takes it against the demo
// server: the store-promotion banner in the tablet's placeholder and in the phone's container,
// the promotion popup's banner, the store-promotion SDK's popup ("YES!"), button and windowed
// banner, and a Pexora banner whose page asks for the store. Each ends with the sheet up,
// showing the promoted product; its Done tells the sheet's delegate, which closes it, and the
// application's window is key again (on the windowed banner's road, the banner's own, which keeps
// itself key). The demo's button promotes a site, so the button's road takes an ad of the test's
// own that promotes the demo's product.
#include "screens/ads/ADSManager.h"
#include "screens/ads/AdsPopupVC.h"
#include "screens/ads/ScreensAdsClasses.h"

#include "screens/ads/tests/AdsTestSupport.h"
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/ScreensIPadClasses.h"
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/ScreensIPhoneClasses.h"

#include "app/tests/FamilyLaunchSupport.h"
#include "demo/DemoServer.h"
#include "demo/Documents.h"
#include "demo/hvx/AdServer.h"
#include "demo/tamblet/AdReplies.h"
#include "libs/datastack/DataStack.h"
#include "libs/json/JsonParser.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/tamblet/TambletAds.h"
#include "sdk/tamblet/TambletBanner.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/tamblet/TambletButton.h"
#include "sdk/tamblet/TambletPopup.h"
#include "testing/HttpServer.h"
#include "testing/ShownViews.h"
#include "testing/demo/DemoPeer.h"
#include "toolkit/AdSupport.h"
#include "toolkit/AdsView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

using namespace AdsTesting;
using Foundation::RunLoop;
using StoreKit::StoreProductViewController;

constexpr auto Wait = std::chrono::seconds(20);
const std::string Product = std::string("Product ") + Demo::Promotion::AdReplies::MarketId;

class StoreSheetEntryTest;

struct Entry {
    const char* name;
    bool tablet;
    // Brings the ad up and taps it as a person would; false when it could not.
    std::function<bool(StoreSheetEntryTest&)> open;
};

void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << entry.name;
}

class StoreSheetEntryTest : public ::testing::TestWithParam<Entry> {
public:
    void SetUp() override
    {
        const bool tablet = GetParam().tablet;
        System::DeviceProfile::setCurrent(tablet ? System::DeviceProfile::tablet()
                                                 : System::DeviceProfile::phone());
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        Screens_iPad::registerClasses();
        Screens_iPhone::registerClasses();
        Screens_Ads::registerClasses();
        StoreProductViewController::registerClasses();
        if (tablet)
            family = std::make_shared<DeviceFamily_iPad>();
        else
            family = std::make_shared<DeviceFamily_iPhone>();
        window = FamilyTesting::launch(family);
        ASSERT_TRUE(window);
        auto started = Testing::startDemoPeer(demo, {.shows = 1});
        ASSERT_TRUE(started);
        addresses = *started;
        pointSdksAt(addresses.tlsBaseURL);
        manager = installManager();
        driver.runUntilIdle();
    }
    void TearDown() override
    {
        AdsPopupVC::hide();
        manager.reset();
        AdPlacement::setSharedManager(std::make_shared<AdPlacement>());
        resetSdkHosts();
        StoreProductViewController::unregisterClasses();
        DeviceFamily::setCurrent(nullptr);
        window.reset();
        family.reset();
        DataStack::cleanUp();
    }

    // The demo's settings document naming the networks, stored as the application stores it.
    void storeDocument(const std::string& ipad, const std::string& iphone)
    {
        storeSettings(JsonParser()
                          .objectWithString(
                              Demo::Documents::settings(addresses.baseURL, false, {ipad, iphone, "tamblet"}))
                          .dictionary());
    }
    // The store-promotion session, started with the settings' identifier and ready for its units.
    std::shared_ptr<TambletAds> tambletSession()
    {
        storeDocument("pexora", "pexora");
        TambletAds::startSessionWithAppID(AdSupport::settings()->tambletAppId());
        auto session = TambletAds::session();
        if (!session || !RunLoop::main().runUntil(
                            [] { return TambletSessionManager::sharedManager()->links() != nullptr; }, Wait))
            return nullptr;
        session->setTestingMode(0);
        return session;
    }
    // A unit of the store-promotion session, kept while its road runs; none without a session.
    template <class Unit> std::shared_ptr<Unit> tambletUnit(std::shared_ptr<Unit> (TambletAds::*make)())
    {
        auto session = tambletSession();
        auto made = session ? ((*session).*make)() : nullptr;
        unit = made;
        return made;
    }
    // Waits until the placement has heard its banner's load.
    bool bannerLoaded()
    {
        bool told = RunLoop::main().runUntil([&] { return manager->told > 0; }, Wait);
        settle();
        return told;
    }
    static void settle()
    {
        RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(500));
    }
    // A person's touch on the ad.
    bool tap(const std::function<UIKit::TouchDriver::Result()>& touch)
    {
        auto result = touch();
        EXPECT_TRUE(result.ok) << result.message;
        return result.ok;
    }

    // The store sheet presented in one of the windows shown.
    static std::shared_ptr<StoreProductViewController> sheet()
    {
        return Testing::presentedController<StoreProductViewController>();
    }

    Demo::DemoServer demo;
    Demo::DemoServer::Addresses addresses;
    UIKit::TouchDriver driver;
    std::shared_ptr<DeviceFamily> family;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<ListeningManager> manager;
    // What a unit's road needs kept while it runs.
    std::shared_ptr<Foundation::Object> unit;
    // The window key once the sheet has gone: the application's, unless the road keeps another key.
    std::shared_ptr<UIKit::Window> keyAfter;
    // Ads of the test's own.
    Testing::HttpServer adServer;
};

TEST_P(StoreSheetEntryTest, TheSheetShowsTheProductAndItsDoneClosesItBackToTheKeyWindow)
{
    const auto application = UIKit::Application::sharedApplication();
    ASSERT_TRUE(GetParam().open(*this));
    std::shared_ptr<StoreProductViewController> shown;
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            shown = sheet();
            return shown && shown->appearance() == UIKit::ViewController::Appearance::Appeared;
        },
        Wait))
        << "the sheet came up";
    driver.runUntilIdle();
    EXPECT_EQ(UIKit::TreeDump::viewsShowingText(nullptr, Product).size(), 1u) << "it names the product";

    auto tapped = driver.tapLabel(StoreProductViewController::DoneTitle);
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_EQ(shown->finishesTold(), 1) << "the delegate heard it";
    ASSERT_TRUE(RunLoop::main().runUntil([] { return !sheet(); }, Wait)) << "the delegate closed it";
    driver.runUntilIdle();
    EXPECT_TRUE(UIKit::TreeDump::viewsShowingText(nullptr, Product).empty());
    auto key = application->keyWindow();
    EXPECT_EQ(key, keyAfter ? keyAfter : window) << (key ? key->className() : "no key window");
}

// The family's own slot with the store-promotion banner, tapped once it has its ad.
bool tapPlacedBanner(StoreSheetEntryTest& test)
{
    test.storeDocument("tamblet", "tamblet");
    return test.bannerLoaded() &&
           test.tap([&] { return test.driver.tapView(test.manager->tambletBannerView()); });
}

const Entry Entries[] = {
    {"TabletPlaceholder", true, tapPlacedBanner},
    {"PhoneContainer", false, tapPlacedBanner},
    {"PromotionPopup", true,
     [](StoreSheetEntryTest& test) {
         test.storeDocument("pexora", "pexora");
         test.manager->saveCurrentNetwork(ADSNetworkTamblet);
         test.manager->showAdsPopup();
         auto popup = test.manager->adsPopupVC();
         if (!popup)
             return false;
         // The banner takes its size with its ad.
         auto banner = popup->adsView()->tambletBannerView();
         if (!banner || !RunLoop::main().runUntil(
                            [&] {
                                return banner->frame().size == CoreGraphics::Size{728, 90};
                            },
                            Wait))
             return false;
         StoreSheetEntryTest::settle();
         return test.tap([&] { return test.driver.tapView(banner); });
     }},
    {"StorePromotionPopupYes", true,
     [](StoreSheetEntryTest& test) {
         auto popup = test.tambletUnit(&TambletAds::popup);
         if (!popup)
             return false;
         popup->showAd();
         return RunLoop::main().runUntil([] { return !UIKit::AlertView::visibleAlerts().empty(); }, Wait) &&
                test.tap([&] { return test.driver.tapLabel(TambletPopup::YesTitle); });
     }},
    {"StorePromotionButton", false,
     [](StoreSheetEntryTest& test) {
         // Its ad ("anchor") names the product; its click and impression go to the demo, whose
         // answer to the click leads to the site.
         const std::string app = test.addresses.tlsBaseURL + "/api/v4/mobile_apps/52a1c3e4f5b6d70011223344";
         const std::string ad = Foundation::format(
             R"({"anchor": {"links": [{"rel": "clicks", "href": "%s/clicks/anchors-1.json"},)"
             R"( {"rel": "impressions", "href": "%s/impressions/anchors-1.json"},)"
             R"( {"rel": "market_id", "href": "%s"}]}})",
             app.c_str(), app.c_str(), Demo::Promotion::AdReplies::MarketId);
         test.adServer.on("POST", "/anchor",
                          [ad](const Testing::HttpRequest&, Testing::HttpResponse& answer) {
                              answer.setBody(ad, "application/json");
                          });
         if (!test.adServer.start() || !test.tambletSession())
             return false;
         auto button = TambletButton::initButtonWithFetchURL(test.adServer.url("/anchor"));
         test.unit = button;
         button->setFrame({20, 100, 200, 44});
         test.window->rootViewController()->view()->addSubview(button);
         button->loadAd();
         return RunLoop::main().runUntil([&] { return button->status() == TambletButton::StatusLoaded; },
                                         Wait) &&
                test.tap([&] { return test.driver.tapView(button); });
     }},
    {"StorePromotionWindowedBanner", true,
     [](StoreSheetEntryTest& test) {
         auto banner = test.tambletUnit(&TambletAds::banner);
         if (!banner)
             return false;
         banner->showAd();
         if (!RunLoop::main().runUntil([&] { return banner->status() == TambletBanner::Shown; }, Wait))
             return false;
         StoreSheetEntryTest::settle();
         test.keyAfter = banner->view()->window();
         return test.tap([&] { return test.driver.tapView(banner->view()); });
     }},
    {"PexoraStoreLink", true,
     [](StoreSheetEntryTest& test) {
         const std::string unit = "a14e0c92f5b3d763";
         auto answer = Demo::Ads::AdServer::generatedAd(unit, test.addresses.tlsBaseURL);
         answer.body = "<body style=\"margin:0\"><a href=\"gmsg://ad/open?a=in_app_store&product_id=" +
                       std::string(Demo::Promotion::AdReplies::MarketId) +
                       "\" style=\"display:block;height:90px\">Установить</a></body>";
         test.demo.peer<Demo::Ads::AdServer>().setAdAnswer(unit, answer);
         test.storeDocument("pexora", "pexora");
         return test.bannerLoaded() && test.tap([&] { return test.driver.tapLink("Установить"); });
     }},
};

INSTANTIATE_TEST_SUITE_P(Roads, StoreSheetEntryTest, ::testing::ValuesIn(Entries),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
