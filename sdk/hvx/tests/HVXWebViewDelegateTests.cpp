#include "sdk/hvx/bridge/HVXWebViewDelegate.h"

#include "platform/foundation/RunLoop.h"
#include "platform/network/MutableURLRequest.h"
#include "sdk/hvx/bridge/HVXNotificationCenter.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/support/HVXNetworkUtilities.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

TEST(HVXWebViewDelegateTest, JudgesEachNavigationByItsSchemeAndTellsOfWebActions)
{
    auto view = Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 320, 50});
    auto delegate = std::make_shared<HVXWebViewDelegate>();
    view->setDelegate(delegate);
    view->setURL(URL::fromString("https://ads.example/page"));
    std::vector<std::string> actions;
    auto observer = HVXNotificationCenter::defaultCenter().addObserver(
        HVXWebViewDelegate::DidReceiveWebActionNotification, Value(view),
        [&](const Notification& note) { actions.push_back(note.userInfo["u"].stringValue()); });

    using Type = UIKit::WebViewNavigationType;
    struct Case {
        const char* url;
        Type type;
        bool allowed;
        bool action;
    } cases[] = {
        {"https://ads.example/page#more", Type::LinkClicked, false, false}, // a jump within the page
        {"https://ads.example/page#more", Type::Other, true, true},
        {"https://ads.example/", Type::Other, true, false}, // the root, not by the page's hand
        {"https://ads.example/", Type::LinkClicked, true, true},
        {"about:blank", Type::LinkClicked, true, true},
        {"file:///tmp/creative.html", Type::Other, false, true},
        {"mailto:someone@example.com", Type::LinkClicked, false, true},
        {"sms:12345", Type::LinkClicked, false, true},
        {"itms-apps://apps.example/app/id1", Type::LinkClicked, false, true},
        // Offered from outside the page's own script: dropped without a word to anybody.
        {"gmsg://x/loadAdURL?request_id=1&url=https%3A%2F%2Fevil.example", Type::Other, false, false},
    };
    Testing::LogCapture log;
    for (const Case& c : cases) {
        actions.clear();
        view->setURL(URL::fromString("https://ads.example/page"));
        auto request = URLRequest::requestWithURL(URL::fromString(c.url));
        EXPECT_EQ(delegate->webViewShouldStartLoadWithRequest(*view, request, c.type), c.allowed) << c.url;
        EXPECT_EQ(actions.size(), c.action ? 1u : 0u) << c.url;
    }
    EXPECT_TRUE(
        log.contains("HVXWebViewDelegate: dropped the message \"loadAdURL\" from a page other than the "
                     "web view's own"));

    // An allowed http(s) navigation of the main frame becomes the page URL (HVXMRAIDClaimTest); one
    // offered outside the web view's own navigations is allowed and moves nothing. "file" only
    // with file access.
    auto landing = URLRequest::requestWithURL(URL::fromString("https://ads.example/landing"));
    EXPECT_TRUE(delegate->webViewShouldStartLoadWithRequest(*view, landing, Type::LinkClicked));
    EXPECT_EQ(view->url()->absoluteString(), "https://ads.example/page");
    delegate->setAllowFileAccess(true);
    EXPECT_TRUE(delegate->webViewShouldStartLoadWithRequest(
        *view, URLRequest::requestWithURL(URL::fromString("file:///tmp/creative.html")), Type::Other));

    // The web view's User-Agent becomes the SDK's.
    auto withAgent = MutableURLRequest::create(URL::fromString("https://ads.example/x"));
    withAgent->setValue("Agent/1.0", "User-Agent");
    delegate->webViewShouldStartLoadWithRequest(*view, withAgent, Type::Other);
    EXPECT_EQ(HVXNetworkUtilities::userAgentString(), "Agent/1.0");

    // A plain web view given this delegate loads anything.
    auto plain = Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
    EXPECT_TRUE(delegate->webViewShouldStartLoadWithRequest(
        *plain, URLRequest::requestWithURL(URL::fromString("gmsg://x/close")), Type::Other));
}

TEST(HVXWebViewDelegateTest, TellsOfTheFirstFinishedLoadOnceAndOfEveryFailure)
{
    auto view = Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 320, 50});
    auto delegate = std::make_shared<HVXWebViewDelegate>(HVXWebViewDelegate::Handlers::None);
    int finished = 0, failed = 0;
    auto finish = HVXNotificationCenter::defaultCenter().addObserver(
        HVXWebViewDelegate::WebViewDidFinishLoadNotification, Value(view),
        [&](const Notification&) { ++finished; });
    auto fail = HVXNotificationCenter::defaultCenter().addObserver(
        HVXWebViewDelegate::WebViewDidFailLoadNotification, Value(view),
        [&](const Notification&) { ++failed; });
    delegate->webViewDidFinishLoad(*view);
    delegate->webViewDidFinishLoad(*view);
    delegate->webViewDidFailLoadWithError(*view, nullptr);
    delegate->webViewDidFailLoadWithError(*view, nullptr);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(failed, 2);
    EXPECT_TRUE(delegate->hasLoadedAtLeastOnce());
    EXPECT_TRUE(view->didReceiveLoadEvent());

    // The hidden page's delegate keeps no handlers.
    delegate->addGMSGHandler(std::make_shared<HVXGMSGHandler>());
    EXPECT_TRUE(delegate->gmsgHandlers().empty());
}

} // namespace
