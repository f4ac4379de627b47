// What the unit tests share: a tablet on system 6.1 with a network, the session started against
// the demo's promotion server over TLS, a key window with a container view, and one journal in
// which the units' handlers and their delegate write what they hear, in order.
#pragma once

#include "sdk/tamblet/TambletAds.h"
#include "sdk/tamblet/TambletAdsDelegate.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/tamblet/TambletSessionManager.h"

#include "demo/DemoServer.h"
#include "demo/tamblet/PromotionServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/NetworkReachability.h"
#include "platform/network/TrustSettings.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "testing/LogCapture.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace TambletUnitTesting {

constexpr const char* AppId = "0123456789abcdef01234567";
constexpr auto Wait = std::chrono::seconds(10);

struct Journal : TambletAdsDelegate {
    std::vector<std::string> events;
    void tambletAdDidFailWithError(const Foundation::ErrorPtr& error) override
    {
        events.push_back("didFail " + error->domain());
    }
    void tambletAdDidReceive() override { events.push_back("didReceive"); }
    void tambletAdDisplayed() override { events.push_back("displayed"); }
    void tambletUserClickedInTheAd() override { events.push_back("didClick"); }
    void tambletUserClosedTheAd() override { events.push_back("didClose"); }
    // The events since the last take.
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

class UnitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        SystemConfiguration::NetworkReachability::setOverride(
            SystemConfiguration::NetworkReachability::FlagsReachable);
        ASSERT_TRUE(Testing::startDemoPeer(server, {.shows = 1}));
        TambletAds::startSessionWithAppID(AppId);
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return manager->links() != nullptr; }, Wait));
        window = Foundation::Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        container = Foundation::Object::create<UIKit::View>(window->bounds());
        window->addSubview(container);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        SystemConfiguration::NetworkReachability::setOverride(std::nullopt);
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }

    Demo::Promotion::PromotionServer& promotion() { return server.peer<Demo::Promotion::PromotionServer>(); }
    // Runs the main loop until the demo has had `count` requests of the route.
    bool arrived(std::string_view route, size_t count)
    {
        return Foundation::RunLoop::main().runUntil([&] { return promotion().count(route) >= count; }, Wait);
    }
    // Loads the banner view with handlers that write to the journal ("success", "failure <the
    // error's domain>", "click"); the success handler gives the view the tablet's slot size, as the
    // application does.
    void loadBannerView(const std::shared_ptr<TambletBannerView>& banner)
    {
        auto journal = this->journal;
        banner->loadWithSuccessHandler(
            [journal](const std::shared_ptr<TambletBannerView>& view) {
                journal->events.push_back("success");
                view->setFrame({20, 30, 728, 90});
            },
            [journal](const std::shared_ptr<TambletBannerView>&, const Foundation::ErrorPtr& error) {
                journal->events.push_back("failure " + error->domain());
            },
            [journal](const std::shared_ptr<TambletBannerView>&) { journal->events.push_back("click"); });
    }
    // Runs the main loop until the journal holds `count` events.
    bool heard(size_t count)
    {
        return Foundation::RunLoop::main().runUntil([&] { return journal->events.size() >= count; }, Wait);
    }
    // Lets a moment pass for whatever would still come.
    static void settle()
    {
        Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    }

    Testing::LogCapture log;
    std::shared_ptr<TambletSessionManager> manager = TambletSessionManager::sharedManager();
    Demo::DemoServer server;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::View> container;
};

} // namespace TambletUnitTesting
