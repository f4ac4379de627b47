// The creative-information dialog (opened by a zigzag drawn through the touch driver) and the
// publisher toolbar it opens, against a loopback server playing the vendor's media host:
// the toolbar script, a sign-in page and the bad-ad report.
#include "sdk/hvx/views/detail/HVXPublisherToolbarController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/Keychain.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "platform/webview/WebView.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/bridge/HVXWebViewDelegate.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/views/HVXOpener.h"
#include "sdk/hvx/views/HVXPublisherToolbarCredentials.h"
#include "testing/HttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Foundation;
using namespace std::chrono_literals;

namespace {

// The vendor's toolbar script, as far as the SDK meets it: it asks for a sign-in, stores what
// the sign-in page's title carries, and keeps what it was given.
constexpr const char* ToolbarScript = R"(
var given = null;
function DUDO_initializeToolbar(settings) {
    given = settings;
    window.location = 'gmsg://toolbar/loadAuthenticationUri?authenticationUri=' +
        encodeURIComponent(document.signInAddress);
}
function DUDO_decodeImpression(impression) {
    window.location = 'gmsg://toolbar/storeCredentials?token=' +
        encodeURIComponent(impression.authenticationPageTitle.substring(8)) + '&kind=publisher';
}
function echo(text) { echoed = text; }
)";

class PublisherToolbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        UIKit::Application::sharedApplication()->setStatusBarHidden(true);
        server.on("GET", HVXPublisherToolbarController::ScriptPath,
                  [this](const Testing::HttpRequest&, Testing::HttpResponse& response) {
                      response.setBody("document.signInAddress = '" + server.url("/signin") + "';" +
                                           ToolbarScript,
                                       "application/javascript");
                  });
        server.on("GET", "/signin", [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
            // A web site: its own gmsg message must not reach the toolbar.
            response.setBody("<html><head><title>Success abc123</title></head><body>"
                             "<script>window.location = 'gmsg://x/storeCredentials?evil=1';</script>"
                             "</body></html>",
                             "text/html");
        });
        server.on("POST", "/s/reportAd", [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
            response.setBody("{}", "application/json");
        });
        ASSERT_TRUE(server.start());
        HVXHosts::set(HVXHosts::allAt("http://127.0.0.1:" + std::to_string(server.port()), ".127.0.0.1"));
        HVXOpener::registerClasses();

        window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 320, 480});
        root = std::make_shared<UIKit::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    void TearDown() override { HVXHosts::reset(); }

    static bool waitFor(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, 5s); }

    std::shared_ptr<HVXPublisherToolbarController> toolbar() const
    {
        return std::dynamic_pointer_cast<HVXPublisherToolbarController>(root->presentedViewController());
    }

    Testing::HttpServer server;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<UIKit::ViewController> root;
    UIKit::TouchDriver driver;
};

class CreativeInfoDialogTest : public PublisherToolbarTest {
protected:
    void SetUp() override
    {
        PublisherToolbarTest::SetUp();
        adDelegate = std::make_shared<HVXWebViewDelegate>(); // with an opener, now registered
        ad = Object::create<HVXWebView>(CoreGraphics::Rect{0, 100, 320, 100});
        ad->setDelegate(adDelegate);
        ad->setViewController(root);
        root->view()->addSubview(ad);
        ad->loadHTMLString("<p>Новый сезон</p>", URL::fromString("https://ads.example/creative"));
        ASSERT_TRUE(waitFor([&] { return !ad->isLoading(); }));
    }

    // One finger drawn right, left, right, left across the ad.
    void zigzag()
    {
        CoreGraphics::Point at{100, 150};
        driver.touchDown(at);
        for (double dx : {20.0, -20.0, 20.0, -20.0})
            for (int i = 0; i < 4; ++i) {
                at.x += dx / 4;
                driver.touchMove(at);
            }
        driver.touchUp(at);
    }

    std::vector<std::string> buttonsOf(const std::shared_ptr<UIKit::AlertView>& alert)
    {
        std::vector<std::string> titles;
        for (int i = 0; alert && i < alert->numberOfButtons(); ++i)
            titles.push_back(alert->buttonTitleAtIndex(i));
        return titles;
    }

    std::shared_ptr<HVXWebView> ad;
    std::shared_ptr<HVXWebViewDelegate> adDelegate;
};

TEST_F(CreativeInfoDialogTest, AZigzagOpensTheDialogWhoseButtonsCopyAndReportTheCreativeInformation)
{
    ad->setAdDebugDialog("creative 42, line 7");
    zigzag();
    auto alerts = UIKit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], ad->alertView());
    EXPECT_EQ(alerts[0]->title(), "Debug Creative Info");
    EXPECT_EQ(alerts[0]->message(), "creative 42, line 7");
    EXPECT_EQ(buttonsOf(alerts[0]), (std::vector<std::string>{"OK", "Publisher Toolbar", "Copy", "Report"}));

    auto pressed = driver.pressAlertButton("Copy");
    ASSERT_TRUE(pressed.ok) << pressed.message;
    EXPECT_EQ(UIKit::Pasteboard::generalPasteboard()->string(), "creative 42, line 7");

    ASSERT_TRUE(waitFor([] { return UIKit::AlertView::visibleAlerts().empty(); }));
    zigzag();
    pressed = driver.pressAlertButton("Report");
    ASSERT_TRUE(pressed.ok) << pressed.message;
    ASSERT_TRUE(waitFor([&] { return server.requestCount() >= 1; }));
    EXPECT_EQ(server.lastRequest()->path, "/s/reportAd");
    EXPECT_EQ(server.lastRequest()->body, R"({"debugHeader":"creative 42, line 7"})");
}

TEST_F(CreativeInfoDialogTest, WithoutCreativeInformationOnlyOKAndTheToolbarAreOffered)
{
    zigzag();
    auto alert = ad->alertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Creative information is not available");
    EXPECT_EQ(buttonsOf(alert), (std::vector<std::string>{"OK", "Publisher Toolbar"}));
    ASSERT_TRUE(driver.pressAlertButton("OK").ok);

    // Where the dialog may not open (the browser's page), a zigzag does nothing.
    ASSERT_TRUE(waitFor([] { return UIKit::AlertView::visibleAlerts().empty(); }));
    ad->setShowDebug(false);
    zigzag();
    EXPECT_TRUE(UIKit::AlertView::visibleAlerts().empty());
}

TEST_F(CreativeInfoDialogTest, OnlyTheDialogsButtonOpensThePublisherToolbar)
{
    // The page asks for the toolbar itself: refused, nothing opens.
    ad->stringByEvaluatingJavaScriptFromString(std::string("window.location = '") +
                                               HVXWebViewDelegate::PublisherToolbarMarkerURL + "';");
    driver.runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());

    zigzag();
    ASSERT_TRUE(driver.pressAlertButton("Publisher Toolbar").ok);
    ASSERT_TRUE(waitFor([&] { return toolbar() != nullptr; }));
    EXPECT_EQ(toolbar()->adContent(), "<p>Новый сезон</p>");
}

TEST_F(PublisherToolbarTest, ASuccessfulSignInStoresTheCredentialsAndTheNextRequestSaysSo)
{
    auto slot = HVXSlot::initWithFrame(CoreGraphics::Rect{0, 0, 320, 480});
    EXPECT_FALSE(slot->requestParameters().dictionary().contains("dpt"));

    auto controller = Object::create<HVXPublisherToolbarController>("<p>ad</p>", "unit-7");
    controller->presentFromViewController(root);
    ASSERT_TRUE(waitFor([&] { return controller->oauthWebView() != nullptr; }));
    EXPECT_EQ(controller->jsWebView()->stringByEvaluatingJavaScriptFromString("JSON.stringify(given)"),
              R"({"adUnitID":"unit-7","adContent":"<p>ad</p>"})");
    ASSERT_TRUE(waitFor([] { return HVXPublisherToolbarCredentials::hasToolbarCredentials(); }));
    EXPECT_TRUE(controller->oauthWebView()->isHidden());
    EXPECT_TRUE(controller->spinnyWheel()->isAnimating());

    Dictionary expected;
    expected.set("token", Value("abc123"));
    expected.set("kind", Value("publisher"));
    EXPECT_EQ(HVXPublisherToolbarCredentials().credentials(), expected);
    // The sign-in page's own message stored nothing: one write, the script's.
    auto asked = Security::Keychain::requests();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "set HarlundAdsSDKToolbarCredentials"), 1);
    EXPECT_EQ(slot->requestParameters().dictionary().find("dpt")->stringValue(), "1");

    // The next toolbar hands the stored credentials to its script.
    ASSERT_TRUE(waitFor([&] { return controller->view()->isUserInteractionEnabled(); })); // fully up
    auto done = driver.tapLabel("Done");
    ASSERT_TRUE(done.ok) << done.message;
    ASSERT_TRUE(waitFor([&] { return root->presentedViewController() == nullptr; }));
    auto next = Object::create<HVXPublisherToolbarController>(std::nullopt, std::nullopt);
    next->presentFromViewController(root);
    ASSERT_TRUE(waitFor([&] { return next->oauthWebView() != nullptr; }));
    EXPECT_EQ(next->jsWebView()->stringByEvaluatingJavaScriptFromString("JSON.stringify(given)"),
              R"({"credentials":{"token":"abc123","kind":"publisher"}})");
}

TEST_F(PublisherToolbarTest, ArgumentsWrappedAsStringsReachThePageWhole)
{
    auto controller = Object::create<HVXPublisherToolbarController>(std::nullopt, std::nullopt);
    controller->presentFromViewController(root);
    ASSERT_TRUE(waitFor([&] { return controller->oauthWebView() != nullptr; }));
    for (std::string text :
         {std::string("it's"), std::string("ends in a backslash\\"), std::string("\\'); echoed = 'injected"),
          std::string("two\nlines\r\t\"quoted\""), std::string("line\u2028separator</script>")}) {
        controller->callJavaScriptMethod("echo", text, true);
        EXPECT_EQ(controller->jsWebView()->stringByEvaluatingJavaScriptFromString("echoed"), text);
    }
}

TEST_F(PublisherToolbarTest, AScriptThatCannotBeFetchedClosesTheToolbar)
{
    HVXHosts::set(HVXHosts::allAt("http://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort()),
                                  ".127.0.0.1"));
    auto controller = Object::create<HVXPublisherToolbarController>(std::nullopt, std::nullopt);
    controller->presentFromViewController(root);
    ASSERT_TRUE(waitFor([&] { return toolbar() != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return root->presentedViewController() == nullptr; }));
}

} // namespace
