#include "sdk/hvx/bridge/HVXMRAIDInterceptor.h"
#include "sdk/hvx/requests/detail/HVXJavaScriptController.h"

#include "demo/DemoServer.h"
#include "demo/hvx/AdServer.h"
#include "demo/hvx/MraidPages.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLConnection.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/bridge/HVXAdURLStash.h"
#include "sdk/hvx/bridge/HVXBannerWebViewDelegate.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/tests/AdPageDoubles.h"
#include "sdk/hvx/tests/HVXDemoPeer.h"
#include "testing/HostileAnswers.h"
#include "testing/HttpServer.h"
#include "testing/TestEnvironment.h"
#include "testing/TlsCredentials.h"

#include <gtest/gtest.h>

using namespace Foundation;
using namespace std::chrono_literals;

namespace {

TEST(HVXMRAIDInterceptorTest, StartsAllowedOnTheMediaHostAndKeepsThePathSetUntilAllThreeAreKnown)
{
    std::string media = HVXHosts::current().mediaOrigin;
    EXPECT_TRUE(HVXMRAIDInterceptor::isAllowed());
    EXPECT_EQ(HVXMRAIDInterceptor::bannerImplementationPath(), media + "/mraid/v1/mraid_app_banner.js");
    EXPECT_TRUE(media.starts_with("https://"));
    EXPECT_TRUE(HVXMRAIDInterceptor::urlIsAnImplementationPath(
        URL::fromString(media + "/mraid/v1/mraid_app_interstitial.js")));

    HVXMRAIDInterceptor::setBannerImplementationPath(std::nullopt);
    HVXMRAIDInterceptor::setInterstitialImplementationPath("https://m.example/i.js");
    // The set lags while a path is missing.
    EXPECT_FALSE(HVXMRAIDInterceptor::urlIsAnImplementationPath(URL::fromString("https://m.example/i.js")));
    EXPECT_TRUE(HVXMRAIDInterceptor::urlIsAnImplementationPath(
        URL::fromString(media + "/mraid/v1/mraid_app_interstitial.js")));
    HVXMRAIDInterceptor::setBannerImplementationPath("https://m.example/b.js");
    EXPECT_TRUE(HVXMRAIDInterceptor::urlIsAnImplementationPath(URL::fromString("https://m.example/i.js")));
    EXPECT_FALSE(HVXMRAIDInterceptor::urlIsAnImplementationPath(
        URL::fromString(media + "/mraid/v1/mraid_app_interstitial.js")));

    // Claims need a request in progress and a registered ad page.
    EXPECT_FALSE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled());
    auto page = Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 320, 50});
    page->loadHTMLString("<p>ad</p>", URL::fromString("https://ads.example/page"));
    EXPECT_FALSE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled());
    HVXMRAIDInterceptor::enableCanInitWithRequest();
    EXPECT_TRUE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled());
    HVXMRAIDInterceptor::disallow();
    EXPECT_FALSE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled());
    HVXMRAIDInterceptor::allow();
    HVXMRAIDInterceptor::disableCanInitWithRequest();
    EXPECT_FALSE(HVXMRAIDInterceptor::canInitWithRequestIsEnabled());
}

TEST(HVXJavaScriptControllerConstantsTest, TheScriptsConstantsSetTheMRAIDPathsAndTheStoredReportSettings)
{
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->setObject(Value("/s/old"), "bad_ad_report_path");
    defaults->setObject(Value(".old.example"), "as_domains");
    struct Case {
        std::vector<std::pair<std::string, std::string>> info;
        bool allowed;
        std::optional<std::string> banner;
        std::string reportPath;
        std::string domains;
    } cases[] = {
        {{{"mraid_disable_redirect", "1"},
          {"mraid_banner_path", "https://m.example/b.js"},
          {"as_domains", ""}},
         false,
         "https://m.example/b.js",
         "/s/old",
         ".old.example"},
        {{{"mraid_disable_redirect", "0"}, {"bad_ad_report_path", "/s/reportAd"}},
         true,
         std::nullopt,
         "/s/reportAd",
         ".old.example"},
        {{{"as_domains", ".new.example"}}, true, std::nullopt, "/s/reportAd", ".new.example"},
    };
    auto controller = HVXJavaScriptController::sharedInstance();
    for (const Case& c : cases) {
        Notification note{"loadSdkConstants", Value(), {}};
        for (const auto& [key, value] : c.info)
            note.userInfo.set(key, Value(value));
        controller->loadSdkConstants(note);
        EXPECT_EQ(HVXMRAIDInterceptor::isAllowed(), c.allowed);
        EXPECT_EQ(HVXMRAIDInterceptor::bannerImplementationPath(), c.banner); // a missing key sets none
        EXPECT_EQ(defaults->stringForKey("bad_ad_report_path"), c.reportPath);
        EXPECT_EQ(defaults->stringForKey("as_domains"), c.domains);
    }
    HVXJavaScriptController::clear();
}

} // namespace

namespace {

// What an asynchronous load of the request answered, once it ended within `within` (`done`).
struct Loaded {
    bool done = false;
    std::optional<Data> body;
    ErrorPtr error;
};
Loaded loadAsynchronously(const URLRequestPtr& request, std::chrono::seconds within)
{
    auto loaded = std::make_shared<Loaded>();
    URLConnection::sendAsynchronousRequest(
        request, nullptr,
        [loaded](const URLResponsePtr&, const std::optional<Data>& body, const ErrorPtr& error) {
            loaded->body = body;
            loaded->error = error;
            loaded->done = true;
        });
    RunLoop::main().runUntil([&] { return loaded->done; }, within);
    return *loaded;
}

// A creative that asks for "mraid.js" beside itself, loaded into an ad web view whose page URL
// is on the demo server, with the script host (media origin) on the demo's TLS listener.
class HVXMRAIDClaimTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto started = HVXTesting::startDemoPeer(server, {});
        ASSERT_TRUE(started);
        addresses = *started;
        HVXMRAIDInterceptor::resetToDefaultPaths();
        HVXMRAIDInterceptor::allow();
        HVXMRAIDInterceptor::enableCanInitWithRequest();
    }
    void TearDown() override
    {
        HVXMRAIDInterceptor::resetCanInitWithRequestCounter();
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
        HVXHosts::reset();
    }
    // The page's title once loaded: "MRAID <placement>" when it got a container script.
    std::string show(const std::shared_ptr<UIKit::WebViewDelegate>& delegate)
    {
        web->setDelegate(delegate);
        web->loadHTMLString(std::string(Demo::Ads::mraidCreative()),
                            URL::fromString(addresses.baseURL + "/ads/"));
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10s));
        return web->stringByEvaluatingJavaScriptFromString("document.title");
    }
    Demo::Ads::AdServer& ads() { return server.peer<Demo::Ads::AdServer>(); }

    Demo::DemoServer server;
    Demo::DemoServer::Addresses addresses;
    std::shared_ptr<HVXWebView> web = Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 320, 50});
};

} // namespace

TEST_F(HVXMRAIDClaimTest, AnAdPagesScriptRequestGetsTheScriptForItsKindOfAd)
{
    auto banner = std::make_shared<Testing::FakeSlot>();
    auto interstitial = std::make_shared<Testing::FakeSlot>();
    interstitial->interstitial = true;
    struct Case {
        std::shared_ptr<UIKit::WebViewDelegate> delegate;
        std::shared_ptr<Testing::FakeSlot> slot;
        const char* title;
        const char* script;
    } cases[] = {
        {std::make_shared<HVXBannerWebViewDelegate>(banner), banner, "MRAID banner",
         "/mraid/v1/mraid_app_banner.js"},
        {std::make_shared<HVXBannerWebViewDelegate>(interstitial), interstitial, "MRAID interstitial",
         "/mraid/v1/mraid_app_interstitial.js"},
        {std::make_shared<HVXWebViewDelegate>(), nullptr, "MRAID expanded_banner",
         "/mraid/v1/mraid_app_expanded_banner.js"},
    };
    for (const Case& c : cases) {
        ads().clear();
        EXPECT_EQ(show(c.delegate), c.title) << c.script;
        auto fetched = ads().exchangesFor(c.script);
        ASSERT_EQ(fetched.size(), 1u) << c.script;
        EXPECT_TRUE(fetched[0].overTLS);
        EXPECT_EQ(ads().exchangesFor("/ads/").size(), 0u); // never reached the network
        if (c.slot) {
            EXPECT_TRUE(c.slot->mraid);
            EXPECT_FALSE(c.slot->mraidSetOffMain);
        }
    }
}

TEST_F(HVXMRAIDClaimTest, NothingIsClaimedWithoutARequestInProgressAndAPlainHttpScriptFails)
{
    auto slot = std::make_shared<Testing::FakeSlot>();
    auto delegate = std::make_shared<HVXBannerWebViewDelegate>(slot);
    HVXMRAIDInterceptor::disableCanInitWithRequest();
    EXPECT_EQ(show(delegate), "no MRAID");
    EXPECT_EQ(ads().count("/mraid/v1/"), 0u);
    EXPECT_FALSE(slot->mraid);

    // The container script runs inside the ad's page: a location that is not https fails the
    // load (NSCocoaErrorDomain -1000) without fetching anything.
    HVXMRAIDInterceptor::enableCanInitWithRequest();
    HVXMRAIDInterceptor::setBannerImplementationPath(addresses.baseURL + "/mraid/v1/mraid_app_banner.js");
    auto request = MutableURLRequest::create(URL::fromString(addresses.baseURL + "/ads/mraid.js"));
    request->setValue(addresses.baseURL + "/ads/", "Referer");
    web->setDelegate(delegate);
    web->loadHTMLString("<p>ad</p>", URL::fromString(addresses.baseURL + "/ads/"));
    ASSERT_TRUE(HVXMRAIDInterceptor::canInitWithRequest(request->copy()));
    auto loaded = loadAsynchronously(request->copy(), 10s);
    ASSERT_TRUE(loaded.done);
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(loaded.error->domain(), CocoaErrorDomain);
    EXPECT_EQ(loaded.error->code(), -1000);
    EXPECT_EQ(ads().count("/mraid/v1/"), 0u);
}

// A container script that never ends is no script: the ad page's "mraid.js" request is answered
// with an empty one once the limit ends the fetch, and the page goes on.
TEST(HVXMRAIDInterceptorTest, AnEndlessContainerScriptIsAnsweredAsAnEmptyOne)
{
    Demo::DemoServer demo;
    auto addresses = HVXTesting::startDemoPeer(demo, {});
    ASSERT_TRUE(addresses);
    auto credentials = Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("tls"));
    Testing::HttpServer scripts(credentials.serverTls());
    Testing::serveHostile(scripts, "/mraid_app_banner.js", Testing::HostileAnswer::EndlessChunked,
                          "application/javascript");
    ASSERT_TRUE(scripts.start());
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({addresses->caFile, credentials.caFile});
    HVXMRAIDInterceptor::allow();
    HVXMRAIDInterceptor::enableCanInitWithRequest();
    HVXMRAIDInterceptor::setBannerImplementationPath(scripts.url("/mraid_app_banner.js"));

    auto web = Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 320, 50});
    auto slot = std::make_shared<Testing::FakeSlot>();
    auto delegate = std::make_shared<HVXBannerWebViewDelegate>(slot);
    web->setDelegate(delegate);
    web->loadHTMLString("<p>ad</p>", URL::fromString(addresses->baseURL + "/ads/"));
    auto request = MutableURLRequest::create(URL::fromString(addresses->baseURL + "/ads/mraid.js"));
    request->setValue(addresses->baseURL + "/ads/", "Referer");
    ASSERT_TRUE(HVXMRAIDInterceptor::canInitWithRequest(request->copy()));

    Testing::HostileProbe probe;
    auto loaded = loadAsynchronously(request->copy(), 1min);
    ASSERT_TRUE(loaded.done);
    EXPECT_FALSE(loaded.error);
    ASSERT_TRUE(loaded.body);
    EXPECT_EQ(loaded.body->length(), 0u);
    probe.expectWithin(32, 0.1, "endless container script");

    HVXMRAIDInterceptor::resetCanInitWithRequestCounter();
    HVXMRAIDInterceptor::resetToDefaultPaths();
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    HVXHosts::reset();
}

// A third party's frame in the ad navigates and asks for "mraid.js": the ad's page URL and its
// stash entry stay the ad's, so the frame's request goes to the frame's own server and the ad's
// own request is still the one claimed.
TEST_F(HVXMRAIDClaimTest, AChildFramesNavigationLeavesTheAdsPageURLAndClaimAlone)
{
    Testing::HttpServer other;
    other.on("GET", "/frame/", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<script src=\"mraid.js\"></script>", "text/html");
    });
    other.on("GET", "/frame/mraid.js", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("var own = true;", "text/javascript");
    });
    ASSERT_TRUE(other.start());
    auto slot = std::make_shared<Testing::FakeSlot>();
    auto delegate = std::make_shared<HVXBannerWebViewDelegate>(slot);
    web->setDelegate(delegate);
    const std::string page = addresses.baseURL + "/ads/";
    web->loadHTMLString("<body><iframe src=\"" + other.url("/frame/") + "\"></iframe></body>",
                        URL::fromString(page));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10s));

    EXPECT_EQ(web->url()->absoluteString(), page);
    EXPECT_EQ(HVXAdURLStash::viewForURL(URL::fromString(page)), web);
    EXPECT_FALSE(HVXAdURLStash::viewForURL(URL::fromString(other.url("/frame/"))));
    EXPECT_TRUE(other.waitForRequests(2, 5s)) << "the frame's script from its own server";
    EXPECT_EQ(ads().count("/mraid/v1/"), 0u);
    EXPECT_FALSE(slot->mraid);
    auto own = MutableURLRequest::create(URL::fromString(page + "mraid.js"));
    own->setValue(page, "Referer");
    EXPECT_TRUE(HVXMRAIDInterceptor::canInitWithRequest(own->copy()));
}
