// What the ad view does with the outcome of a link action (processed, with its final address or
// none, or not processed) for each action, fed from a real click-through connection against a
// loopback server, and what closing a full-screen view over the ad leaves of its takeover.
#include "platform/foundation/MainLoopDriving.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdAction.h"
#include "sdk/zorvelads/ZorvelAdConnectionDelegate.h"
#include "sdk/zorvelads/ZorvelAdExternalViewController.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "testing/HttpServer.h"

#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "sdk/zorvelads/tests/AdManagerDoubles.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace AdLinkResultsTesting {

using AdEventDoubles::Rules;
using AdManagerDoubles::Lines;

struct AdLinkResultsTest : ::testing::Test {
    Testing::HttpServer server;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::View> container;
    std::shared_ptr<AdManagerDoubles::Recorder> delegate = std::make_shared<AdManagerDoubles::Recorder>();
    std::shared_ptr<AdEventDoubles::Calls> calls = std::make_shared<AdEventDoubles::Calls>();
    std::shared_ptr<AdEventDoubles::Operations> operations =
        std::make_shared<AdEventDoubles::Operations>(calls);

    void SetUp() override
    {
        for (const char* path : {"/end", "/page"})
            server.on("GET", path, [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                w.setBody("<html><body><p>landed</p></body></html>", "text/html");
            });
        server.on("GET", "/hop",
                  [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.redirect(302, "/end"); });
        server.on("GET", "/store", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.redirect(302, "https://" + std::string(ZorvelAdConnectionDelegate::StoreDomain) + "/app/id7");
        });
        ASSERT_TRUE(server.start());
        window = Foundation::Object::create<UIKit::Window>(ZorvelUtil::screenBounds());
        window->makeKeyAndVisible();
        container = std::make_shared<UIKit::View>(ZorvelUtil::screenBounds());
        window->addSubview(container);
        ZorvelAdOperations::slot().install(operations);
        ZorvelAdManager::slot().install(std::make_shared<ZorvelAdManager>());
        ZorvelAds::setAdDelegate(delegate);
    }
    void TearDown() override
    {
        dismissAlerts();
        ZorvelAd::removeExtAdWindow();
        ZorvelAd::removeWindow();
        ZorvelAds::setAdDelegate(nullptr);
        ZorvelAdOperations::slot().install(nullptr);
        window->setHidden(true);
    }

    // An ad with frames of markup (the first with the rules and the format), prepared and shown.
    std::shared_ptr<ZorvelAd> shown(Rules rules, const std::string& format = "inline")
    {
        auto ad = ZorvelAd::initWithViewContainer(container, "S");
        auto unit = std::make_shared<ZorvelAdUnit>();
        for (const char* guid : {"g0", "g1"}) {
            auto frame = AdEventDoubles::frame(2, guid, unit->adFrames().empty() ? rules : Rules{});
            auto layout = std::make_shared<ZorvelAdSpaceLayout>();
            layout->setFormat(format);
            layout->setFix("both");
            layout->setAlignment("b-c");
            layout->setAdWidth(320);
            layout->setAdHeight(50);
            frame->setAdSpaceLayout(layout);
            frame->setDisplay("<p>ad</p>");
            unit->addAdFrame(frame);
        }
        ad->addAdUnit(unit);
        EXPECT_TRUE(ad->prepareAdForDisplay(nullptr));
        Foundation::runMainLoopUntilIdle();
        container->addSubview(ad);
        ad->renderView();
        operations->logged.clear();
        return ad;
    }
    std::vector<std::string> loggedEvents() const
    {
        std::vector<std::string> names;
        for (const auto& logged : operations->logged)
            names.push_back(logged.event->eventName());
        return names;
    }
    static std::string alertShown()
    {
        auto alerts = UIKit::AlertView::visibleAlerts();
        return alerts.empty() ? std::string() : alerts.back()->message();
    }
    static void dismissAlerts()
    {
        for (const auto& alert : UIKit::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
    }
    // The path the click-through browser shows, once loaded; empty without a browser.
    static std::string browserPath()
    {
        auto browserWindow = ZorvelAdExternalViewController::window();
        if (!browserWindow || browserWindow->isHidden())
            return {};
        auto view =
            std::dynamic_pointer_cast<ZorvelAdExternalWebView>(browserWindow->rootViewController()->view());
        if (!view)
            return "?";
        Foundation::RunLoop::main().runUntil([&] { return !view->webView()->isLoading(); }, 5s);
        auto request = view->webView()->request();
        return request && request->url() ? request->url()->path() : std::string("?");
    }
    static std::string adPagePath(const std::shared_ptr<ZorvelAd>& ad)
    {
        Foundation::RunLoop::main().runUntil([&] { return !ad->webView()->isLoading(); }, 5s);
        auto request = ad->webView()->request();
        return request && request->url() ? request->url()->path() : std::string();
    }
};

TEST_F(AdLinkResultsTest, EachLinkActionsOutcomeIsOpenedFiredOrShownAsALoadFailure)
{
    constexpr const char* Failure = "Could not load page. Please try again.";
    struct Case {
        const char* action;
        bool processed;
        const char* path; // of the final address; nullptr for none
        bool touched;     // the page holds a touch of the user
        std::vector<std::string> events;
        const char* alert;
        const char* browser; // the path the click-through browser shows
        bool coverGoes;
    };
    const Case cases[] = {
        {"directOpen", true, "/page", false, {}, "", "/page", true},
        {"directOpen", true, nullptr, false, {}, Failure, "", true},
        {"directOpen", false, nullptr, false, {}, "", "", false},
        {"verifyUrl", true, "/page", false, {"urlVerified"}, "", "", false},
        {"verifyUrl", false, nullptr, false, {"urlNotVerified"}, "", "", false},
        // The final address loads in the ad's page, whose policy sends it on to the browser for
        // the user who touched the ad, and nowhere without a touch.
        {"processRedirect", true, "/page", true, {"userConfirmed"}, "", "/page", true},
        {"processRedirect", true, "/page", false, {"userConfirmed"}, "", "", true},
        {"processRedirect", true, nullptr, true, {"userConfirmed"}, Failure, "", true},
        {"processRedirect", false, nullptr, true, {}, Failure, "", true},
        {"nextFrame", true, "/page", true, {}, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << (c.processed ? " processed " : " not processed ")
                                        << (c.path ? c.path : "(none)") << (c.touched ? ", touched" : ""));
        auto ad = shown({});
        ad->showLoadingView(ad->webView());
        if (c.touched)
            ad->webView()->notifyUserActivation();
        const std::string url = c.path ? server.url(c.path) : std::string();
        if (c.processed)
            ad->linkProcessed(url, c.action);
        else
            ad->linkNotProcessed(Foundation::Error::create("NSURLErrorDomain", -1004), c.action);
        EXPECT_EQ(loggedEvents(), c.events);
        EXPECT_EQ(alertShown(), c.alert);
        EXPECT_EQ(browserPath(), c.browser);
        EXPECT_EQ(adPagePath(ad), "") << "the ad's own page stays";
        EXPECT_EQ(ad->loadingView() == nullptr, c.coverGoes);
        dismissAlerts();
        ZorvelAd::removeExtAdWindow();
    }
}

// A "clicked" rule's processRedirect follows the address with a real connection; its outcome
// reaches the ad view, and the touch that made the click is what its landing opens with: a
// chain that ends shows its last address in the click-through browser, one that reaches the
// store's domain is cancelled there and leaves for the store, and a failed one shows the load
// failure. The page's own call, untouched, is no click and follows nothing.
TEST_F(AdLinkResultsTest, AClickThroughsConnectionReportsWhereItEndedToTheAdView)
{
    const std::string store = "https://" + std::string(ZorvelAdConnectionDelegate::StoreDomain) + "/app/id7";
    struct Case {
        std::string start;
        bool touched;
        std::vector<std::string> events; // after "clicked"
        const char* alert;
        const char* browser;
        std::string left; // the address the application opened
        Lines delegateLines;
    };
    const Case cases[] = {
        {server.url("/hop"), true, {"userConfirmed"}, "", "/end", "", {}},
        {server.url("/hop"), false, {}, "", "", "", {}},
        {server.url("/store"), true, {"userConfirmed"}, "", "", store, {"leave S"}},
        {"http://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort()) + "/x",
         true,
         {},
         "Could not load page. Please try again.",
         "",
         "",
         {}},
    };
    auto application = UIKit::Application::sharedApplication();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << (c.touched ? ", touched" : ""));
        auto ad =
            shown({{"clicked", {"processRedirect?url=" + ZorvelUtil::encodeToPercentEscapeString(c.start)}}});
        server.clearRequests();
        delegate->lines.clear();
        const size_t opened = application->openedURLs().size();
        if (c.touched)
            ad->webView()->notifyUserActivation();
        ad->webView()->stringByEvaluatingJavaScriptFromString("zorveladapter.executeCall('clicked');");
        Foundation::runMainLoopUntilIdle();
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !ad->loadingView(); }, 5s));
        std::vector<std::string> events{"clicked"};
        events.insert(events.end(), c.events.begin(), c.events.end());
        EXPECT_EQ(loggedEvents(), events);
        EXPECT_EQ(alertShown(), c.alert);
        EXPECT_EQ(browserPath(), c.browser);
        EXPECT_EQ(adPagePath(ad), "");
        if (c.left.empty()) {
            EXPECT_EQ(application->openedURLs().size(), opened);
        } else {
            ASSERT_EQ(application->openedURLs().size(), opened + 1);
            EXPECT_EQ(application->openedURLs().back().absoluteString(), c.left);
        }
        EXPECT_EQ(delegate->lines, c.delegateLines);
        if (!c.touched) {
            EXPECT_EQ(server.requestCount(), 0u) << "no click-through without a touch";
        }
        EXPECT_FALSE(ad->webView()->hasTransientActivation()) << "the touch opened one thing at most";
        dismissAlerts();
        ZorvelAd::removeExtAdWindow();
    }
}

// Closing the click-through browser over a takeover fires "adWillClose"; the takeover stays
// only when the rule's actions told the user or moved on to another frame or unit.
TEST_F(AdLinkResultsTest, ClosingTheBrowserOverATakeoverTakesItDownUnlessTheRuleMovedOn)
{
    struct Case {
        Rules rules;
        bool stays;
    };
    const Case cases[] = {
        {{}, false},
        {{{"adWillClose", {"logEvent"}}}, false},
        {{{"adWillClose", {"closeAd"}}}, false},
        {{{"adWillClose", {"notifyUser?message=Stay"}}}, true},
        {{{"adWillClose", {"nextFrame?offset=next"}}}, true},
        {{{"adWillClose", {"nextAdUnit?maxAds=2"}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules.empty() ? "no rule" : c.rules[0].second[0]);
        auto ad = shown(c.rules, "takeover");
        ASSERT_TRUE(ZorvelAd::takeoverController());
        ad->openUrlInExternalWebView(
            Foundation::URLRequest::requestWithURL(*Foundation::URL::fromString(server.url("/page"))));
        ASSERT_EQ(browserPath(), "/page");
        auto tapped = UIKit::TouchDriver().tapLabel("close");
        ASSERT_TRUE(tapped.ok) << tapped.message;
        EXPECT_FALSE(ZorvelAdExternalViewController::window()) << "the browser goes either way";
        ASSERT_FALSE(loggedEvents().empty());
        EXPECT_EQ(loggedEvents()[0], "adWillClose");
        EXPECT_EQ(ZorvelAd::takeoverController() != nullptr, c.stays);
        dismissAlerts();
        ZorvelAd::removeWindow();
    }
}

} // namespace AdLinkResultsTesting
