#include "MediationFixtures.h"

#include "sdk/hvx/mediation/HVXMAdManager.h"
#include "sdk/hvx/mediation/HVXMConfig.h"
#include "sdk/hvx/mediation/HVXMWebViewRenderedChecker.h"
#include "sdk/hvx/mediation/HVXMediationClasses.h"
#include "sdk/hvx/mediation/detail/HVXMAdapterHTML.h"
#include "sdk/hvx/support/HVXMacros.h"

#include "platform/foundation/RunLoop.h"
#include "platform/network/URLRequest.h"
#include "platform/uikit/Color.h"
#include "platform/webview/WebView.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Foundation;
using namespace MediationFixtures;

namespace {

const char* OpaqueBanner = R"(<html><body style="margin:0;background:#c03020"><p>Ad</p></body></html>)";
const char* BlankPage = R"(<html><body><p></p></body></html>)";

class HVXMAdapterHTMLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerMediationClasses();
        manager->setDelegate(delegate);
    }

    // Mediates one HTML entry with these credentials (a JSON object's text) for a banner.
    void mediate(const std::string& data, std::shared_ptr<HVXAdType> type = nullptr)
    {
        auto body = R"({"ad_networks": [{"id": "html", "adapters": ["HVXMAdapterHTML"], "data": )" + data +
                    R"(}], "settings": {"ad_network_timeout_millis": 60000}})";
        auto config = HVXMConfig::create("unit", HVXMacros::readJsonIntoDictionary(body).value());
        ASSERT_TRUE(config);
        manager->mediateForAdType(type ? type : HVXAdType::bannerAdTypeForSize(kHVXAdSizeBanner), config);
    }

    std::shared_ptr<HVXMAdapterHTML> adapter() const
    {
        auto connector =
            manager->requestingConnector() ? manager->requestingConnector() : manager->receivedConnector();
        return connector ? std::dynamic_pointer_cast<HVXMAdapterHTML>(connector->adapter()) : nullptr;
    }

    static std::string htmlData(const std::string& html,
                                const std::optional<std::string>& passback = std::nullopt)
    {
        Dictionary data{{"kestor_html", html}};
        if (passback)
            data.set("kestor_passback_url", *passback);
        return HVXMacros::jsonifyDictionary(Value(data)).value();
    }

    Testing::ManualClock clock;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<HVXMAdManager> manager = std::make_shared<HVXMAdManager>();
};

TEST_F(HVXMAdapterHTMLTest, APaintedBannerIsDeliveredOnTheFirstTick)
{
    mediate(htmlData(OpaqueBanner));
    auto html = adapter();
    ASSERT_TRUE(html);
    auto webView = html->webView();
    ASSERT_TRUE(webView);
    EXPECT_FALSE(webView->isOpaque());
    EXPECT_EQ(webView->frame().size, (CoreGraphics::Size{320, 50}));
    EXPECT_TRUE(delegate->events.empty());
    clock.advanceAndRun(0.2);
    EXPECT_EQ(html->checkRenderingCount(), 1u);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"didReceiveAd"});
    EXPECT_EQ(delegate->receivedView.get(), webView.get());
    EXPECT_FALSE(html->isCheckingRendering());
    EXPECT_EQ(delegate->exitCodes, std::vector<int32_t>{0});
}

TEST_F(HVXMAdapterHTMLTest, ABlankPageIsNeverDeliveredAndTheChecksStopAfterTheHundredAndFirst)
{
    mediate(htmlData(BlankPage));
    auto html = adapter();
    clock.advanceAndRun(20.1);
    EXPECT_EQ(html->checkRenderingCount(), 100u);
    EXPECT_TRUE(html->isCheckingRendering());
    clock.advanceAndRun(0.2);
    EXPECT_EQ(html->checkRenderingCount(), 101u);
    EXPECT_FALSE(html->isCheckingRendering());
    clock.advanceAndRun(5);
    EXPECT_EQ(html->checkRenderingCount(), 101u);
    EXPECT_TRUE(delegate->events.empty()) << "the waterfall's time-out ends the turn";
}

TEST_F(HVXMAdapterHTMLTest, TheRenderCheckCountsThePixelsThePageLeftTransparent)
{
    struct Case {
        const char* html;
        float fraction;
    } cases[] = {
        {BlankPage, 1.0f},
        {OpaqueBanner, 0.0f},
        // A strip of 5 of the 50 rows (as wide as the page lays it out): about a tenth drawn.
        {R"(<html><body style="margin:0"><div style="height:5px;background:#00f"></div></body></html>)",
         0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        auto webView = Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
        webView->setOpaque(false);
        webView->setBackgroundColor(UIKit::Color::clearColor());
        webView->loadHTMLString(c.html, URL::fromString("http://exchange.example/"));
        Testing::ManualClock::runMainPending();
        auto picture = HVXMWebViewRenderedChecker::renderWebView(*webView);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), 320);
        EXPECT_EQ(picture->height(), 50);
        EXPECT_NEAR(HVXMWebViewRenderedChecker::percentOfImage(*picture, {0, 0, 0, 0}), c.fraction, 0.02);
    }
}

TEST(HVXMWebViewRenderedCheckerTest, PixelsAreComparedExactlyAsPremultipliedRGBA)
{
    // Ten pixels: 9 transparent, one half-transparent red (premultiplied 0x80800000).
    std::vector<uint32_t> pixels(10, 0);
    pixels[3] = 0x80800000;
    auto image = CoreGraphics::Image::fromPixels(10, 1, pixels, true);
    ASSERT_TRUE(image);
    EXPECT_FLOAT_EQ(HVXMWebViewRenderedChecker::percentOfImage(*image, {0, 0, 0, 0}), 0.9f);
    EXPECT_FLOAT_EQ(HVXMWebViewRenderedChecker::percentOfImage(*image, {128 / 255.0, 0, 0, 128 / 255.0}),
                    0.1f);

    // Exactly 90 percent untouched is not yet drawn: the test is "below 0.9".
    struct Delegate : HVXMWebViewRenderedCheckerDelegate {
        std::vector<bool> answers;
        void webViewIsRendered(UIKit::WebView&, bool rendered) override { answers.push_back(rendered); }
    };
    auto delegate = std::make_shared<Delegate>();
    auto webView = Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 100, 10});
    webView->setOpaque(false);
    webView->setBackgroundColor(UIKit::Color::clearColor());
    // A load may end on a later turn than the ones pending now (a busy machine's layout waits for
    // its turn): each page is checked once it has loaded.
    auto load = [&](const char* html) {
        webView->loadHTMLString(html, URL::fromString("http://exchange.example/"));
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !webView->isLoading(); }, std::chrono::seconds(20)));
        Testing::ManualClock::runMainPending();
    };
    load(R"(<html><body style="margin:0"><div style="height:1px;background:#0f0"></div></body></html>)");
    auto checker = std::make_shared<HVXMWebViewRenderedChecker>(webView, delegate);
    checker->checkIsContentRenderedInWebView();
    load(R"(<html><body style="margin:0"><div style="height:2px;background:#0f0"></div></body></html>)");
    checker->checkIsContentRenderedInWebView();
    checker->setDelegate({});
    checker->checkIsContentRenderedInWebView();
    EXPECT_EQ(delegate->answers, (std::vector<bool>{false, true}));
}

TEST_F(HVXMAdapterHTMLTest, PassbackNavigationsFailWithNoFillAndOtherLoadsGoOn)
{
    struct Case {
        const char* url;
        bool passback;
    } cases[] = {
        {"passback://anything/at/all", true},    {"http://pb.example/no/ad", true},
        {"https://pb.example/no/ad/?x=1", true}, {"http://pb.example:81/no/ad", true},
        {"http://pb.example/no/other", false},   {"http://PB.example/no/ad", false},
        {"http://landing.example/no/ad", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        delegate->events.clear();
        delegate->exitCodes.clear();
        mediate(htmlData(BlankPage, std::string("http://pb.example/no/ad/")));
        auto html = adapter();
        bool allowed = html->webViewShouldStartLoadWithRequest(
            *html->webView(), URLRequest::requestWithURL(URL::fromString(c.url)),
            WebKit::NavigationType::Other);
        EXPECT_EQ(allowed, !c.passback);
        if (c.passback) {
            EXPECT_EQ(delegate->exitCodes, (std::vector<int32_t>{1})) << "no fill";
            EXPECT_FALSE(html->isCheckingRendering());
        } else {
            EXPECT_TRUE(delegate->exitCodes.empty());
        }
        manager->reset();
    }
}

TEST_F(HVXMAdapterHTMLTest, APageThatNavigatesToPassbackFailsItsTurn)
{
    mediate(htmlData(R"(<html><body><script>window.location = "passback://nofill";</script></body></html>)"));
    for (int i = 0; i < 5; ++i)
        Testing::ManualClock::runMainPending();
    EXPECT_EQ(delegate->exitCodes, (std::vector<int32_t>{1}));
    EXPECT_EQ(delegate->events, std::vector<std::string>{"didFail 9"});
}

// Keeps the error an adapter fails with.
template <class Base> class FailureRecorder : public Base {
public:
    using Base::Base;
    Foundation::ErrorPtr failure;

protected:
    void onDidFailAd(bool, const Foundation::ErrorPtr& error) override { failure = error; }
    void onDidFailInterstitial(bool, const Foundation::ErrorPtr& error) override { failure = error; }
};

TEST_F(HVXMAdapterHTMLTest, BadCredentialsAndInterstitialsFailAtOnce)
{
    struct Case {
        std::string data;
        bool interstitial;
        int64_t code;
        const char* text;
    } cases[] = {
        {htmlData(OpaqueBanner, std::string("")), false, 2, "Empty passback URL in VIZ response."},
        {htmlData(OpaqueBanner, std::string("http://[bad")), false, 2,
         "Invalid passback URL in VIZ response."},
        {htmlData(""), false, 2, "Missing HTML in VIZ response."},
        {R"({})", false, 2, "Missing HTML in VIZ response."},
        {htmlData(OpaqueBanner), true, 0, "Interstitials not supported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        auto body =
            R"({"ad_networks": [{"id": "html", "adapters": ["HVXMAdapterHTML"], "data": )" + c.data + "}]}";
        auto config = HVXMConfig::create("unit", HVXMacros::readJsonIntoDictionary(body).value());
        ASSERT_TRUE(config);
        std::shared_ptr<HVXMAdNetworkConnector> connector;
        std::function<ErrorPtr()> failure;
        if (c.interstitial) {
            auto recorder = Object::create<FailureRecorder<HVXMAdNetworkConnectorInterstitial>>(
                config, config->adNetworkConfigs()[0]);
            failure = [recorder] { return recorder->failure; };
            connector = recorder;
        } else {
            auto recorder = Object::create<FailureRecorder<HVXMAdNetworkConnectorBanner>>(
                config, config->adNetworkConfigs()[0]);
            failure = [recorder] { return recorder->failure; };
            connector = recorder;
        }
        connector->getAdFromAdapterWithType(c.interstitial
                                                ? HVXAdType::interstitialAdType()
                                                : HVXAdType::bannerAdTypeForSize(kHVXAdSizeBanner));
        ErrorPtr error = failure();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), "com.harlund.ads");
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(error->localizedDescription(), c.text);
        auto html = std::dynamic_pointer_cast<HVXMAdapterHTML>(connector->adapter());
        ASSERT_TRUE(html);
        EXPECT_FALSE(html->webView()) << "no web view is made";
    }
}

} // namespace
