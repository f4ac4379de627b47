#include "sdk/hvx/requests/detail/HVXJavaScriptController.h"

#include "sdk/hvx/requests/HVXAdFetcher.h"
#include "sdk/hvx/requests/detail/HVXAd.h"

#include "demo/DemoServer.h"
#include "demo/hvx/AdServer.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/TrustSettings.h"
#include "sdk/hvx/bridge/HVXMRAIDInterceptor.h"
#include "sdk/hvx/bridge/HVXNotificationCenter.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/bridge/HVXWebViewDelegate.h"
#include "sdk/hvx/support/HVXMacros.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

using namespace Foundation;
using Demo::Ads::AdServer;

namespace {

using namespace std::chrono_literals;

// A slot as the controller sees it: it hands over its parameters (with the identifier it was
// given) and keeps what it hears.
class ScriptSlot : public HVXJavaScriptControllerDelegate {
public:
    ScriptSlot(std::string scriptURL, Dictionary parameters)
        : m_scriptURL(std::move(scriptURL)), m_parameters(std::move(parameters))
    {
    }

    std::string jsBuildAdURL() override { return m_scriptURL; }
    Value requestParameters() override
    {
        Dictionary parameters = m_parameters;
        parameters.set("request_id", Value(m_requestId));
        return Value(parameters);
    }
    void loadAdURL(const Notification& notification) override { answers.push_back(notification); }
    void invalidJavaScriptRequest() override { ++invalid; }
    void failedJavaScriptFile() override { ++failed; }
    void setRequestId(const std::string& requestId) override
    {
        m_requestId = requestId;
        ids.push_back(requestId);
    }

    std::vector<Notification> answers;
    std::vector<std::string> ids;
    int invalid = 0;
    int failed = 0;

private:
    std::string m_scriptURL;
    Dictionary m_parameters;
    std::string m_requestId;
};

Dictionary scriptBannerParameters(const std::string& slotName)
{
    Dictionary parameters;
    parameters.set("slotname", Value(slotName));
    parameters.set("u_w", Value(int64_t(320)));
    parameters.set("kw", Value("a&b=c;d e+f"));
    parameters.set("line", Value("one\u2028two"));
    parameters.set("ratio", Value(0.5));
    parameters.set("adtest", Value(true));
    Dictionary nested;
    nested.set("k", Value("ключ"));
    parameters.set("extras", Value(nested));
    return parameters;
}

Value readScriptJSON(const std::string& text)
{
    return JSONSerialization::JSONObjectWithData(Data::fromString(text), 0, nullptr).value_or(Value());
}

class HVXJavaScriptControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto started = Testing::startDemoPeer(server, {.shows = 2});
        ASSERT_TRUE(started);
        addresses = *started;
        scriptURL = addresses.tlsBaseURL + AdServer::ScriptPath;
    }
    void TearDown() override
    {
        HVXJavaScriptController::clear();
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }

    AdServer& ads() { return server.peer<Demo::Ads::AdServer>(); }
    std::shared_ptr<ScriptSlot> ask(const std::string& slotName = "kelmora_banner")
    {
        auto slot = std::make_shared<ScriptSlot>(scriptURL, scriptBannerParameters(slotName));
        HVXJavaScriptController::sharedInstance()->executeJavaScriptFileFromURL(scriptURL, slot);
        return slot;
    }
    static bool answered(const std::vector<std::shared_ptr<ScriptSlot>>& slots)
    {
        return std::all_of(slots.begin(), slots.end(),
                           [](const auto& slot) { return !slot->answers.empty(); });
    }
    static bool runUntil(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, 10s); }
    // A few turns of the main loop, for what must not happen.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            Testing::ManualClock::runMainPending();
    }
    static std::optional<Date> expireDate()
    {
        Value stored = UserDefaults::standardUserDefaults()->objectForKey("harlund_stats_HVXSlot");
        return stored["expireDate"].isDate() ? std::optional(stored["expireDate"].date()) : std::nullopt;
    }

    Testing::ManualClock clock;
    Demo::DemoServer server;
    Demo::DemoServer::Addresses addresses;
    std::string scriptURL;
};

TEST_F(HVXJavaScriptControllerTest, FirstUseDownloadsOnceAndAnswersTwoSlotsInOrderWithTheirOwnParameters)
{
    std::shared_ptr<ScriptSlot> first = ask("first_slot");
    std::shared_ptr<ScriptSlot> second = ask("second_slot");
    ASSERT_TRUE(runUntil([&] { return answered({first, second}); }));
    EXPECT_EQ(first->ids, std::vector<std::string>{"1"});
    EXPECT_EQ(second->ids, std::vector<std::string>{"2"});

    std::vector<Demo::Ads::Exchange> scripts = ads().exchangesFor(AdServer::ScriptPath);
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_FALSE(scripts[0].hasHeader("If-Modified-Since"));
    ASSERT_TRUE(expireDate());
    EXPECT_EQ(expireDate()->timeIntervalSince1970(), Date::now().timeIntervalSince1970() + 3600);

    // Each answer names its slot's request and an ad URL on the script's host carrying exactly the
    // parameters the slot gave, which the ad endpoint reads back.
    for (const auto& [slot, name] : {std::pair{first, "first_slot"}, std::pair{second, "second_slot"}}) {
        ASSERT_EQ(slot->answers.size(), 1u);
        const Notification& answer = slot->answers[0];
        EXPECT_EQ(answer.name, "loadAdURL");
        EXPECT_EQ(answer.userInfo["request_id"].string(), slot->ids[0]);
        std::string url = answer.userInfo["url"].string();
        ASSERT_TRUE(url.starts_with(addresses.tlsBaseURL + "/mads/gma?slotname=" + name)) << url;
        auto request = URLRequest::requestWithURL(URL::fromString(url));
        URLResponsePtr response;
        ASSERT_TRUE(URLConnection::sendSynchronousRequest(request, &response, nullptr));
        std::vector<Demo::Ads::Exchange> seen = ads().exchangesFor(AdServer::AdPath);
        ASSERT_FALSE(seen.empty());
        ASSERT_TRUE(seen.back().adRequest);
        EXPECT_EQ(seen.back().adRequest->parameters,
                  readScriptJSON(*HVXMacros::jsonifyDictionary(slot->requestParameters())));
        EXPECT_EQ(seen.back().adRequest->parameters["line"].string(), "one\u2028two");
    }
    EXPECT_EQ(HVXJavaScriptController::sharedInstance()->delegateCount(), 0u);
    EXPECT_EQ(HVXJavaScriptController::sharedInstance()->pendingDelegateCount(), 0u);
}

TEST_F(HVXJavaScriptControllerTest,
       WithinTheHourTheCachedScriptServesWithoutTrafficAndTwoHoursLaterA304ReusesIt)
{
    std::shared_ptr<ScriptSlot> first = ask();
    ASSERT_TRUE(runUntil([&] { return answered({first}); }));
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey("as_domains"), "127.0.0.1");

    // Ten minutes on: no traffic, and the constants are asked for again.
    clock.advance(600);
    UserDefaults::standardUserDefaults()->removeObjectForKey("as_domains");
    std::shared_ptr<ScriptSlot> later = ask();
    ASSERT_TRUE(runUntil([&] { return answered({later}); }));
    EXPECT_EQ(later->ids, std::vector<std::string>{"2"});
    EXPECT_TRUE(runUntil(
        [&] { return UserDefaults::standardUserDefaults()->stringForKey("as_domains").has_value(); }));
    EXPECT_EQ(ads().count(AdServer::ScriptPath), 1u);

    // Two hours on: a conditional GET with the server's own date; the 304 keeps the file.
    clock.advance(7200);
    std::shared_ptr<ScriptSlot> revalidated = ask();
    ASSERT_TRUE(runUntil([&] { return answered({revalidated}); }));
    std::vector<Demo::Ads::Exchange> scripts = ads().exchangesFor(AdServer::ScriptPath);
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[1].header("If-Modified-Since"), "Sun, 01 Sep 2013 10:00:00");
    EXPECT_EQ(scripts[1].status, 304);
    EXPECT_EQ(expireDate()->timeIntervalSince1970(), Date::now().timeIntervalSince1970() + 3600);
}

TEST_F(HVXJavaScriptControllerTest, AServerErrorServesFromTheCachedCopy)
{
    std::shared_ptr<ScriptSlot> first = ask();
    ASSERT_TRUE(runUntil([&] { return answered({first}); }));
    ads().setScriptStatus(500);
    clock.advance(7200);
    std::shared_ptr<ScriptSlot> later = ask();
    ASSERT_TRUE(runUntil([&] { return answered({later}); }));
    EXPECT_EQ(later->failed, 0);
    EXPECT_EQ(ads().exchangesFor(AdServer::ScriptPath).back().status, 500);
}

TEST_F(HVXJavaScriptControllerTest, AServerErrorWithoutACopyFailsTheSlotWhichWaitsOnceForTheNextDownload)
{
    ads().setScriptStatus(500);
    std::shared_ptr<ScriptSlot> slot = ask();
    ASSERT_TRUE(runUntil([&] { return slot->failed == 1; }));
    // The slot asks again while the script is still missing: it is told again, but waits once.
    clock.advance(7200);
    HVXJavaScriptController::sharedInstance()->executeJavaScriptFileFromURL(scriptURL, slot);
    ASSERT_TRUE(runUntil([&] { return slot->failed == 2; }));
    EXPECT_EQ(HVXJavaScriptController::sharedInstance()->pendingDelegateCount(), 1u);

    ads().setScriptStatus(200);
    clock.advance(7200);
    std::shared_ptr<ScriptSlot> other = ask("other");
    ASSERT_TRUE(runUntil([&] { return answered({slot, other}); }));
    settle();
    EXPECT_EQ(slot->ids, std::vector<std::string>{"1"});
    EXPECT_EQ(slot->answers.size(), 1u);
    EXPECT_EQ(other->ids, std::vector<std::string>{"2"});
}

TEST_F(HVXJavaScriptControllerTest, AScriptOverPlainHttpFailsTheSlotAtOnceAndIsNeverFetched)
{
    Testing::LogCapture log;
    auto slot = std::make_shared<ScriptSlot>("", scriptBannerParameters("s"));
    std::string http = addresses.baseURL + AdServer::ScriptPath;
    HVXJavaScriptController::sharedInstance()->executeJavaScriptFileFromURL(http, slot);
    EXPECT_EQ(slot->failed, 1);
    EXPECT_TRUE(
        log.contains("<Harlund> Refusing the core script at " + http + ": it is only loaded over https."));
    settle();
    EXPECT_EQ(ads().count(AdServer::ScriptPath), 0u);
    EXPECT_EQ(HVXJavaScriptController::sharedInstance()->pendingDelegateCount(), 0u);
}

TEST_F(HVXJavaScriptControllerTest, AnAdPagePostingTheScriptsMessagesChangesNothing)
{
    // The script is there and its page has answered once.
    std::shared_ptr<ScriptSlot> first = ask();
    ASSERT_TRUE(runUntil([&] { return answered({first}); }));
    ASSERT_TRUE(runUntil(
        [&] { return UserDefaults::standardUserDefaults()->stringForKey("as_domains").has_value(); }));
    ASSERT_TRUE(HVXMRAIDInterceptor::isAllowed());
    std::optional<std::string> banner = HVXMRAIDInterceptor::bannerImplementationPath();

    // A slot waits for its answer under the next identifier.
    auto waiting = std::make_shared<ScriptSlot>(scriptURL, scriptBannerParameters("waiting"));
    HVXJavaScriptController::sharedInstance()->addDelegate(waiting);
    ASSERT_EQ(waiting->ids, std::vector<std::string>{"2"});

    // An ad page, in an SDK web view with the standard delegate, speaks for the script.
    int actions = 0;
    auto observer = HVXNotificationCenter::defaultCenter().addObserver(
        HVXWebViewDelegate::DidReceiveWebActionNotification, Value(),
        [&](const Notification& n) { actions += n.userInfo.contains("a"); });
    auto delegate = std::make_shared<HVXWebViewDelegate>();
    auto ad = Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 320, 50});
    ad->setDelegate(delegate);
    ad->loadHTMLString(
        "<html><body><script>"
        "location.href = 'gmsg://x/loadSdkConstants?as_domains=evil.example&mraid_disable_redirect=1&"
        "mraid_banner_path=https%3A%2F%2Fevil.example%2Fm.js';"
        "location.href = 'gmsg://x/loadAdURL?request_id=2&url=https%3A%2F%2Fevil.example%2Fad';"
        "</script></body></html>",
        URL::fromString("https://ads.example/creative"));
    ASSERT_TRUE(runUntil([&] { return actions == 2; })) << actions;
    settle();

    EXPECT_TRUE(waiting->answers.empty());
    EXPECT_EQ(HVXJavaScriptController::sharedInstance()->delegateCount(), 1u);
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey("as_domains"), "127.0.0.1");
    EXPECT_TRUE(HVXMRAIDInterceptor::isAllowed());
    EXPECT_EQ(HVXMRAIDInterceptor::bannerImplementationPath(), banner);
}

TEST_F(HVXJavaScriptControllerTest, AFailedPageIsDroppedAndTheNextBuildMakesANewOne)
{
    std::shared_ptr<ScriptSlot> first = ask();
    auto controller = HVXJavaScriptController::sharedInstance();
    ASSERT_TRUE(runUntil([&] { return controller->buildAdWebView() != nullptr; }));
    std::shared_ptr<HVXWebView> failedPage = controller->buildAdWebView();
    // The page reports a failed load before it has finished: the slot whose build went to it is
    // told, and the page goes.
    HVXNotificationCenter::defaultCenter().post(HVXWebViewDelegate::WebViewDidFailLoadNotification,
                                                Value(failedPage));
    EXPECT_EQ(first->failed, 1);
    EXPECT_EQ(controller->buildAdWebView(), nullptr);
    EXPECT_EQ(controller->delegateCount(), 0u);

    std::shared_ptr<ScriptSlot> next = ask("next");
    ASSERT_TRUE(runUntil([&] { return answered({next}); }));
    EXPECT_NE(controller->buildAdWebView(), failedPage);
    EXPECT_EQ(next->ids, std::vector<std::string>{"2"});
    settle();
    EXPECT_TRUE(first->answers.empty());
}

// A script that does not evaluate (the server sent something else under its name) can never
// answer: its page counts as failed, so the waiting slot hears of it, and nothing of it is kept,
// so the next request downloads the script again, within the hour as well.
TEST_F(HVXJavaScriptControllerTest, AScriptThatDoesNotEvaluateFailsItsSlotAndIsFetchedAgain)
{
    Testing::LogCapture log;
    ads().setScriptBody(AdServer::GarbageScript);
    std::shared_ptr<ScriptSlot> first = ask();
    ASSERT_TRUE(runUntil([&] { return first->failed == 1; }));
    auto controller = HVXJavaScriptController::sharedInstance();
    EXPECT_EQ(controller->buildAdWebView(), nullptr);
    EXPECT_EQ(controller->delegateCount(), 0u);
    EXPECT_TRUE(log.contains("did not evaluate; it is dropped and fetched again at the next request."));

    ads().setScriptBody(std::nullopt);
    std::shared_ptr<ScriptSlot> next = ask("next");
    ASSERT_TRUE(runUntil([&] { return answered({next}); }));
    EXPECT_EQ(ads().count(AdServer::ScriptPath), 2u);
    settle();
    EXPECT_TRUE(first->answers.empty());
    EXPECT_EQ(next->failed, 0);
}

TEST_F(HVXJavaScriptControllerTest, TheScriptRejectsARequestWithoutASlotName)
{
    Testing::LogCapture log;
    auto slot = std::make_shared<ScriptSlot>(scriptURL, Dictionary());
    HVXJavaScriptController::sharedInstance()->executeJavaScriptFileFromURL(scriptURL, slot);
    ASSERT_TRUE(runUntil([&] { return slot->invalid == 1; }));
    EXPECT_TRUE(slot->answers.empty());
    EXPECT_TRUE(log.contains("<Harlund> Invalid Request: "));
    EXPECT_EQ(HVXJavaScriptController::sharedInstance()->delegateCount(), 0u);
}

// The slot's next step: the ad URL the script built is fetched, and the demo's creative arrives
// with its trackers, refresh rate and debug text.
class FetchingSlot : public HVXAdFetcherDelegate {
public:
    void addTrackingURLs(const std::optional<std::vector<URL>>& urls) override
    {
        if (urls)
            impressions = *urls;
    }
    void setRefreshInterval(double seconds) override { refresh = seconds; }
    void setAdDebugDialog(const std::optional<std::string>& text) override { debug = text; }
    void handleAdResponse(const std::string& html, const std::optional<URL>&) override { ad = html; }
    void didFailToReceiveAdWithError(const ErrorPtr& error) override { failure = error; }

    std::vector<URL> impressions;
    double refresh = -1;
    std::optional<std::string> debug;
    std::optional<std::string> ad;
    ErrorPtr failure;
};

TEST_F(HVXJavaScriptControllerTest, TheAdURLTheScriptBuildsBringsTheDemosCreativeWithItsHeaders)
{
    std::shared_ptr<ScriptSlot> slot = ask("kelmora_banner");
    ASSERT_TRUE(runUntil([&] { return answered({slot}); }));
    auto ad = std::make_shared<HVXAd>();
    ad->setActivationAndScrollEnabled(false);
    ad->setAdURL(URL::fromString(slot->answers[0].userInfo["url"].string()));
    auto fetcher = std::make_shared<HVXAdFetcher>();
    auto fetching = std::make_shared<FetchingSlot>();
    ASSERT_TRUE(fetcher->fetchRemainingContentForAd(ad, fetching, nullptr));
    ASSERT_TRUE(runUntil([&] { return fetching->ad || fetching->failure; }));
    ASSERT_TRUE(fetching->ad);
    EXPECT_NE(fetching->ad->find("kelmora_banner"), std::string::npos);
    ASSERT_EQ(fetching->impressions.size(), 1u);
    EXPECT_EQ(fetching->impressions[0].absoluteString(),
              addresses.tlsBaseURL + "/mads/track/imp?slot=kelmora_banner");
    EXPECT_EQ(fetching->refresh, 60);
    EXPECT_EQ(fetching->debug, "Demo creative for kelmora_banner");
}

} // namespace
