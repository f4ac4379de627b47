// The click road: the click answers of the demo over TLS (302, 303, 200, 204, 500) against the
// model's store item and opening values, each to its destination (store sheet, the system, the
// in-app browser) or its error text, with the click event; the hidden web view's click and its
// ends against scripted servers; transport failures; the store sheet's load, presentation and
// close, and its refusals.
#include "sdk/tamblet/TambletAdRedirector.h"
#include "sdk/tamblet/TambletAds.h"
#include "sdk/tamblet/TambletGambiClicker.h"
#include "sdk/tamblet/TambletSessionManager.h"
#include "sdk/tamblet/TambletStoreController.h"
#include "sdk/tamblet/TambletWebViewController.h"

#include "demo/DemoServer.h"
#include "demo/tamblet/PromotionServer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/NetworkReachability.h"
#include "platform/network/TrustSettings.h"
#include "platform/runtime/Constants.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/MemoryPeak.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace Foundation;
using Demo::Promotion::PromotionServer;
using StoreKit::StoreProductViewController;
using SystemConfiguration::NetworkReachability;

namespace TambletAdRedirectorTests {

constexpr const char* AppId = "0123456789abcdef01234567";
constexpr auto Wait = std::chrono::seconds(10);

// What one click called back.
struct Outcome {
    int successes = 0;
    int failures = 0;
    ErrorPtr error;
    TambletAdRedirector::Events events;
};

std::shared_ptr<TambletAdModel> modelFor(const std::string& clickUrl)
{
    auto model = std::make_shared<TambletAdModel>();
    model->clickUrlString = clickUrl;
    return model;
}

// Clicks with the model's own values and waits for a block (and a little longer, for a second).
Outcome click(const std::shared_ptr<TambletAdRedirector>& redirector)
{
    auto outcome = std::make_shared<Outcome>();
    const TambletAdModel& model = *redirector->model();
    redirector->openStoreOnSuccess(
        [outcome](const TambletAdRedirector::Events& events) {
            ++outcome->successes;
            outcome->events = events;
        },
        [outcome](const ErrorPtr& error, const TambletAdRedirector::Events& events) {
            ++outcome->failures;
            outcome->error = error;
            outcome->events = events;
        },
        model.openInside, model.appOrSite, model.followRedirect);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return outcome->successes + outcome->failures > 0; }, Wait));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
    return *outcome;
}

std::shared_ptr<UIKit::ViewController> keyRoot()
{
    auto key = UIKit::Application::sharedApplication()->keyWindow();
    return key ? key->rootViewController() : nullptr;
}

struct Recorder : TambletAdsDelegate {
    void tambletAdDidFailWithError(const ErrorPtr& error) override { errors.push_back(error->domain()); }
    std::vector<std::string> errors;
};

// A tablet on system 6.1 with a network, its session started against the demo over TLS.
class TambletClickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        NetworkReachability::setOverride(NetworkReachability::FlagsReachable);
        ASSERT_TRUE(Testing::startDemoPeer(server, {.shows = 1}));
        TambletAds::startSessionWithAppID(AppId);
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] { return TambletSessionManager::sharedManager()->links() != nullptr; }, Wait));
        clickUrl =
            TambletSessionManager::serverBase() + "/api/v4/mobile_apps/" + AppId + "/clicks/banners-1.json";
    }
    void TearDown() override
    {
        StoreProductViewController::unregisterClasses();
        StoreProductViewController::setNextLoadFails(false);
        NetworkReachability::setOverride(std::nullopt);
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }
    PromotionServer& promotion() { return server.peer<PromotionServer>(); }

    Testing::LogCapture log;
    Demo::DemoServer server;
    std::string clickUrl;
};

TEST_F(TambletClickTest, EachClickAnswerLeadsToItsDestinationOrItsErrorWithOneCompletedEvent)
{
    const std::string storeUrl = PromotionServer::StoreURL;
    struct Case {
        const char* name;
        int answer; // what the demo's click answers; 302 as usual
        bool storeSheet;
        std::optional<std::string> marketId;
        bool openInside;
        std::string appOrSite;
        bool followRedirect;
        // "store", "system <url>", "browser <url>" or the error's domain
        std::string expected;
    };
    const std::string no204 = "No Ads available for this device/country at this moment (204)";
    const Case cases[] = {
        {"302 with an item opens the store sheet", 302, true, "100000002", false, "app", true, "store"},
        {"the store sheet whatever the opening values", 303, true, "7", true, "site", true, "store"},
        {"without the sheet the system opens the store page", 302, false, "7", false, "app", true,
         "system " + storeUrl},
        {"without an item the system opens it", 302, true, std::nullopt, false, "app", true,
         "system " + storeUrl},
        {"inside for an app still leaves", 303, false, std::nullopt, true, "app", true, "system " + storeUrl},
        {"inside for a site opens the browser", 302, false, std::nullopt, true, "site", true,
         "browser " + storeUrl},
        {"a 200 opens the click link itself", 200, false, std::nullopt, false, "app", true, "system CLICK"},
        {"204", 204, true, "7", false, "app", true, no204},
        {"500", 500, true, "7", false, "app", true, "Error while redirecting to the store (500)"},
        {"404", 404, false, std::nullopt, false, "app", true, "Error while redirecting to the store (404)"},
        {"the hidden web view reaches the store too", 302, true, "9", false, "app", false, "store"},
        {"and the system", 303, false, std::nullopt, false, "app", false, "system " + storeUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        promotion().clear();
        if (c.storeSheet)
            StoreProductViewController::registerClasses();
        else
            StoreProductViewController::unregisterClasses();
        promotion().setNext("click", c.answer == 302
                                         ? std::nullopt
                                         : std::optional<PromotionServer::Pending>({c.answer, false}));
        auto model = modelFor(clickUrl);
        model->marketId = c.marketId;
        model->openInside = c.openInside;
        model->appOrSite = c.appOrSite;
        model->followRedirect = c.followRedirect;
        auto redirector = TambletAdRedirector::initWithModel(model);
        auto recorder = std::make_shared<Recorder>();
        redirector->setDelegate(recorder);
        std::vector<std::string> notified;
        auto observer = NotificationCenter::defaultCenter().addObserver(
            TambletAdRedirector::DidOpenStoreNotification, {}, [&](const Notification& notification) {
                notified.push_back(notification.object.object() == redirector ? "redirector" : "other");
            });
        const size_t openedBefore = UIKit::Application::sharedApplication()->openedURLs().size();

        Outcome outcome = click(redirector);

        // One POST of an empty body as JSON.
        auto clicks = promotion().exchangesFor("click");
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].method, "POST");
        EXPECT_EQ(clicks[0].body, "");
        EXPECT_EQ(clicks[0].header("content-type"), "application/json");
        // Exactly one block, once, with the one completed click event.
        ASSERT_EQ(outcome.events.size(), 1u);
        auto event = std::dynamic_pointer_cast<TambletAnalyticsEventClick>(outcome.events[0]);
        ASSERT_EQ(event, redirector->analyticsEvent());
        EXPECT_EQ(event->url(), clickUrl);
        EXPECT_TRUE(event->end());
        EXPECT_EQ(event->status(), c.followRedirect ? std::optional<int64_t>(c.answer) : std::nullopt);

        const auto& opened = UIKit::Application::sharedApplication()->openedURLs();
        std::string destination;
        if (redirector->storeController())
            destination = "store";
        else if (opened.size() > openedBefore)
            destination = "system " + opened.back().absoluteString();
        else if (auto browser = std::dynamic_pointer_cast<TambletWebViewController>(keyRoot()))
            destination = "browser " + browser->url().absoluteString();
        if (outcome.error)
            destination = outcome.error->domain();
        std::string expected = c.expected;
        if (expected == "system CLICK")
            expected = "system " + clickUrl;
        EXPECT_EQ(destination, expected);
        EXPECT_EQ(outcome.successes + outcome.failures, 1);
        if (outcome.error) {
            EXPECT_EQ(outcome.error->code(), -1);
            EXPECT_EQ(event->errorMessage(), outcome.error->localizedDescription());
            EXPECT_EQ(recorder->errors, std::vector<std::string>{expected});
            EXPECT_TRUE(
                log.contains("[Tamblet] Error opening the store: " + outcome.error->localizedDescription()));
        } else {
            EXPECT_FALSE(event->errorMessage());
            EXPECT_TRUE(recorder->errors.empty());
        }
        EXPECT_EQ(notified, destination == "store" ? std::vector<std::string>{"redirector"}
                                                   : std::vector<std::string>{});
        // The browser closes itself on its failed load (no store host here): let it go.
        if (auto key = UIKit::Application::sharedApplication()->keyWindow())
            if (std::dynamic_pointer_cast<TambletWebViewController>(key->rootViewController()))
                key->setRootViewController(nullptr);
    }
}

TEST_F(TambletClickTest, TransportFailuresReachTheFailureBlockUnchanged)
{
    struct Case {
        const char* name;
        std::optional<std::string> url;
        bool followRedirect;
        std::string domain;
        int64_t code;
    };
    const std::string closed = "http://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort()) + "/c";
    const Case cases[] = {
        {"no click link", std::nullopt, true, "URL not found.", -1},
        {"refused", closed, true, "NSURLErrorDomain", -1004},
        {"refused in the web view", closed, false, "NSURLErrorDomain", -1004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = std::make_shared<TambletAdModel>();
        model->clickUrlString = c.url;
        model->followRedirect = c.followRedirect;
        auto redirector = TambletAdRedirector::initWithModel(model);
        Outcome outcome = click(redirector);
        ASSERT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.successes, 0);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), c.domain);
        EXPECT_EQ(outcome.error->code(), c.code);
        ASSERT_EQ(outcome.events.size(), 1u);
        EXPECT_FALSE(outcome.events[0]->status());
        EXPECT_TRUE(outcome.events[0]->end());
    }
}

// A click answered with a body far past any limit ends in one block either way and costs little.
TEST_F(TambletClickTest, AHugeClickAnswerEndsOnceAndCostsLittle)
{
    Testing::HttpServer hostile;
    hostile.on("POST", "/click", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setGeneratedBody(64 * 1024 * 1024, Testing::HttpResponse::patternGenerator(), "text/html");
    });
    ASSERT_TRUE(hostile.start());
    for (bool followRedirect : {true, false}) {
        SCOPED_TRACE(followRedirect);
        auto model = modelFor(hostile.url("/click"));
        model->followRedirect = followRedirect;
        Testing::MemoryPeak peak;
        Testing::MainLoopHeartbeat heartbeat;
        Outcome outcome = click(TambletAdRedirector::initWithModel(model));
        EXPECT_EQ(outcome.successes + outcome.failures, 1);
        EXPECT_EQ(outcome.events.size(), 1u);
        std::printf("click answer of 64 MiB (%s): %s, peak growth %.1f MB, longest main-loop stall %.3f s\n",
                    followRedirect ? "HTTP client" : "hidden web view",
                    outcome.error ? outcome.error->localizedDescription().c_str() : "opened", peak.growthMb(),
                    heartbeat.longestStall().count());
        EXPECT_LT(peak.growthMb(), 32 + Testing::MemoryPeak::allocatorAllowanceMb());
    }
}

// The hidden web view's ends against a scripted server: the click goes out as a POST of the
// body, and the click ends with the first place the server sends it to, the page it finished, or
// the load's error; once.
TEST(TambletGambiClicker, TheClickIsPostedAndEndsOnceAtTheNextRequestTheFinishedPageOrTheFailure)
{
    Testing::HttpServer server;
    server.on("POST", "/away", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.redirect(302, "http://127.0.0.1:1/elsewhere");
    });
    server.on("POST", "/page", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<html><body><a href='/next'>next</a></body></html>", "text/html");
    });
    ASSERT_TRUE(server.start());
    struct Case {
        const char* path;
        std::string destination;
    };
    const Case cases[] = {
        {"/away", "http://127.0.0.1:1/elsewhere"},
        {"/page", server.url("/page")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const size_t before = server.requests().size();
        int calls = 0;
        std::optional<URL> destination;
        ErrorPtr error;
        TambletGambiClicker::postClick("{\"a\":1}", server.url(c.path), 5.0,
                                       [&](const std::optional<URL>& url, const ErrorPtr& failure) {
                                           ++calls;
                                           destination = url;
                                           error = failure;
                                       });
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return calls > 0; }, Wait));
        RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(error) << error->description();
        ASSERT_TRUE(destination);
        EXPECT_EQ(destination->absoluteString(), c.destination);
        ASSERT_EQ(server.requests().size(), before + 1);
        const auto posted = server.requests().back();
        EXPECT_EQ(posted.method, "POST");
        EXPECT_EQ(posted.body, "{\"a\":1}");
        EXPECT_EQ(posted.header("content-type"), "application/json");
    }
}

// The store sheet: loaded with the item by the constant's name, shown in its window and
// presented once loaded, closed by the user back to the key window it took; a failed load or a
// missing constant shows nothing.
class TambletStoreControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        StoreProductViewController::registerClasses();
        appWindow = Object::create<UIKit::Window>();
        appWindow->makeKeyAndVisible();
    }
    void TearDown() override
    {
        StoreProductViewController::unregisterClasses();
        StoreProductViewController::setNextLoadFails(false);
    }
    std::shared_ptr<UIKit::Window> appWindow;
};

TEST_F(TambletStoreControllerTest, TheSheetShowsTheItemOnceLoadedAndClosingGivesTheKeyBack)
{
    std::weak_ptr<TambletStoreController> weak;
    std::shared_ptr<StoreProductViewController> sheet;
    std::shared_ptr<TambletWindow> window;
    {
        auto store = Object::create<TambletStoreController>();
        weak = store;
        store->openStoreWithITunesItemId(100000002);
        sheet = store->storeViewController();
        window = store->window();
    }
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->loadedParameters());
    EXPECT_EQ((*sheet->loadedParameters())["id"].integerValue(), 100000002);
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return weak.lock() && weak.lock()->presentedViewController() == sheet; }, Wait));
    EXPECT_EQ(UIKit::Application::sharedApplication()->keyWindow(), window);
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->rootViewController(), weak.lock());
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return sheet->appearance() == UIKit::ViewController::Appearance::Appeared; }, Wait));

    sheet->finish();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return weak.expired(); }, Wait));
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->rootViewController(), nullptr);
    EXPECT_EQ(UIKit::Application::sharedApplication()->keyWindow(), appWindow);
}

TEST_F(TambletStoreControllerTest, AFailedLoadOrAMissingItemParameterShowsNothing)
{
    for (bool constantMissing : {false, true}) {
        SCOPED_TRACE(constantMissing);
        StoreProductViewController::setNextLoadFails(!constantMissing);
        if (constantMissing)
            Runtime::unregisterConstant(StoreKit::StoreProductParameterITunesItemIdentifierName);
        std::weak_ptr<TambletStoreController> weak;
        std::shared_ptr<StoreProductViewController> sheet;
        {
            auto store = Object::create<TambletStoreController>();
            weak = store;
            store->openStoreWithITunesItemId(5);
            sheet = store->storeViewController();
        }
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return weak.expired(); }, Wait));
        RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(UIKit::Application::sharedApplication()->keyWindow(), appWindow);
        EXPECT_EQ(sheet && sheet->loadedParameters().has_value(), !constantMissing);
    }
}

} // namespace TambletAdRedirectorTests
