// What becomes of an ad's page once the SDK no longer shows it, on the real clock against a
// loopback server: a banner let go, a banner showing its next ad, an interstitial closed or let go
// unshown, the in-app browser and a full-screen page an ad opened, closed. Each page runs until it
// is stopped (testing/RunningPage); it must stop at its close, and its web view be let go unless
// the SDK shows the next ad in it.
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXInterstitial.h"
#include "sdk/hvx/HVXPexoraExtras.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/mediation/HVXMAdManager.h"
#include "sdk/hvx/mediation/HVXMConfig.h"
#include "sdk/hvx/mediation/HVXMediationClasses.h"
#include "sdk/hvx/mediation/detail/HVXMAdapterHTML.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/support/HVXMacros.h"
#include "sdk/hvx/views/HVXWebAppViewController.h"
#include "sdk/hvx/views/detail/HVXBrowserController.h"
#include "sdk/hvx/views/detail/HVXBrowserWebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/hvx/HVXClasses.h"
#include "testing/ClosedPageRows.h"
#include "testing/HttpServer.h"
#include "testing/RunningPage.h"

#include "MediationFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace std::chrono_literals;

namespace {

std::shared_ptr<HVXRequest> requestFor(const std::string& url)
{
    auto request = HVXRequest::request();
    auto pexora = std::make_shared<HVXPexoraExtras>();
    pexora->setAdditionalParameters(Foundation::Dictionary{{"_requestUrl", Foundation::Value(url)}});
    request->registerAdNetworkExtras(pexora);
    return request;
}

struct HVXClosedPageTest : ::testing::Test {
    void SetUp() override
    {
        UIKit::registerClasses();
        HVX::registerClasses();
        registerMediationClasses();
        server.onPrefix("GET", "/page/", [this](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
            const Testing::RunningPage* page = servedPage;
            w.setBody("<html><body><p>" + r.path + "</p>" + (page ? page->script() : "") + "</body></html>",
                      "text/html");
        });
        ASSERT_TRUE(server.start());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override { window->setHidden(true); }

    static bool runUntil(const std::function<bool()>& done)
    {
        return Foundation::RunLoop::main().runUntil(done, 10s);
    }
    static void appeared(const std::shared_ptr<UIKit::ViewController>& screen)
    {
        ASSERT_TRUE(screen);
        ASSERT_TRUE(
            runUntil([&] { return screen->appearance() == UIKit::ViewController::Appearance::Appeared; }));
    }
    Testing::HttpServer server;
    // The row's running page, whose script the server puts into every page it serves (read on
    // the server's thread).
    std::atomic<const Testing::RunningPage*> servedPage = nullptr;
    std::shared_ptr<UIKit::Window> window =
        Foundation::Object::create<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    std::shared_ptr<UIKit::ViewController> root = std::make_shared<UIKit::ViewController>();
    std::shared_ptr<HVXMAdManager> mediation = std::make_shared<HVXMAdManager>();
    std::shared_ptr<MediationFixtures::RecordingDelegate> mediationDelegate =
        std::make_shared<MediationFixtures::RecordingDelegate>();
};

TEST_F(HVXClosedPageTest, APageTheSdkNoLongerShowsStopsAtOnceAndItsWebViewIsLetGo)
{
    using Shown = Testing::ShownPage;
    auto banner = [this] {
        auto view = HVXBannerView::initWithAdSize(kHVXAdSizeLeaderboard);
        window->addSubview(view);
        view->setAdUnitID("closed");
        view->setRootViewController(root);
        view->loadRequest(requestFor(server.url("/page/banner")));
        return view;
    };
    auto interstitial = [this] {
        auto ad = Foundation::Object::create<HVXInterstitial>();
        ad->setAdUnitID("closed");
        ad->loadRequest(requestFor(server.url("/page/interstitial")));
        EXPECT_TRUE(runUntil([&] { return ad->isReady(); }));
        return ad;
    };
    const Testing::ClosedPageRow rows[] = {
        {"a banner let go",
         [&](Testing::RunningPage&) {
             auto view = banner();
             return Shown{view->slot()->webView(), [view](Testing::RunningPage&) mutable {
                              view->removeFromSuperview();
                              view.reset();
                          }};
         }},
        {"a banner showing its next ad",
         [&](Testing::RunningPage&) {
             auto view = banner();
             return Shown{view->slot()->webView(),
                          [this, view](Testing::RunningPage& running) {
                              view->loadRequest(requestFor(server.url("/page/next")));
                              // The next ad's page takes the place of this one once it has come.
                              runUntil([&] {
                                  return view->slot()
                                             ->webView()
                                             ->stringByEvaluatingJavaScriptFromString(
                                                 "document.body ? document.body.innerHTML : ''")
                                             .find("/page/next") != std::string::npos;
                              });
                              running.markClosed();
                          },
                          true};
         }},
        {"a banner whose next ad is a network's",
         [&](Testing::RunningPage&) {
             auto view = banner();
             auto slot = view->slot();
             return Shown{slot->webView(),
                          [slot](Testing::RunningPage&) {
                              slot->setViewForAdUsingView(
                                  std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 728, 90}));
                          },
                          true};
         }},
        {"a network's page that passed back",
         [this](Testing::RunningPage& running) {
             mediation->setDelegate(mediationDelegate);
             Foundation::Dictionary data{
                 {"kestor_html", "<html><body><p>network</p>" + running.script() + "</body></html>"}};
             auto body = R"({"ad_networks": [{"id": "html", "adapters": ["HVXMAdapterHTML"], "data": )" +
                         HVXMacros::jsonifyDictionary(Foundation::Value(data)).value() +
                         R"(}], "settings": {"ad_network_timeout_millis": 60000}})";
             mediation->mediateForAdType(
                 HVXAdType::bannerAdTypeForSize(kHVXAdSizeBanner),
                 HVXMConfig::create("unit", HVXMacros::readJsonIntoDictionary(body).value()));
             auto connector = mediation->requestingConnector();
             auto adapter =
                 connector ? std::dynamic_pointer_cast<HVXMAdapterHTML>(connector->adapter()) : nullptr;
             std::shared_ptr<UIKit::WebView> page = adapter ? adapter->webView() : nullptr;
             // The page asks to pass back; the network lets it go as it hears of that, on a later
             // turn, where a late loop may fit a round in first: the close is then.
             return Shown{page, [this, page](Testing::RunningPage& running) {
                              const size_t heard = mediationDelegate->events.size();
                              page->stringByEvaluatingJavaScriptFromString(
                                  "location.href = 'passback://nofill';");
                              runUntil([&] { return mediationDelegate->events.size() > heard; });
                              running.markClosed();
                          }};
         }},
        {"an interstitial closed",
         [&](Testing::RunningPage&) {
             auto ad = interstitial();
             auto page = ad->slot()->webView();
             ad->presentFromRootViewController(root);
             auto screen = std::dynamic_pointer_cast<HVXViewController>(root->presentedViewController());
             appeared(screen);
             return Shown{page, [screen](Testing::RunningPage&) { screen->relinquishScreen(); }, false, ad};
         }},
        {"an interstitial let go unshown",
         [&](Testing::RunningPage&) {
             auto ad = interstitial();
             return Shown{ad->slot()->webView(), [ad](Testing::RunningPage&) mutable { ad.reset(); }};
         }},
        {"the in-app browser closed",
         [this](Testing::RunningPage&) {
             auto browser = Foundation::Object::create<HVXBrowserController>();
             browser->load(Foundation::URL::fromString(server.url("/page/browser")));
             browser->presentFromViewController(root);
             appeared(browser);
             return Shown{browser->webView(),
                          [browser](Testing::RunningPage&) { browser->relinquishScreen(); }};
         }},
        {"a full-screen page closed",
         [this](Testing::RunningPage&) {
             auto screen = Foundation::Object::create<HVXWebAppViewController>();
             screen->load(Foundation::URL::fromString(server.url("/page/full-screen")));
             screen->presentFromViewController(root);
             appeared(screen);
             return Shown{screen->webView(), [screen](Testing::RunningPage&) { screen->relinquishScreen(); }};
         }},
    };
    // Between rows: no screen presented over the root, nothing in the window but the root's view.
    auto clear = [this](const std::weak_ptr<Foundation::Object>&) {
        servedPage = nullptr;
        ASSERT_TRUE(runUntil([&] { return !root->presentedViewController(); }));
        for (const auto& subview : window->subviews())
            if (subview != root->view())
                subview->removeFromSuperview();
    };
    Testing::runClosedPageRows(
        rows,
        {.beforeEach = [this](Testing::RunningPage& running) { servedPage = &running; }, .afterEach = clear});
}

} // namespace
