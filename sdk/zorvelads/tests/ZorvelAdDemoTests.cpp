// The ad view end to end against the demo's ad server: the real manager makes real ad views of
// the demo's spaces, the page host runs their pages, the touch driver taps them, and the demo
// reads what the SDK sends back (the ad request, the click-through's hops, the ad-log upload)
// with its own reader.
#include "demo/zorvelads/AdServer.h"
#include "demo/zorvelads/DemoSpaces.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelFileCache.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/AdLogManager.h"
#include "sdk/zorvelads/ZorvelAdExternalViewController.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/ZorvelAdsImpl.h"
#include "testing/LogCapture.h"
#include "testing/demo/DemoPeer.h"

#include "sdk/zorvelads/tests/AdManagerDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace AdDemoEndToEnd {

using AdManagerDoubles::Lines;
using Demo::ZorvelAds::AdServer;

struct Delegate : AdManagerDoubles::Recorder {
    std::optional<bool> spaceShouldDisplay(const std::string&, int32_t) override { return std::nullopt; }
    std::optional<bool> spaceShouldDisplayInterstitial(const std::string&, bool) override
    {
        return std::nullopt;
    }
    void spaceDidReceiveClick(const std::string& space) override { lines.push_back("click " + space); }
};

class AdDemoEndToEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Testing::startDemoPeer(m_demo, {}));
        ZorvelImpl::instance()->setupForApiKey("DEMOKEY");
        ZorvelFileCache::createInstanceWithApiKey("DEMOKEY", "115");
        ZorvelAdManager::slot().install(manager);
        ZorvelAds::setAdDelegate(delegate);
        window = Foundation::Object::create<UIKit::Window>(ZorvelUtil::screenBounds());
        window->makeKeyAndVisible();
        container = std::make_shared<UIKit::View>(ZorvelUtil::screenBounds());
        window->addSubview(container);
        ASSERT_TRUE(until([] { return ZorvelAdsImpl::instance()->isStateInitialized(); }));
    }
    void TearDown() override
    {
        if (auto ad = manager->adForSpace(space))
            manager->deRegisterAdForSpace(space);
        ZorvelAd::removeExtAdWindow();
        ZorvelAd::removeWindow();
        ZorvelAds::setAdDelegate(nullptr);
        window->setHidden(true);
        ZorvelImpl::instance()->queue()->sync([] {});
    }
    static bool until(const std::function<bool()>& done)
    {
        return Foundation::RunLoop::main().runUntil(done, std::chrono::seconds(10));
    }
    AdServer& peer() { return m_demo.peer<AdServer>(); }

    // The demo's ad of the space, fetched, shown in the container and its page fully loaded.
    std::shared_ptr<ZorvelAd> shown(const std::string& name)
    {
        space = name;
        ZorvelAds::fetchAndDisplayAdForSpace(space, container, 1);
        std::shared_ptr<ZorvelAd> ad;
        EXPECT_TRUE(until([&] {
            ad = manager->adForSpace(space);
            return ad && ad->adRendered() && ad->windowOnLoadCalled();
        })) << testing::PrintToString(delegate->lines);
        return ad;
    }
    static std::string eval(const std::shared_ptr<ZorvelAd>& ad, std::string_view script)
    {
        return ad->webView()->stringByEvaluatingJavaScriptFromString(script);
    }

    Demo::DemoServer m_demo;
    std::shared_ptr<ZorvelAdManager> manager = std::make_shared<ZorvelAdManager>();
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::View> container;
    std::string space;
};

// A person taps the demo's banner: its page calls the bridge, the delegate hears of the click,
// the served rule takes the click-through to the store's domain, and the next upload carries
// the click in the banner's log.
TEST_F(AdDemoEndToEndTest, ATapOnTheBannerIsAClickThatTheNextUploadCarries)
{
    Testing::LogCapture log;
    std::shared_ptr<ZorvelAd> ad = shown("Banner");
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->superview(), container);
    EXPECT_EQ(ad->frame(), (CoreGraphics::Rect{(container->bounds().width() - 320) / 2,
                                               container->bounds().height() - 50, 320, 50}));
    // The template data arrives with its Cyrillic and "+" intact.
    EXPECT_NE(eval(ad, "document.body.innerHTML").find("Сериалы + новинки"), std::string::npos);
    const std::string guid = *ad->activeAdUnit()->curAdFrame()->adLogGUID();
    delegate->lines.clear();

    auto tapped = UIKit::TouchDriver().tapView(ad->webView());
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_TRUE(log.contains("zorvelcall found [zorvel://zorvelcall?event=clicked]"));
    EXPECT_EQ(delegate->lines, Lines{"click Banner"});

    // The click-through's hops end where the store's domain begins, and the touch that made the
    // click leaves for the store there.
    auto application = UIKit::Application::sharedApplication();
    const size_t opened = application->openedURLs().size();
    ASSERT_TRUE(until([&] { return !ad->loadingView(); })) << "the cover goes when the link is processed";
    EXPECT_EQ(peer().exchangesFor("click").size(), 3u);
    ASSERT_EQ(application->openedURLs().size(), opened + 1);
    EXPECT_EQ(application->openedURLs().back().absoluteString(),
              Demo::ZorvelAds::Spaces::storeAddress("banner"));
    EXPECT_EQ(delegate->lines, (Lines{"click Banner", "leave Banner"}));
    EXPECT_FALSE(ad->webView()->hasTransientActivation()) << "nothing of the touch is left to the page";

    AdLogManager::instance()->sendAdLogsAsync();
    ASSERT_TRUE(until([&] { return !peer().exchangesFor("adlog").empty(); }));
    std::vector<Demo::ZorvelAds::Exchange> uploads = peer().exchangesFor("adlog");
    ASSERT_TRUE(uploads[0].upload) << uploads[0].problem;
    std::vector<std::string> events;
    for (const auto& each : uploads[0].upload->logs)
        if (each.adLogGUID == guid)
            for (const auto& event : each.events)
                events.push_back(event.type);
    EXPECT_NE(std::find(events.begin(), events.end(), "clicked"), events.end())
        << testing::PrintToString(events);
}

// One touch, one store opening, and no refusal for it: a tap on the demo's banner (a click whose
// click-through lands at the store) and on the takeover's "Install" (a link through the
// click-through browser) each open the store once and write no "refused" line; a page asking
// for the click-through browser with no touch afterwards is refused, and that is what the
// page's one refusal line says.
TEST_F(AdDemoEndToEndTest, ATouchOpensTheStoreOnceAndARefusalAfterItIsTheOneLogged)
{
    struct Case {
        const char* space;
        bool viaLink; // the "Install" link, else a tap on the ad
    };
    const Case cases[] = {{"Banner", false}, {"Takeover", true}};
    auto application = UIKit::Application::sharedApplication();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        std::shared_ptr<ZorvelAd> ad = shown(c.space);
        ASSERT_TRUE(ad);
        Testing::LogCapture log;
        auto refusals = [&] {
            std::vector<std::string> found;
            for (const auto& line : log.lines())
                if (line.find(": it needs a touch of the page") != std::string::npos)
                    found.push_back(line);
            return found;
        };
        const size_t opened = application->openedURLs().size();
        auto tapped =
            c.viaLink ? UIKit::TouchDriver().tapLink("Install") : UIKit::TouchDriver().tapView(ad->webView());
        ASSERT_TRUE(tapped.ok) << tapped.message;
        ASSERT_TRUE(until([&] { return application->openedURLs().size() > opened; }));
        Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(application->openedURLs().size(), opened + 1);
        EXPECT_EQ(application->openedURLs().back().absoluteString(),
                  Demo::ZorvelAds::Spaces::storeAddress(c.viaLink ? "takeover" : "banner"));
        std::printf("%s: %zu store openings for one touch, %zu refusal lines\n", c.space,
                    application->openedURLs().size() - opened, refusals().size());
        EXPECT_EQ(refusals(), std::vector<std::string>{});

        ZorvelAd::removeExtAdWindow();
        eval(ad, "zorveladapter.executeCall('open', 'url', 'https://" + std::string(AdServer::AdHost) +
                     "/zorvelads/pages/page.html')");
        Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
        const std::vector<std::string> refused = refusals();
        std::printf("%s, then a call with no touch: %zu refusal lines%s%s\n", c.space, refused.size(),
                    refused.empty() ? "" : ": ", refused.empty() ? "" : refused.back().c_str());
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].find("leaving"), std::string::npos) << refused[0];
        EXPECT_FALSE(ZorvelAdExternalViewController::window()) << "no browser without a touch";
        manager->deRegisterAdForSpace(c.space);
        ZorvelAd::removeWindow();
    }
}

} // namespace AdDemoEndToEnd

namespace AdDemoEndToEnd {

// The page's MRAID close sends "adWillClose": the demo's expandable banner has no rule for it and
// closes itself (the manager keeps its inline space); the takeover's rule closes it with
// "closeAd", which takes the space from the manager and the takeover off the screen.
TEST_F(AdDemoEndToEndTest, AnAdWillCloseFromThePageClosesTheAdByItselfOrByItsRule)
{
    struct Case {
        const char* space;
        bool tapCloseButton; // the MRAID default close button shows over a takeover
        Lines lines;
        bool keptByManager;
    };
    const Case cases[] = {
        {"Expandable", false, {"willDismiss Expandable", "didDismiss Expandable"}, true},
        {"Takeover", true, {"willDismiss Takeover", "didDismiss Takeover"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        std::shared_ptr<ZorvelAd> ad = shown(c.space);
        ASSERT_TRUE(ad);
        EXPECT_TRUE(ad->mraidAdLoaded()) << "both pages bring their own mraid.js";
        EXPECT_EQ(ZorvelAd::takeoverController() != nullptr, c.tapCloseButton);
        delegate->lines.clear();
        if (c.tapCloseButton) {
            const CoreGraphics::Rect screen = ZorvelUtil::screenBounds();
            auto tapped = UIKit::TouchDriver().tapPoint({screen.width() - 35, 35});
            ASSERT_TRUE(tapped.ok) << tapped.message;
        } else {
            eval(ad, "mraid.close();");
            Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
        }
        EXPECT_EQ(delegate->lines, c.lines);
        EXPECT_EQ(ad->superview(), nullptr);
        EXPECT_EQ(manager->adForSpace(c.space) == ad, c.keptByManager);
        EXPECT_FALSE(ZorvelAd::takeoverController());
        if (c.keptByManager)
            manager->deRegisterAdForSpace(c.space);
    }
}

// The MRAID check on the demo's two web pages, once each is prepared and fully loaded: the one
// with its own "mraid.js" is an MRAID ad, the other is not.
TEST_F(AdDemoEndToEndTest, TheDemoPagesAreMraidAdsOnlyWithTheirOwnMraidScript)
{
    for (auto [name, mraid] : {std::pair{"MraidPage", true}, std::pair{"Page", false}}) {
        SCOPED_TRACE(name);
        std::shared_ptr<ZorvelAd> ad = shown(name);
        ASSERT_TRUE(ad);
        EXPECT_TRUE(ad->webViewPrepared());
        EXPECT_EQ(ad->mraidAdLoaded(), mraid);
        EXPECT_EQ(eval(ad, "String(mraidjsLoaded)") != "", mraid);
        manager->deRegisterAdForSpace(name);
    }
}

} // namespace AdDemoEndToEnd
