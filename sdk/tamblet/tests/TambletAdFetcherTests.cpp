// The ad fetchers: every unit's model from the demo's promotion server over TLS (native and web
// ads, the last "banners" element, portrait and landscape without "image"), the texts of the
// refusing statuses, the reading of ad objects, failed and undecodable downloads, server links
// that are not http or https, web pages that load twice or fail, the impression's single
// request, and the analytics of a real session and full-screen fetch reaching the demo.
#include "sdk/tamblet/TambletAdFetcher.h"
#include "sdk/tamblet/TambletAds.h"
#include "sdk/tamblet/TambletAnalytics.h"
#include "sdk/tamblet/TambletBannerAdFetcher.h"
#include "sdk/tamblet/TambletFullscreenAdFetcher.h"
#include "sdk/tamblet/TambletImpressionNotifier.h"
#include "sdk/tamblet/TambletSessionManager.h"

#include "demo/DemoServer.h"
#include "demo/tamblet/PromotionServer.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/NetworkReachability.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLError.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"
#include "testing/TlsCredentials.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

using namespace Foundation;
using Demo::Promotion::AdKind;
using Demo::Promotion::PromotionServer;
using SystemConfiguration::NetworkReachability;

namespace TambletAdFetcherTests {

constexpr const char* AppId = "0123456789abcdef01234567";
constexpr auto Wait = std::chrono::seconds(10);

struct Outcome {
    int calls = 0;
    std::shared_ptr<TambletAdModel> model;
    ErrorPtr error;
    TambletAdFetcher::Analytics analytics;
};

// Fetches with the fetcher and waits for its answer.
template <class Fetcher>
Outcome fetchWith(const std::shared_ptr<Fetcher>& fetcher, const std::optional<std::string>& url)
{
    Outcome outcome;
    fetcher->fetch(
        url,
        [&outcome](const std::shared_ptr<TambletAdModel>& model,
                   const TambletAdFetcher::Analytics& analytics) {
            ++outcome.calls;
            outcome.model = model;
            outcome.analytics = analytics;
        },
        [&outcome](const ErrorPtr& error, const TambletAdFetcher::Analytics& analytics) {
            ++outcome.calls;
            outcome.error = error;
            outcome.analytics = analytics;
        });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return outcome.calls > 0; }, Wait));
    // Anything more would come soon after.
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
    return outcome;
}

Value json(const std::string& text)
{
    return JSONSerialization::JSONObjectWithData(Data::fromString(text), 0, nullptr).value_or(Value());
}

struct Recorder : TambletAdsDelegate {
    void tambletAdDidFailWithError(const ErrorPtr& error) override { errors.push_back(error->domain()); }
    std::vector<std::string> errors;
};

// A tablet on system 6.1 with a network, its session started against the demo over TLS.
class TambletDemoFetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        NetworkReachability::setOverride(NetworkReachability::FlagsReachable);
        ASSERT_TRUE(Testing::startDemoPeer(server, {.shows = 1}));
        TambletAds::startSessionWithAppID(AppId);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return manager->links() != nullptr; }, Wait));
    }
    void TearDown() override
    {
        NetworkReachability::setOverride(std::nullopt);
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }
    PromotionServer& promotion() { return server.peer<PromotionServer>(); }
    // Runs the main loop until the demo has had `count` requests of the route.
    bool arrived(std::string_view route, size_t count)
    {
        return RunLoop::main().runUntil([&] { return promotion().count(route) >= count; }, Wait);
    }

    Testing::LogCapture log;
    std::shared_ptr<TambletSessionManager> manager = TambletSessionManager::sharedManager();
    Demo::DemoServer server;
};

TEST_F(TambletDemoFetchTest, EveryUnitsNativeAdBecomesItsModel)
{
    const std::string appBase = TambletSessionManager::serverBase() + "/api/v4/mobile_apps/" + AppId;
    struct Case {
        int unit;
        std::function<Outcome(const std::optional<std::string>&)> fetch;
        size_t assets; // asset events after the fetch event
    };
    auto with = [](auto made) {
        return [made](const std::optional<std::string>& url) { return fetchWith(made(), url); };
    };
    const Case cases[] = {
        {1, with([] { return std::make_shared<TambletLinkAdFetcher>(); }), 0},
        {2, with([] { return std::make_shared<TambletBannerAdFetcher>(); }), 1},
        {3, with([] { return std::make_shared<TambletLinkAdFetcher>(); }), 0},
        {4, with([] { return std::make_shared<TambletFullscreenAdFetcher>(); }), 3},
        {5, with([] { return std::make_shared<TambletPopupAdFetcher>(); }), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        promotion().clear();
        std::optional<std::string> url = manager->fetchURLforAdUnit(c.unit, "P7");
        Outcome outcome = c.fetch(url);
        ASSERT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.model) << (outcome.error ? outcome.error->domain() : "");
        auto fetches = promotion().exchangesFor("fetch");
        ASSERT_EQ(fetches.size(), 1u);
        EXPECT_EQ(fetches[0].placement, "P7");
        const TambletAdModel& model = *outcome.model;
        // The links of the ad the demo answered (for the banner, the last of "banners").
        const std::string& adId = fetches[0].adId;
        EXPECT_EQ(model.clickUrlString, appBase + "/clicks/" + adId + ".json");
        EXPECT_EQ(model.impressionUrlString, appBase + "/impressions/" + adId + ".json");
        // The full-screen ad has no store item, and the demo's link ad promotes a site.
        bool storeItem = c.unit == 2 || c.unit == 5;
        EXPECT_EQ(model.marketId, storeItem ? std::optional<std::string>("100000002") : std::nullopt);
        EXPECT_EQ(model.appOrSite, c.unit == 1 || c.unit == 3 ? "site" : "app");
        EXPECT_EQ(model.message.has_value(), c.unit == 5);
        EXPECT_FALSE(model.webview);
        ASSERT_EQ(outcome.analytics.size(), 1 + c.assets);
        EXPECT_EQ(outcome.analytics[0]->url(), url);
        EXPECT_EQ(outcome.analytics[0]->status(), 200);
        EXPECT_TRUE(log.contains("[Tamblet] Ad received: (200)."));
    }
    Outcome banner =
        fetchWith(std::make_shared<TambletBannerAdFetcher>(), manager->fetchURLforAdUnit(2, std::nullopt));
    ASSERT_TRUE(banner.model && banner.model->image);
    EXPECT_EQ(banner.model->image->size(), (CoreGraphics::Size{728, 90}));
    EXPECT_TRUE(banner.model->showAnimations && banner.model->closeAnimations);

    Outcome fullscreen = fetchWith(std::make_shared<TambletFullscreenAdFetcher>(),
                                   manager->fetchURLforAdUnit(4, std::nullopt));
    ASSERT_TRUE(fullscreen.model);
    const TambletAdModel& model = *fullscreen.model;
    // Portrait and landscape pictures and the close button; the single picture is not fetched.
    EXPECT_FALSE(model.image);
    ASSERT_TRUE(model.imagePortrait && model.imageLandscape && model.closeButtonImage);
    EXPECT_EQ(model.imagePortrait->size(), (CoreGraphics::Size{768, 1024}));
    EXPECT_EQ(model.imageLandscape->size(), (CoreGraphics::Size{1024, 768}));
    std::vector<std::string> assets;
    for (size_t i = 1; i < fullscreen.analytics.size(); ++i)
        assets.push_back(fullscreen.analytics[i]->url().value_or(""));
    EXPECT_EQ(assets.size(), 3u);
    for (const std::string& asset : assets)
        EXPECT_EQ(asset.find("fullscreen-"), std::string::npos) << asset;
    EXPECT_TRUE(model.useParallax);
}

TEST_F(TambletDemoFetchTest, WebAdsArriveWithTheirPageLoadedInAWebView)
{
    for (AdKind kind : {AdKind::Web, AdKind::Markup}) {
        promotion().setAdKind(kind);
        Outcome banner = fetchWith(std::make_shared<TambletBannerAdFetcher>(),
                                   manager->fetchURLforAdUnit(2, std::nullopt));
        ASSERT_TRUE(banner.model && banner.model->webview);
        EXPECT_FALSE(banner.model->image);
        EXPECT_EQ(banner.model->webview->frame(), (CoreGraphics::Rect{0, 0, 320, 50}));
        EXPECT_FALSE(banner.model->webview->scrollView()->showsVerticalScrollIndicator());
        EXPECT_FALSE(banner.model->webview->delegate()) << "later loads report nothing";

        auto fetcher = std::make_shared<TambletFullscreenAdFetcher>();
        Outcome fullscreen = fetchWith(fetcher, manager->fetchURLforAdUnit(4, std::nullopt));
        ASSERT_TRUE(fullscreen.model && fullscreen.model->webview);
        EXPECT_FALSE(fetcher->isNativeFullscreen());
        EXPECT_EQ(fullscreen.model->webview->frame(), CoreGraphics::Rect{});
        EXPECT_EQ(promotion().count("asset"), 0u);
    }
}

TEST_F(TambletDemoFetchTest, EachRefusingStatusGivesItsTextAsAnErrorOfCodeMinusOne)
{
    struct Case {
        int status;
        std::string text;
    };
    const Case cases[] = {
        {204, "No Ads available for this device/country at this moment. (204)."},
        {201, "Server response with (201) status code."},
        {404, "Invalid App Id or Placement Id (404)."},
        {409, "Invalid Placement Id (409)."},
        {422, "Device requirements not met (422)."},
        {423, "Is your ad unit paused? Please, check in the Tamblet Console. (423)"},
        {500, "Server error (500)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        promotion().setNext("fetch", PromotionServer::Pending{c.status});
        auto delegate = std::make_shared<Recorder>();
        auto fetcher = std::make_shared<TambletBannerAdFetcher>(delegate);
        Outcome outcome = fetchWith(fetcher, manager->fetchURLforAdUnit(2, std::nullopt));
        EXPECT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), c.text);
        EXPECT_EQ(outcome.error->code(), -1);
        EXPECT_EQ(delegate->errors, std::vector<std::string>{c.text});
        EXPECT_TRUE(log.contains("[Tamblet] " + c.text));
        ASSERT_EQ(outcome.analytics.size(), 1u);
        EXPECT_EQ(outcome.analytics[0]->status(), c.status);
        EXPECT_EQ(outcome.analytics[0]->errorMessage(), c.text);
        EXPECT_EQ(outcome.analytics[0]->errorReason(), "Status code not ok.");
    }
}

TEST_F(TambletDemoFetchTest, AnImpressionIsOneRequestUnlessRetriesAreAllowed)
{
    std::string url =
        TambletSessionManager::serverBase() + "/api/v4/mobile_apps/" + AppId + "/impressions/a-1.json";
    promotion().setNext("impression", PromotionServer::Pending{500});
    auto notifier = std::make_shared<TambletImpressionNotifier>();
    notifier->setUrl(url);
    notifier->notify();
    notifier.reset(); // the request keeps it
    ASSERT_TRUE(arrived("impression", 1));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(promotion().count("impression"), 1u) << "answered 500 and not sent again";

    // With two retries a 500 is tried again, and the 200 that follows ends it.
    promotion().setNext("impression", PromotionServer::Pending{500});
    auto retrying = std::make_shared<TambletImpressionNotifier>();
    retrying->setRetryAttempts(2);
    retrying->setUrl(url);
    retrying->notify();
    ASSERT_TRUE(arrived("impression", 3));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(promotion().count("impression"), 3u);
    EXPECT_EQ(retrying->tries(), 2u);
    retrying->setUrl(url);
    EXPECT_EQ(retrying->tries(), 2u) << "the same link keeps its count";
    retrying->setUrl(url + "?b");
    EXPECT_EQ(retrying->tries(), 0u);
    for (const auto& exchange : promotion().exchangesFor("impression"))
        EXPECT_TRUE(exchange.document) << "every impression carries the device document";
}

TEST_F(TambletDemoFetchTest, ASessionAndAFullscreenFetchReachTheDemoAsOneAnalyticsPost)
{
    // The session reply named the collector's URL on the demo; the starter's group (init and the
    // session request) was filed when the starter went.
    ASSERT_TRUE(TambletAnalytics::session()->url());
    {
        auto group = TambletAnalyticsEventGroupFullscreen::eventGroup();
        group->addEvent(TambletAnalyticsEventInit::event());
        Outcome fullscreen = fetchWith(std::make_shared<TambletFullscreenAdFetcher>(),
                                       manager->fetchURLforAdUnit(4, std::nullopt));
        for (const auto& event : fullscreen.analytics)
            group->addEvent(event);
    }
    NotificationCenter::defaultCenter().post(UIKit::ApplicationDidEnterBackgroundNotification);
    ASSERT_TRUE(arrived("analytics", 1));
    ASSERT_TRUE(RunLoop::main().runUntil([] { return TambletAnalytics::session()->backgroundTasksCount() == 0; },
                                         Wait)); // answered
    auto posts = promotion().exchangesFor("analytics");
    ASSERT_TRUE(posts[0].document);
    const Value& events = (*posts[0].document)["events"];
    EXPECT_EQ(events["session"].dictionary().keys(), (std::vector<std::string>{"init", "fetch"}));
    ASSERT_EQ(events["session"]["fetch"].count(), 1u);
    ASSERT_EQ(events["fullscreens"].count(), 1u);
    const Value& fullscreen = events["fullscreens"].at(0);
    EXPECT_EQ(fullscreen["fetch"].count(), 1u);
    EXPECT_EQ(fullscreen["assets"].count(), 3u);
}

// A loopback HTTPS server scripted per test, with the session started.
class TambletScriptedFetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({credentials.caFile});
        NetworkReachability::setOverride(NetworkReachability::FlagsReachable);
        server.on("GET", "/picture.png", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody(pictureBytes(), "image/png");
        });
        server.on("GET", "/not-a-picture.png", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("<html>surely a picture</html>", "image/png");
        });
        ASSERT_TRUE(server.start());
        manager->setAppID(AppId);
        manager->setStarted(true);
        manager->setConnectionTimeout(30);
    }
    void TearDown() override
    {
        NetworkReachability::setOverride(std::nullopt);
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }
    // The fetch answers this ad reply.
    std::string answering(const std::string& reply)
    {
        std::string path = "/fetch-" + std::to_string(++m_replies);
        server.on("POST", path, [reply](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody(reply, "application/json");
        });
        return server.url(path);
    }
    static std::string pictureBytes()
    {
        return Demo::Promotion::AdReplies::picture("banner", 32, 5).value_or("");
    }

    Testing::LogCapture log;
    std::shared_ptr<TambletSessionManager> manager = TambletSessionManager::sharedManager();
    Testing::TlsCredentials credentials =
        Testing::TlsCredentials::generate(Testing::TestEnvironment::makeTempDir("tls"));
    Testing::HttpServer server{credentials.serverTls()};

private:
    int m_replies = 0;
};

TEST_F(TambletScriptedFetchTest, AReplyWithoutItsAdObjectOrLinksCannotBeRead)
{
    const char* bodies[] = {
        "",
        "not json",
        "[]",
        R"({"anchor":{"links":[]}})",
        R"({"fullscreen":[{"links":[]}]})",
        R"({"fullscreen":{"links":{"rel":"clicks"}}})",
        R"({"fullscreen":{}})",
        R"({"banners":{"links":[]}})",
        R"({"banners":[]})",
        R"({"banners":[{"links":[]},"last"]})",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        std::string url = answering(body);
        for (const auto& outcome : {fetchWith(std::make_shared<TambletFullscreenAdFetcher>(), url),
                                    fetchWith(std::make_shared<TambletBannerAdFetcher>(), url)}) {
            EXPECT_EQ(outcome.calls, 1);
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain(), "Could not read server response.");
            EXPECT_EQ(outcome.error->code(), -1);
        }
    }
    EXPECT_TRUE(log.contains("[Tamblet] Could not read server response."));
    // The link and popup fetchers read their own keys.
    EXPECT_TRUE(
        fetchWith(std::make_shared<TambletLinkAdFetcher>(), answering(R"({"anchor":{"links":[]}})")).model);
    EXPECT_TRUE(
        fetchWith(std::make_shared<TambletPopupAdFetcher>(), answering(R"({"pop_up":{"links":[]}})")).model);
}

TEST_F(TambletScriptedFetchTest, AnAdObjectIsReadAsItsKindReadsIt)
{
    struct Case {
        std::string ad;
        std::function<void(const TambletAdModel&)> check;
    };
    const Case cases[] = {
        {R"({"links":[]})",
         [](const TambletAdModel& m) {
             EXPECT_TRUE(m.followRedirect);
             EXPECT_FALSE(m.openInside);
             EXPECT_EQ(m.appOrSite, "app");
             EXPECT_EQ(m.showAnimationTime, -1.0);
             EXPECT_EQ(m.closeAnimationTime, -1.0);
             EXPECT_FALSE(m.showAnimations || m.closeAnimations || m.useParallax);
         }},
        {R"({"links":[],"follow_redirect":false,"open_inside":true,"app_or_site":"site"})",
         [](const TambletAdModel& m) {
             EXPECT_FALSE(m.followRedirect);
             EXPECT_TRUE(m.openInside);
             EXPECT_EQ(m.appOrSite, "site");
         }},
        // Values of the wrong form keep the defaults.
        {R"({"links":[],"follow_redirect":[],"open_inside":{},"app_or_site":7})",
         [](const TambletAdModel& m) {
             EXPECT_TRUE(m.followRedirect);
             EXPECT_FALSE(m.openInside);
             EXPECT_EQ(m.appOrSite, "app");
         }},
        {R"({"links":[],"open_inside":"1","animation":{"show":["fade_in",3],"close":"zoom_in","duration":500,"parallax_delta":12}})",
         [](const TambletAdModel& m) {
             EXPECT_TRUE(m.openInside);
             EXPECT_EQ(m.showAnimationTime, 0.5);
             EXPECT_EQ(m.closeAnimationTime, 0.5);
             ASSERT_TRUE(m.showAnimations);
             EXPECT_EQ(m.showAnimations->size(), 2u);
             EXPECT_FALSE(m.closeAnimations);
             EXPECT_EQ(m.useParallax, 12.0);
         }},
        {R"({"links":[],"animation":{"duration":"250ms","parallax_delta":"12"}})",
         [](const TambletAdModel& m) {
             EXPECT_EQ(m.showAnimationTime, 0.25);
             EXPECT_FALSE(m.useParallax);
         }},
        {R"({"links":[],"animation":{"duration":null}})",
         [](const TambletAdModel& m) { EXPECT_EQ(m.showAnimationTime, -1.0); }},
        {R"({"links":[],"animation":{"duration":[500]}})",
         [](const TambletAdModel& m) { EXPECT_EQ(m.closeAnimationTime, -1.0); }},
        {R"({"links":[{"rel":"clicks","href":"https://h/c1"},{"rel":"clicks","href":"https://h/c2"},)"
         R"({"rel":"impressions","href":"https://h/i"},{"rel":"market_id","href":"42"}]})",
         [](const TambletAdModel& m) {
             EXPECT_EQ(m.clickUrlString, "https://h/c1");
             EXPECT_EQ(m.impressionUrlString, "https://h/i");
             EXPECT_FALSE(m.marketId) << "the full-screen ad has no store item";
         }},
    };
    TambletFullscreenAdFetcher fullscreen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ad);
        c.check(*fullscreen.modelFromAd(json(c.ad)));
    }
    Value ad = json(
        R"({"links":[{"rel":"market_id","href":"42"}],"message":"Play!","animation":{"parallax_delta":3}})");
    EXPECT_EQ(TambletBannerAdFetcher().modelFromAd(ad)->marketId, "42");
    EXPECT_FALSE(TambletBannerAdFetcher().modelFromAd(ad)->useParallax) << "the full-screen ad's alone";
    EXPECT_EQ(TambletLinkAdFetcher().modelFromAd(ad)->marketId, "42");
    EXPECT_FALSE(TambletLinkAdFetcher().modelFromAd(ad)->message);
    EXPECT_EQ(TambletPopupAdFetcher().modelFromAd(ad)->message, "Play!");

    // A copy shares the content and copies the lists.
    auto model = fullscreen.modelFromAd(json(cases[3].ad));
    model->image = UIKit::Image::imageWithData(Data::fromString(pictureBytes()));
    auto copy = model->copy();
    EXPECT_EQ(copy->image, model->image);
    EXPECT_EQ(copy->showAnimations, model->showAnimations);
    EXPECT_EQ(copy->appOrSite, model->appOrSite);
}

TEST_F(TambletScriptedFetchTest, APictureThatIsMissingOrNoPictureEndsTheFetchOnce)
{
    const std::string good = server.url("/picture.png");
    const std::string missing = server.url("/missing.png");
    const std::string bytes = server.url("/not-a-picture.png");
    auto fullscreen = [&](const std::string& image, const std::string& close) {
        return R"({"fullscreen":{"links":[{"rel":"image","href":")" + image +
               R"("},{"rel":"close_button","href":")" + close + R"("}]}})";
    };
    auto banner = [&](const std::string& image) {
        return R"({"banners":[{"links":[{"rel":"image","href":")" + image + R"("}]}]})";
    };
    struct Case {
        std::string reply;
        bool isBanner;
        std::string error; // none: the ad arrives
    };
    const Case cases[] = {
        {fullscreen(good, good), false, ""},
        {fullscreen(missing, missing), false, "Could not download Fullscreen image."},
        {fullscreen(good, bytes), false, "Could not download Fullscreen image."},
        {fullscreen("file:///etc/hostname", good), false, "Could not download Fullscreen image."},
        {banner(good), true, ""},
        {banner(bytes), true, "Could not download banner image."},
        {banner(missing), true, "Could not download banner image."},
        {banner("file:///etc/hostname"), true, "Could not download banner image."},
        {R"({"banners":[{"links":[]}]})", true, "Could not download banner image."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        std::string url = answering(c.reply);
        Outcome outcome = c.isBanner ? fetchWith(std::make_shared<TambletBannerAdFetcher>(), url)
                                     : fetchWith(std::make_shared<TambletFullscreenAdFetcher>(), url);
        EXPECT_EQ(outcome.calls, 1);
        if (c.error.empty()) {
            ASSERT_TRUE(outcome.model);
            EXPECT_TRUE(outcome.model->image);
            EXPECT_EQ(bool(outcome.model->closeButtonImage), !c.isBanner);
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain(), c.error);
            EXPECT_EQ(outcome.error->code(), -1);
        }
    }
}

TEST_F(TambletScriptedFetchTest, AWebAdAnswersOnceForItsFirstLoadAndOnlyFromAWebLink)
{
    server.on("GET", "/page.html", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<html><body><a href=\"#click\">Play</a></body></html>", "text/html");
    });
    auto fetcher = std::make_shared<TambletBannerAdFetcher>();
    Outcome outcome = fetchWith(fetcher, answering(R"({"banners":[{"links":[{"rel":"html","href":")" +
                                                   server.url("/page.html") + R"("}]}]})"));
    ASSERT_TRUE(outcome.model && outcome.model->webview);
    EXPECT_EQ(fetcher->adURL(), server.url("/page.html"));
    // A later load of the same web view reports nothing.
    const auto& webview = outcome.model->webview;
    webview->loadHTMLString("<p>again</p>", std::nullopt);
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            return webview->stringByEvaluatingJavaScriptFromString("document.body.textContent") == "again";
        },
        Wait));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(outcome.calls, 1);

    // dsp_html is preferred and loaded as markup; a page that cannot load, and a link to a
    // local file, fail with the platform's error.
    Outcome markup =
        fetchWith(std::make_shared<TambletFullscreenAdFetcher>(),
                  answering(R"({"fullscreen":{"links":[{"rel":"html","href":"file:///etc/hostname"},)"
                            R"({"rel":"dsp_html","href":"<p id=\"ad\">Ad</p>"}]}})"));
    ASSERT_TRUE(markup.model && markup.model->webview);
    std::string closed =
        "https://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort()) + "/page.html";
    struct Case {
        std::string page;
        int64_t code;
    };
    for (const Case& c :
         {Case{closed, URLErrorCannotConnectToHost}, Case{"file:///etc/hostname", URLErrorUnsupportedURL},
          Case{"javascript:alert(1)", URLErrorUnsupportedURL}}) {
        SCOPED_TRACE(c.page);
        Outcome failed = fetchWith(
            std::make_shared<TambletFullscreenAdFetcher>(),
            answering(R"({"fullscreen":{"links":[{"rel":"dsp_url","href":")" + c.page + R"("}]}})"));
        EXPECT_EQ(failed.calls, 1);
        ASSERT_TRUE(failed.error);
        EXPECT_EQ(failed.error->code(), c.code);
    }
}

TEST_F(TambletScriptedFetchTest, WithoutASessionOrAServerTheFetchFailsWithTheClientsError)
{
    manager->setStarted(false);
    Outcome unstarted = fetchWith(std::make_shared<TambletLinkAdFetcher>(), std::nullopt);
    EXPECT_TRUE(log.contains("[Tamblet] " + std::string(TambletAdFetcher::SessionWarning)));
    ASSERT_TRUE(unstarted.error);
    EXPECT_EQ(unstarted.error->domain(), "URL not found.");
    EXPECT_EQ(unstarted.error->code(), -1);
    ASSERT_EQ(unstarted.analytics.size(), 1u);
    EXPECT_EQ(unstarted.analytics[0]->errorReason(), "Http client error.");

    manager->setStarted(true);
    std::string closed = "https://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort()) + "/fetch";
    Outcome refused = fetchWith(std::make_shared<TambletPopupAdFetcher>(), closed);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), URLErrorCannotConnectToHost);
    ASSERT_EQ(refused.analytics.size(), 1u);
    EXPECT_EQ(refused.analytics[0]->errorMessage(), refused.error->localizedDescription());
    EXPECT_EQ(refused.analytics[0]->errorReason(), "Http client error.");
}

} // namespace TambletAdFetcherTests
