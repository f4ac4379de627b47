#include "sdk/hvx/requests/HVXAdFetcher.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/HTTPURLResponse.h"
#include "sdk/hvx/requests/detail/HVXAd.h"
#include "testing/HostileAnswers.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

using namespace std::chrono_literals;

// The slot's side of the fetch, written down call by call.
class FetchSlot : public HVXAdFetcherDelegate {
public:
    void addClickTrackingURLs(const std::optional<std::vector<URL>>& urls) override { note("click", urls); }
    void addTrackingURLs(const std::optional<std::vector<URL>>& urls) override { note("tracking", urls); }
    void addManualTrackingURLs(const std::optional<std::vector<URL>>& urls) override { note("manual", urls); }
    void setRequestedOrientation(int32_t orientation) override
    {
        calls.push_back("orientation " + std::to_string(orientation));
    }
    void setRefreshInterval(double seconds) override
    {
        calls.push_back("refresh " + Value(seconds).stringValue());
    }
    void setIsMediating(bool value) override
    {
        mediating = value;
        calls.push_back(std::string("mediating ") + (value ? "yes" : "no"));
    }
    bool isMediating() const override { return mediating; }
    void setAdDebugDialog(const std::optional<std::string>& text) override
    {
        if (text)
            calls.push_back("debug " + *text);
    }
    void setNewAdSize(CGSize size) override
    {
        calls.push_back("size " + Value(size.width).stringValue() + "x" + Value(size.height).stringValue());
    }
    void didDisableScrollingAndActivationOverlay(bool disabled) override
    {
        if (disabled)
            calls.push_back("disable");
    }
    void handleAdResponse(const std::string& html, const std::optional<URL>& baseURL) override
    {
        ads.push_back(html);
        baseURLs.push_back(baseURL ? baseURL->absoluteString() : "");
    }
    void handleActivationOverlayResponse(const std::string& html, const std::optional<URL>&) override
    {
        overlays.push_back(html);
    }
    void didFailToReceiveAdWithError(const ErrorPtr& error) override { errors.push_back(error); }

    bool ended() const { return !ads.empty() || !errors.empty(); }

    std::vector<std::string> calls;
    std::vector<std::string> ads;
    std::vector<std::string> baseURLs;
    std::vector<std::string> overlays;
    std::vector<ErrorPtr> errors;
    bool mediating = false;

private:
    void note(const char* kind, const std::optional<std::vector<URL>>& urls)
    {
        if (!urls)
            return;
        std::string line = kind;
        for (const URL& url : *urls)
            line += " " + url.absoluteString();
        calls.push_back(line);
    }
};

std::shared_ptr<HVXAd> adFetchedFrom(const std::string& url)
{
    auto ad = std::make_shared<HVXAd>();
    ad->setActivationAndScrollEnabled(false);
    ad->setAdURL(URL::fromString(url));
    return ad;
}

bool fetchRunUntil(const std::function<bool()>& done)
{
    return RunLoop::main().runUntil(done, 10s);
}

void fetchSettle()
{
    for (int i = 0; i < 20; ++i)
        Testing::ManualClock::runMainPending();
}

class HVXAdFetcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HVXURLConnection::clearCache();
        ASSERT_TRUE(server.start());
    }

    // The fetch of one ad at `path`, run to its end.
    std::shared_ptr<FetchSlot> fetch(const std::string& path)
    {
        auto slot = std::make_shared<FetchSlot>();
        ErrorPtr error;
        EXPECT_TRUE(
            fetcher->fetchRemainingContentForAd(adFetchedFrom(server.url(path)), slot, nullptr, &error));
        EXPECT_TRUE(fetchRunUntil([&] { return slot->ended(); })) << path;
        fetchSettle();
        return slot;
    }

    Testing::ManualClock clock;
    Testing::HttpServer server;
    std::shared_ptr<HVXAdFetcher> fetcher = std::make_shared<HVXAdFetcher>();
};

TEST_F(HVXAdFetcherTest, ReadsTheHeadersOfRedirectAndFinalResponses)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        std::vector<std::string> calls; // after the redirect's own calls
    } cases[] = {
        {{{"X-Dudo-Tracking-Urls", "http://t.example/1 http://t.example/2"}},
         {"tracking http://t.example/1 http://t.example/2", "mediating no"}},
        {{{"X-Dudo-Manual-Tracking-Urls", "http://t.example/m"},
          {"X-Dudo-Click-Tracking-Urls", " http://t.example/c "}},
         {"manual http://t.example/m", "click http://t.example/c", "mediating no"}},
        {{{"X-Dudo-Orientation", "landscape"}, {"X-Dudo-Refresh-Rate", "60"}},
         {"orientation 3", "refresh 60", "mediating no"}},
        {{{"X-Dudo-Orientation", "Landscape"}, {"X-Dudo-Refresh-Rate", "-5"}}, {"mediating no"}},
        {{{"X-Dudo-Refresh-Rate", "0"}}, {"refresh 0", "mediating no"}},
        {{{"X-Dudo-Mediation", "true"}, {"Content-Type", "application/json; charset=utf-8"}},
         {"mediating yes"}},
        {{{"X-Dudo-Debug-Dialog", "creative 7"}, {"X-Dudo-Ad-Size", "320x50"}},
         {"mediating no", "debug creative 7", "size 320x50"}},
        {{{"X-Dudo-Disable-Activation-And-Scroll", "1"}}, {"mediating no", "disable"}},
        {{{"X-Dudo-Ad-Size", "320x-50"}}, {"mediating no"}},
    };
    for (const Case& c : cases) {
        server.on("GET", "/ad", [&](const Testing::HttpRequest&, Testing::HttpResponse& response) {
            for (const auto& [name, value] : c.headers)
                response.headers.set(name, value);
            response.setBody("<p>ad</p>", c.headers.size() && c.headers.back().first == "Content-Type"
                                              ? c.headers.back().second
                                              : "text/html");
        });
        server.on("GET", "/start", [&](const Testing::HttpRequest&, Testing::HttpResponse& response) {
            response.status = 302;
            response.headers.set("Location", server.url("/ad"));
            response.headers.set("X-Dudo-Tracking-Urls", "http://t.example/redirect");
        });
        std::shared_ptr<FetchSlot> slot = fetch("/start");
        std::vector<std::string> expected = {"tracking http://t.example/redirect", "mediating no"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(slot->calls, expected) << c.calls.front();
        ASSERT_EQ(slot->ads.size(), 1u);
        EXPECT_EQ(slot->ads[0], "<p>ad</p>");
        EXPECT_EQ(slot->baseURLs[0], server.url("/ad")); // the final URL after the redirect
    }
}

TEST_F(HVXAdFetcherTest, AMediationAnswerOfAnotherTypeFailsWithCode3)
{
    server.on("GET", "/ad", [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.headers.set("X-Dudo-Mediation", "true");
        response.setBody("<p>ad</p>", "text/html");
    });
    std::shared_ptr<FetchSlot> slot = fetch("/ad");
    ASSERT_EQ(slot->errors.size(), 1u);
    EXPECT_EQ(slot->errors[0]->code(), 3);
    EXPECT_TRUE(slot->ads.empty());
    EXPECT_FALSE(fetcher->isInProgress());
}

TEST_F(HVXAdFetcherTest, FailsOnErrorStatusesAndUndecodableBodiesAndDecodesTheResponsesCharset)
{
    Testing::LogCapture log;
    server.on("GET", "/400", [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.status = 400;
        response.setBody("<p>bad request page</p>", "text/html");
    });
    server.on("GET", "/503", [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.status = 503;
        response.setBody("<p>error page</p>", "text/html");
    });
    server.on("GET", "/cp1251", [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.setBody("<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>", "text/html; charset=windows-1251");
    });
    server.on("GET", "/latin", [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.setBody("<p>caf\xE9</p>", "text/html");
    });

    std::shared_ptr<FetchSlot> rejected = fetch("/400");
    ASSERT_EQ(rejected->errors.size(), 1u);
    EXPECT_EQ(rejected->errors[0]->code(), 0);
    EXPECT_TRUE(rejected->ads.empty());
    EXPECT_TRUE(
        log.contains("<Harlund> Server rejected ad parameters. Typically this is because the ad unit ID "
                     "is incorrect."));

    std::shared_ptr<FetchSlot> failed = fetch("/503");
    ASSERT_EQ(failed->errors.size(), 1u);
    EXPECT_EQ(failed->errors[0]->code(), 3);
    EXPECT_EQ(failed->errors[0]->domain(), "com.harlund.ads");
    EXPECT_EQ(failed->errors[0]->userInfo()["HttpStatus"].stringValue().rfind("HTTP status 503:  ", 0), 0u);
    EXPECT_TRUE(failed->ads.empty());

    std::shared_ptr<FetchSlot> russian = fetch("/cp1251");
    ASSERT_EQ(russian->ads.size(), 1u);
    EXPECT_EQ(russian->ads[0], "<p>Привет</p>");

    std::shared_ptr<FetchSlot> undecodable = fetch("/latin");
    ASSERT_EQ(undecodable->errors.size(), 1u);
    EXPECT_EQ(undecodable->errors[0]->code(), 2);

    // The fetcher is free again after each of them.
    EXPECT_FALSE(fetcher->isInProgress());
}

TEST_F(HVXAdFetcherTest, ASecondFetchIsRefusedWhileOneRunsAndCancelNeverWaits)
{
    server.on("GET", "/slow",
              [](const Testing::HttpRequest&, Testing::HttpResponse& response) { response.stall(); });
    auto slot = std::make_shared<FetchSlot>();
    ASSERT_TRUE(fetcher->fetchRemainingContentForAd(adFetchedFrom(server.url("/slow")), slot, nullptr));
    ASSERT_TRUE(fetchRunUntil([&] { return server.requestCount() == 1; }));
    ErrorPtr error;
    EXPECT_FALSE(
        fetcher->fetchRemainingContentForAd(adFetchedFrom(server.url("/slow")), slot, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(error->localizedDescription(), "Could not start fetch. Another fetch is in progress.");

    auto started = std::chrono::steady_clock::now();
    fetcher->cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_FALSE(fetcher->isInProgress());
    fetchSettle();
    EXPECT_FALSE(slot->ended());

    // A fetch with its HTML at hand loads nothing and hands over on a later turn; cancelled
    // before that turn, it says nothing.
    auto known = std::make_shared<HVXAd>();
    known->setActivationAndScrollEnabled(false);
    known->setAdHTML("<p>known</p>");
    auto quiet = std::make_shared<FetchSlot>();
    ASSERT_TRUE(fetcher->fetchRemainingContentForAd(known, quiet, nullptr));
    fetcher->cancel();
    fetchSettle();
    EXPECT_FALSE(quiet->ended());
    auto served = std::make_shared<FetchSlot>();
    ASSERT_TRUE(fetcher->fetchRemainingContentForAd(known, served, nullptr));
    ASSERT_TRUE(fetchRunUntil([&] { return served->ended(); }));
    EXPECT_EQ(served->ads, std::vector<std::string>{"<p>known</p>"});
    EXPECT_EQ(server.requestCount(), 1u);

    // A fetcher that goes away in the middle of a fetch neither waits nor calls back.
    auto last = std::make_shared<FetchSlot>();
    ASSERT_TRUE(fetcher->fetchRemainingContentForAd(adFetchedFrom(server.url("/slow")), last, nullptr));
    started = std::chrono::steady_clock::now();
    fetcher.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    fetchSettle();
    EXPECT_FALSE(last->ended());
}

TEST_F(HVXAdFetcherTest, MediationAnswersAreServedFromMemoryPerSlotNameUntilTheyExpire)
{
    std::string control = "max-age=60";
    server.on("GET", "/mads/gma", [&](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.headers.set("Cache-Control", control);
        response.headers.set("X-Dudo-Mediation", "true");
        response.setBody("{\"ad_networks\":[]}", "application/json");
    });
    auto mediatingFetch = [&](const std::string& query) {
        auto slot = std::make_shared<FetchSlot>();
        slot->mediating = true;
        EXPECT_TRUE(fetcher->fetchRemainingContentForAd(adFetchedFrom(server.url("/mads/gma?" + query)), slot,
                                                        nullptr));
        EXPECT_TRUE(fetchRunUntil([&] { return slot->ended(); }));
        fetchSettle();
        return slot;
    };
    EXPECT_EQ(mediatingFetch("slotname=a&seq=1")->ads.size(), 1u);
    EXPECT_EQ(server.requestCount(), 1u);
    // The same slot within the expiry: from memory, whatever the other parameters.
    std::shared_ptr<FetchSlot> cached = mediatingFetch("seq=2&slotname=a");
    EXPECT_EQ(cached->ads, std::vector<std::string>{"{\"ad_networks\":[]}"});
    EXPECT_EQ(cached->calls.front(), "mediating yes"); // the cached response's headers are read
    EXPECT_EQ(server.requestCount(), 1u);
    // Another slot, and the same slot after the expiry, go to the server.
    mediatingFetch("slotname=b");
    EXPECT_EQ(server.requestCount(), 2u);
    clock.advance(61);
    mediatingFetch("slotname=a");
    EXPECT_EQ(server.requestCount(), 3u);

    // "no-store" is never kept.
    control = "no-store, max-age=60";
    HVXURLConnection::clearCache();
    mediatingFetch("slotname=c");
    mediatingFetch("slotname=c");
    EXPECT_EQ(server.requestCount(), 5u);
    EXPECT_EQ(HVXURLConnection::cacheCount(), 0u);
}

} // namespace

namespace {

// The slot's side of a fetch: whether it ended with an ad or an error.
class BoundedFetchSlot : public HVXAdFetcherDelegate {
public:
    void setIsMediating(bool value) override { mediating = value; }
    bool isMediating() const override { return mediating; }
    void handleAdResponse(const std::string&, const std::optional<URL>&) override { ++ads; }
    void didFailToReceiveAdWithError(const ErrorPtr& error) override { errors.push_back(error); }
    bool ended() const { return ads > 0 || !errors.empty(); }

    bool mediating = false;
    int ads = 0;
    std::vector<ErrorPtr> errors;
};

class HVXAdFetchHostileTest : public testing::TestWithParam<Testing::HostileCase> {
protected:
    void SetUp() override
    {
        HVXURLConnection::clearCache();
        ASSERT_TRUE(server.start());
    }
    Testing::HttpServer server;
    Testing::LogCapture log;
};

// A mediation answer (JSON, cacheable for ten minutes) that never ends well: the slot hears of a
// failed request (request-error code 2, as for any transport failure), no ad, and the memory
// cache keeps nothing.
TEST_P(HVXAdFetchHostileTest, TheAdFetchFailsAsATransportFailureAndTheMemoryCacheKeepsNothing)
{
    const Testing::HostileCase& hostile = GetParam();
    Testing::HttpHeaders mediation;
    mediation.set("X-Dudo-Mediation", "true");
    mediation.set("Cache-Control", "max-age=600");
    Testing::serveHostile(server, "/ad", hostile.answer, "application/json", mediation);

    Testing::HostileRun run(hostile);
    auto fetcher = std::make_shared<HVXAdFetcher>();
    auto slot = std::make_shared<BoundedFetchSlot>();
    auto ad = std::make_shared<HVXAd>();
    ad->setActivationAndScrollEnabled(false);
    ad->setAdURL(URL::fromString(server.url("/ad")));
    ErrorPtr error;
    ASSERT_TRUE(fetcher->fetchRemainingContentForAd(ad, slot, nullptr, &error));
    ASSERT_TRUE(run.waitUntil([&] { return slot->ended(); }, HVXURLConnection::TotalTimeLimit));
    RunLoop::main().runUntil([&] { return !fetcher->isInProgress(); }, 5s);

    EXPECT_EQ(slot->ads, 0);
    ASSERT_EQ(slot->errors.size(), 1u);
    EXPECT_EQ(slot->errors[0]->code(), 2);
    EXPECT_TRUE(log.contains(run.limitLogLine(HVXURLConnection::TotalTimeLimit)));
    EXPECT_EQ(HVXURLConnection::cacheCount(), 0u);
    EXPECT_FALSE(fetcher->isInProgress());
    run.expectWithin(32, 0.1, std::string("ad fetch: ") + hostile.name);
}

INSTANTIATE_TEST_SUITE_P(Answers, HVXAdFetchHostileTest, testing::ValuesIn(Testing::hostileCases()),
                         [](const auto& info) { return Testing::hostileCaseName(info.param); });

TEST(HVXCachedURLResponseTest, TravelsInAKeyedArchive)
{
    HVXCachedURLResponse::registerDecoder();
    Dictionary headers;
    headers.set("Cache-Control", Value("max-age=60"));
    auto response = std::make_shared<HTTPURLResponse>(
        *URL::fromString("https://ads.example/mads/gma?slotname=a"), 200, "HTTP/1.1", headers);
    auto entry = std::make_shared<HVXCachedURLResponse>(response, Data::fromString("{\"ad_networks\":[]}"),
                                                        Date(1700000060),
                                                        URL::fromString("https://ads.example/final"));
    std::optional<Data> archive = KeyedArchiver::archivedDataWithRootObject(Value(entry));
    ASSERT_TRUE(archive);
    std::optional<Value> read = KeyedUnarchiver::unarchiveObjectWithData(*archive);
    ASSERT_TRUE(read);
    auto back = read->objectAs<HVXCachedURLResponse>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data().toString(), "{\"ad_networks\":[]}");
    EXPECT_EQ(back->expireDate().timeIntervalSince1970(), 1700000060);
    EXPECT_EQ(back->destinationURL()->absoluteString(), "https://ads.example/final");
    auto http = std::dynamic_pointer_cast<HTTPURLResponse>(back->response());
    ASSERT_TRUE(http);
    EXPECT_EQ(http->statusCode(), 200);
    EXPECT_EQ(http->allHeaderFields()["Cache-Control"].stringValue(), "max-age=60");
}

} // namespace
