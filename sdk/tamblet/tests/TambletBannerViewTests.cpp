// The banner view against the demo: picture and web ads filling the view, one impression at the
// later of "in place" and "in a superview", the fetch's refusals, the click road with the reload
// in place after an opening, taps before the first ad and after a failed opening, and the filter
// of the web ad's navigations.
#include "sdk/tamblet/TambletAdFetcher.h"
#include "sdk/tamblet/TambletAdRedirector.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/tamblet/TambletFullscreenViewController.h"

#include "sdk/tamblet/tests/TambletUnitFixture.h"

#include "platform/foundation/Format.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/network/URLRequest.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/webview/WebView.h"

#include <algorithm>

using namespace TambletUnitTesting;
using Demo::Promotion::AdKind;
using Demo::Promotion::PromotionServer;
using Events = std::vector<std::string>;

namespace {

class TambletBannerViewTest : public UnitTest {
protected:
    std::shared_ptr<TambletBannerView> makeBanner()
    {
        auto banner = TambletAds::session()->bannerView();
        banner->setDelegate(journal);
        return banner;
    }
    // A web banner in the container with its first ad shown (what it heard of that taken).
    std::shared_ptr<TambletBannerView> placedWebBanner()
    {
        promotion().setAdKind(AdKind::Web);
        auto banner = makeBanner();
        container->addSubview(banner);
        loadBannerView(banner);
        if (!heard(2))
            return nullptr;
        journal->take();
        return banner;
    }
};

TEST_F(TambletBannerViewTest, PictureAndWebAdsFillTheViewAndPostOneImpressionOnceInASuperview)
{
    struct Case {
        AdKind kind;
        bool placedFirst;
    };
    for (Case c : {Case{AdKind::Native, true}, Case{AdKind::Web, true}, Case{AdKind::Native, false}}) {
        SCOPED_TRACE(testing::Message()
                     << int(c.kind) << (c.placedFirst ? " placed first" : " placed later"));
        promotion().setAdKind(c.kind);
        promotion().clear();
        auto banner = makeBanner();
        EXPECT_EQ(banner->frame(), (CoreGraphics::Rect{}));
        if (c.placedFirst)
            container->addSubview(banner);
        loadBannerView(banner);
        ASSERT_TRUE(heard(2));
        EXPECT_EQ(journal->take(), (Events{"success", "didReceive"}));
        ASSERT_TRUE(banner->isLoaded());
        std::shared_ptr<UIKit::View> content = banner->adView();
        if (c.kind == AdKind::Web) {
            content = banner->webView();
            ASSERT_TRUE(content);
            EXPECT_EQ(banner->webView()->delegate().get(),
                      static_cast<UIKit::WebViewDelegate*>(banner.get()));
            EXPECT_FALSE(banner->webView()->scrollView()->isScrollEnabled());
            EXPECT_FALSE(banner->adView());
        } else {
            ASSERT_TRUE(content);
            EXPECT_EQ(banner->adView()->image(), banner->model()->image);
        }
        // Set at zero size and grown with the view by the success handler.
        EXPECT_EQ(content->frame(), banner->bounds());
        EXPECT_EQ(content->frame().size, (CoreGraphics::Size{728, 90}));
        EXPECT_EQ(content->superview(), banner);

        if (!c.placedFirst) {
            settle();
            EXPECT_EQ(promotion().count("impression"), 0u) << "not on screen yet";
            container->addSubview(banner);
        }
        ASSERT_TRUE(arrived("impression", 1));
        EXPECT_EQ(promotion().exchangesFor("impression")[0].adId, promotion().exchangesFor("fetch")[0].adId);
        banner->removeFromSuperview();
        container->addSubview(banner);
        settle();
        EXPECT_EQ(promotion().count("impression"), 1u) << "placed again with no new ad";
        EXPECT_FALSE(banner->impressionURL());
        banner->removeFromSuperview();
    }
}

TEST_F(TambletBannerViewTest, AFetchTheServerRefusesReachesTheFailureHandlerThenTheDelegate)
{
    for (int status : {204, 500}) {
        SCOPED_TRACE(status);
        std::string text = TambletAdFetcher::textForStatus(status);
        promotion().setNext("fetch", PromotionServer::Pending{status});
        auto banner = makeBanner();
        loadBannerView(banner);
        ASSERT_TRUE(heard(2));
        EXPECT_EQ(journal->take(), (Events{"failure " + text, "didFail " + text}));
        // The error's localized description: the platform's words around the text.
        EXPECT_TRUE(log.contains("[Tamblet] Error on banner: " +
                                 Foundation::Error::create(text, -1)->localizedDescription()));
        EXPECT_FALSE(banner->isLoaded());
    }
}

// The click road: a tap before the first ad and a failed opening leave the banner clickable;
// a successful opening loads the next ad in place.
TEST_F(TambletBannerViewTest, OnlyAnOpeningUnderWayHoldsTapsOffAndItsSuccessReloadsInPlace)
{
    auto banner = makeBanner();
    banner->setFrame({20, 30, 728, 90});
    container->addSubview(banner);
    ASSERT_TRUE(UIKit::TouchDriver().tapView(banner).ok);
    EXPECT_EQ(journal->take(), (Events{"didClick"})) << "no click handler yet, nothing to open";
    EXPECT_FALSE(banner->clicked());

    loadBannerView(banner);
    ASSERT_TRUE(heard(2));
    journal->take();
    ASSERT_TRUE(arrived("fetch", 1));

    // A failed opening reports its text to the stored failure handler, then to the delegate, and
    // lets the next tap through.
    for (int status : {500, 204}) {
        SCOPED_TRACE(status);
        std::string text = Foundation::format(status == 204 ? TambletAdRedirector::NoAdsFormat
                                                            : TambletAdRedirector::RedirectErrorFormat,
                                              status);
        promotion().setNext("click", PromotionServer::Pending{status});
        banner->adClicked();
        EXPECT_TRUE(banner->clicked());
        ASSERT_TRUE(heard(4));
        EXPECT_EQ(journal->take(), (Events{"click", "didClick", "failure " + text, "didFail " + text}));
        EXPECT_FALSE(banner->clicked());
    }
    EXPECT_EQ(promotion().count("click"), 2u);

    // The next tap opens; a second one while it does is ignored; success loads the next ad,
    // which the delegate hears of and the application's success handler does not.
    auto shown = banner->model();
    banner->adClicked();
    banner->adClicked();
    ASSERT_TRUE(arrived("fetch", 2));
    ASSERT_TRUE(heard(3));
    settle();
    EXPECT_EQ(journal->take(), (Events{"click", "didClick", "didReceive"}));
    // One POST of an empty JSON body; without the store sheet the system opens the store's page.
    auto clicks = promotion().exchangesFor("click");
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[2].method, "POST");
    EXPECT_EQ(clicks[2].body, "");
    EXPECT_EQ(clicks[2].header("content-type"), "application/json");
    EXPECT_EQ(UIKit::Application::sharedApplication()->openedURLs().back().absoluteString(),
              PromotionServer::StoreURL);
    EXPECT_NE(banner->model(), shown);
    EXPECT_FALSE(banner->clicked());
    ASSERT_TRUE(arrived("impression", 2));

    // Out of its superview the banner forgets its handlers: only the delegate hears.
    banner->removeFromSuperview();
    promotion().setNext("click", PromotionServer::Pending{500});
    banner->adClicked();
    ASSERT_TRUE(heard(2));
    Events orphan = journal->take();
    ASSERT_EQ(orphan.size(), 2u);
    EXPECT_EQ(orphan[0], "didClick");
    EXPECT_EQ(orphan[1].rfind("didFail ", 0), 0u) << orphan[1];
}

TEST_F(TambletBannerViewTest, ATouchOnTheOfferOfAWebBannerIsOneClick)
{
    auto banner = placedWebBanner();
    ASSERT_TRUE(banner);
    // The banner's tap and the page's "#click" link both see the touch; one click goes out.
    ASSERT_TRUE(UIKit::TouchDriver().tapLink("Установить").ok);
    ASSERT_TRUE(arrived("fetch", 2)) << "reloaded after the opening";
    ASSERT_TRUE(heard(3));
    settle();
    EXPECT_EQ(journal->take(), (Events{"click", "didClick", "didReceive"}));
    EXPECT_EQ(promotion().count("click"), 1u);
}

TEST_F(TambletBannerViewTest, AWebAdsLinksClickOnlyWithTheirTouchAndNavigateNowhereElse)
{
    using Type = UIKit::WebViewNavigationType;
    struct Case {
        Type type;
        const char* url;
        bool touched;
        bool answer;
        bool clicks;
    };
    const Case cases[] = {
        {Type::LinkClicked, "https://ads.example/ad.html#click", true, false, true},
        {Type::LinkClicked, "https://ads.example/ad.html?to=#click-here", true, false, true},
        {Type::LinkClicked, "https://ads.example/ad.html#click", false, false, false},
        {Type::LinkClicked, "https://ads.example/other.html", true, false, false},
        {Type::FormSubmitted, "https://ads.example/ad.html#click", true, false, false},
        {Type::BackForward, "https://ads.example/ad.html", true, false, false},
        {Type::Reload, "https://ads.example/ad.html", true, false, false},
        {Type::FormResubmitted, "https://ads.example/ad.html", true, false, false},
        {Type::Other, "https://ads.example/ad.html#click", true, true, false},
        {static_cast<Type>(7), "https://ads.example/ad.html", true, true, false},
    };
    auto banner = makeBanner();
    auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.url << (c.touched ? " touched" : ""));
        web->clearTransientActivation();
        if (c.touched)
            web->notifyUserActivation();
        auto request = Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(c.url));
        EXPECT_EQ(banner->webViewShouldStartLoadWithRequest(*web, request, c.type), c.answer);
        EXPECT_EQ(journal->take(), c.clicks ? Events{"didClick"} : Events{});
    }
    banner->webViewDidFailLoadWithError(*web, Foundation::Error::create("page failed", -1));
    EXPECT_EQ(journal->take(), (Events{"didFail page failed"}));
}

// A web ad whose page keeps adding frames that go where no frame can show anything (a call, a
// message, the store's link scheme): where a frame goes is its own business, no failure of the ad,
// which stays as touchable as its page. The ad's own page going there fails it, reported once
// however often it goes.
TEST_F(TambletBannerViewTest, AWebAdsFailingFramesAreNoFailureOfTheAdItsOwnPageIsOnce)
{
    auto banner = placedWebBanner();
    ASSERT_TRUE(banner);
    const std::string storm = R"(<html><body><p>storm</p><script>
var targets = ['tel:5550100', 'sms:5550100', 'itms-apps://store.test/app/id1'], n = 0;
var timer = setInterval(function () {
    var frame = document.createElement('iframe');
    frame.src = targets[n % 3] + '?' + n;
    document.body.appendChild(frame);
    if (++n == 60) { clearInterval(timer); document.title = 'calm'; }
}, 10);
</script></body></html>)";
    auto failures = [&] {
        Events heardNow = journal->take();
        return std::count_if(heardNow.begin(), heardNow.end(),
                             [](const std::string& event) { return event.rfind("failure ", 0) == 0; });
    };
    const std::shared_ptr<UIKit::WebView> web = banner->webView();
    web->loadHTMLString(storm, Foundation::URL::fromString("https://ads.example/ad.html"));
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return web->stringByEvaluatingJavaScriptFromString("document.title") == "calm"; }, Wait));
    settle();
    EXPECT_EQ(failures(), 0);
    EXPECT_EQ(log.count("[Tamblet] Error on banner"), 0u);
    EXPECT_TRUE(web->isUserInteractionEnabled()) << "every frame's load that started ended";

    for (int i = 0; i < 3; ++i)
        web->stringByEvaluatingJavaScriptFromString("location.href = 'sms:5550100';");
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return log.count("[Tamblet] Error on banner") > 0; }, Wait));
    settle();
    EXPECT_EQ(failures(), 1);
    EXPECT_EQ(log.count("[Tamblet] Error on banner"), 1u);
}

// A web ad's page (of the banner view and of the full-screen ad) that goes to a movie would play
// it full screen over the application: only for a touch of the ad, one movie a touch, and the
// refusal is logged once for the page.
TEST_F(TambletBannerViewTest, AWebAdsMovieTakesATouchOfTheAd)
{
    size_t movies = 0;
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        MediaPlayer::InlineMoviePlayerDidEnterFullscreenNotification, Foundation::Value(),
        [&](const Foundation::Notification&) { ++movies; });
    auto model = std::make_shared<TambletAdModel>();
    const std::pair<const char*, std::shared_ptr<UIKit::WebViewDelegate>> delegates[] = {
        {"banner view", makeBanner()},
        {"full-screen ad", TambletFullscreenViewController::initWithModel(model)},
    };
    struct Touch {
        bool tapped;
        int asks;
        size_t played;
    };
    for (const auto& [name, delegate] : delegates) {
        auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
        container->addSubview(web);
        web->setDelegate(delegate);
        web->loadHTMLString("<p>ad</p>", Foundation::URL::fromString("https://ads.example/ad.html"));
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !web->isLoading(); }, Wait));
        Testing::LogCapture pageLog;
        for (Touch touch : {Touch{false, 1, 0}, Touch{true, 1, 1}, Touch{true, 2, 1}}) {
            SCOPED_TRACE(testing::Message() << name << (touch.tapped ? " after a tap, " : " untouched, ")
                                            << touch.asks << " asked");
            movies = 0;
            web->clearTransientActivation();
            if (touch.tapped) {
                ASSERT_TRUE(UIKit::TouchDriver().tapView(web).ok);
            }
            for (int i = 0; i < touch.asks; ++i) {
                web->stringByEvaluatingJavaScriptFromString("location.href = 'http://127.0.0.1:9/clip.mp4';");
                settle();
            }
            EXPECT_EQ(movies, touch.played);
            // The movie ends, and its window with it, before the next touch.
            if (auto player = web->moviePlayer())
                player->stop();
            ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !web->moviePlayer(); }, Wait));
            // The ad's delegate turns touches off while a page loads and on when one has finished;
            // the movie's load ends without a page.
            web->setUserInteractionEnabled(true);
        }
        EXPECT_EQ(pageLog.count("refused playing the movie"), 1u);
        web->removeFromSuperview();
    }
}

} // namespace
