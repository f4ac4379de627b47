// The SDK's analytics: event and group documents, the collector's post on entering the
// background (against the demo over TLS and scripted loopback servers), its one background
// task, and the store of unsent documents.
#include "sdk/tamblet/TambletAnalytics.h"

#include "demo/DemoServer.h"
#include "demo/tamblet/AdReplies.h"
#include "demo/tamblet/PromotionServer.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TimeZone.h"
#include "platform/network/TrustSettings.h"
#include "platform/uikit/Application.h"
#include "testing/HttpServer.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Foundation;

namespace {

constexpr auto Wait = std::chrono::seconds(10);

Value json(const std::string& text)
{
    return JSONSerialization::JSONObjectWithData(Data::fromString(text), 0, nullptr).value_or(Value());
}

std::shared_ptr<TambletAnalyticsEventFetch> fetchEvent(double start, double end, int status)
{
    auto event = TambletAnalyticsEventFetch::event();
    event->setUrl("https://a.test/f");
    event->setStart(Date::fromReferenceDate(start));
    event->setEnd(Date::fromReferenceDate(end));
    event->setStatus(status);
    return event;
}

void enterBackground()
{
    NotificationCenter::defaultCenter().post(UIKit::ApplicationDidEnterBackgroundNotification);
}

// One full-screen group with an init event, handed to the collector when it goes.
void fileFullscreen()
{
    auto group = TambletAnalyticsEventGroupFullscreen::eventGroup();
    group->addEvent(TambletAnalyticsEventInit::event());
}

} // namespace

TEST(TambletAnalyticsEventTest, DocumentsInUtcWithDurationsInHundredths)
{
    TimeZone::setDefault(TimeZone::forSecondsFromGMT(3 * 3600)); // the device's zone is not used
    // 0 is 2001-01-01 00:00:00 UTC.
    auto fetch = fetchEvent(0, 1.5, 200);
    EXPECT_EQ(
        Value(fetch->dictionaryFromEvent().value()),
        json(
            R"({"success":{"url":"https://a.test/f","timestamp":"2001-01-01 00:00:00","status":200,"duration":150}})"));
    fetch->setErrorMessage("Status code not ok.");
    EXPECT_TRUE(fetch->isError());
    EXPECT_EQ(
        Value(fetch->dictionaryFromEvent().value()),
        json(
            R"({"error":{"url":"https://a.test/f","timestamp":"2001-01-01 00:00:00","status":200,"duration":150,"message":"Status code not ok."}})"));

    auto init = TambletAnalyticsEventInit::event();
    init->setStart(Date::fromReferenceDate(3600));
    init->setErrorMessage("ignored");
    EXPECT_FALSE(init->isError());
    EXPECT_EQ(Value(init->dictionaryFromEvent().value()), json(R"({"timestamp":"2001-01-01 01:00:00"})"));
    init->setStart(std::nullopt);
    EXPECT_FALSE(init->dictionaryFromEvent());
    TimeZone::resetDefault();
}

TEST(TambletAnalyticsEventTest, GroupsFileWhatTheirTypeAcceptsAndHandThemselvesOverWhenTheyGo)
{
    auto collector = TambletAnalytics::session();
    {
        auto session = TambletAnalyticsEventGroupSession::eventGroup();
        session->addEvent(TambletAnalyticsEventInit::event());
        session->addEvent(fetchEvent(0, 1, 200));
        session->addEvent(fetchEvent(0, 2, 500));
        for (auto ignored : std::vector<std::shared_ptr<TambletAnalyticsEvent>>{
                 TambletAnalyticsEventAsset::event(), TambletAnalyticsEventShow::event(),
                 TambletAnalyticsEventClick::event(), nullptr})
            session->addEvent(ignored);
        auto analytic = TambletAnalyticsEventGroupAnalytic::eventGroup();
        analytic->addEvent(fetchEvent(0, 1, 200));
        EXPECT_FALSE(analytic->dictionaryFromEventGroup()) << "only send events";
        EXPECT_TRUE(collector->events().empty()) << "groups still owned";
    }
    auto fullscreen = TambletAnalyticsEventGroupFullscreen::eventGroup();
    fullscreen->addEvent(TambletAnalyticsEventInit::event());
    fullscreen->addEvent(fetchEvent(0, 1, 200));
    fullscreen->addEvent(TambletAnalyticsEventShow::event());
    fullscreen->addEvent(TambletAnalyticsEventShow::event());
    fullscreen.reset();
    fileFullscreen();
    TambletAnalyticsEventGroupSession::eventGroup()->addEvent(TambletAnalyticsEventInit::event());

    const Dictionary& events = collector->events();
    EXPECT_EQ(events.keys(), (std::vector<std::string>{"session", "fullscreens"}));
    EXPECT_FALSE(events["session"].dictionary().contains("fetch")) << "a second session group replaces";
    ASSERT_EQ(events["fullscreens"].array().size(), 2u) << "a second full-screen group is appended";
    const Dictionary& first = events["fullscreens"].array()[0].dictionary();
    EXPECT_EQ(first.keys(), (std::vector<std::string>{"init", "fetch", "show"}));
    EXPECT_EQ(first["show"].array().size(), 2u);
}

class TambletAnalyticsPostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("POST", "/analytics.json",
                  [this](const Testing::HttpRequest&, Testing::HttpResponse& response) {
                      int arrival = ++arrived;
                      for (int i = 0; i < 1000 && arrival == 1 && holdFirst && !released; ++i)
                          std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      response.status = status;
                      response.setBody("{}");
                  });
        ASSERT_TRUE(server.start());
        TambletAnalytics::session()->setUrl(server.url("/analytics.json"));
    }
    std::shared_ptr<UIKit::Application> application = UIKit::Application::sharedApplication();
    Testing::HttpServer server;
    std::atomic<int> arrived{0};
    std::atomic<bool> holdFirst{false};
    std::atomic<bool> released{false};
    std::atomic<int> status{200};
};

TEST_F(TambletAnalyticsPostTest, TwoOverlappingSendsHoldOneBackgroundTask)
{
    auto collector = TambletAnalytics::session();
    holdFirst = true;
    fileFullscreen();
    enterBackground();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, Wait));
    fileFullscreen();
    enterBackground();
    EXPECT_EQ(application->backgroundTaskCount(), 1u);
    EXPECT_EQ(collector->backgroundTasksCount(), 2u);
    released = true;
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return collector->backgroundTasksCount() == 0; }, Wait));
    EXPECT_EQ(application->backgroundTaskCount(), 0u);
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(TambletAnalyticsPostTest, EventsFiledDuringAPostReachTheNextOne)
{
    auto collector = TambletAnalytics::session();
    holdFirst = true;
    fileFullscreen();
    enterBackground();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, Wait));
    TambletAnalyticsEventGroupSession::eventGroup()->addEvent(TambletAnalyticsEventInit::event());
    released = true;
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return collector->backgroundTasksCount() == 0; }, Wait));
    EXPECT_EQ(collector->events().keys(), (std::vector<std::string>{"session"}));

    enterBackground();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return collector->backgroundTasksCount() == 0; }, Wait));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(json(requests[0].body)["events"].dictionary().keys(),
              (std::vector<std::string>{"fullscreens"}));
    EXPECT_EQ(json(requests[1].body)["events"].dictionary().keys(), (std::vector<std::string>{"session"}));
}

TEST_F(TambletAnalyticsPostTest, EveryOutcomeClearsTheEventsAndOnly200Succeeds)
{
    struct Case {
        std::optional<std::string> url;
        int status;
        std::string failure; // empty: success
    };
    std::string url = server.url("/analytics.json");
    for (const Case& c :
         {Case{url, 200, ""}, Case{url, 204, "Wrong server response (204)"},
          Case{url, 500, "Wrong server response (500)"}, Case{std::nullopt, 200, "No url define"}}) {
        SCOPED_TRACE(c.failure);
        status = c.status;
        auto collector = TambletAnalytics::session();
        collector->setUrl(c.url);
        bool done = false;
        ErrorPtr error;
        collector->communicator()->sendDictionary(
            Dictionary{{"a", Value(1)}}, [&] { done = true; },
            [&](const ErrorPtr& e) {
                done = true;
                error = e;
            });
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, Wait));
        EXPECT_EQ(error ? error->domain() : "", c.failure);
        EXPECT_EQ(error ? error->code() : -1, -1);

        fileFullscreen();
        enterBackground();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return collector->backgroundTasksCount() == 0; }, Wait));
        EXPECT_TRUE(collector->events().empty());
        EXPECT_EQ(application->backgroundTaskCount(), 0u);
    }
}

TEST(TambletAnalyticsDemoTest, EnteringTheBackgroundPostsTheDocumentToTheDemoOverTls)
{
    Demo::DemoServer demo;
    Demo::DemoServer::Options options;
    options.shows = 1;
    auto addresses = demo.start(options);
    ASSERT_TRUE(addresses);
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({addresses->caFile});
    auto& promotion = demo.peer<Demo::Promotion::PromotionServer>();
    std::string appId = "0123456789abcdef01234567";
    auto collector = TambletAnalytics::session();
    collector->setUrl(std::string("https://") + Demo::Promotion::PromotionServer::DefaultHost +
                      Demo::Promotion::AdReplies::appPath(appId) + "/analytics.json");

    enterBackground();
    EXPECT_EQ(UIKit::Application::sharedApplication()->backgroundTaskCount(), 0u) << "nothing to send";
    // The post has the SDK's own 2-s time-out, which the process's first TLS connection can
    // outrun on a loaded machine (the sanitizers' build, its processors shared with other tests):
    // groups are filed and sent again, three times at most, until a post reaches the demo.
    size_t sent = 0;
    while (promotion.exchangesFor("analytics").empty() && sent < 3) {
        {
            auto session = TambletAnalyticsEventGroupSession::eventGroup();
            session->addEvent(TambletAnalyticsEventInit::event());
            session->addEvent(fetchEvent(0, 1, 200));
        }
        fileFullscreen();
        enterBackground();
        ++sent;
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return collector->backgroundTasksCount() == 0; }, Wait));
    }
    auto posts = promotion.exchangesFor("analytics");
    ASSERT_FALSE(posts.empty());
    EXPECT_LE(posts.size(), sent) << "one post each time";
    ASSERT_TRUE(posts.back().document);
    const Dictionary& document = *posts.back().document;
    EXPECT_EQ(document.keys(), (std::vector<std::string>{"device", "events"}));
    EXPECT_TRUE(document["device"]["sdk"].isDictionary());
    const Value& events = document["events"];
    EXPECT_EQ(events["session"].dictionary().keys(), (std::vector<std::string>{"init", "fetch"}));
    EXPECT_EQ(events["fullscreens"].array().size(), 1u);
    EXPECT_TRUE(collector->events().empty());
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
}

TEST(TambletAnalyticsStorageTest, StoresReadsAndDeletesDocumentsUnderDistinctIdentifiers)
{
    Testing::ManualClock clock; // the time stands still: every identifier reads the same time
    auto storage = std::make_shared<TambletAnalyticsStorage>();
    auto first = storage->storeDictionary(Dictionary{{"n", Value(1)}});
    auto second = storage->storeDictionary(Dictionary{{"n", Value(2)}});
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->size(), 40u);
    EXPECT_EQ(storage->dictionary(*second).value()["n"], Value(2));
    EXPECT_EQ(storage->storedDictionariesIds(), (std::vector<std::string>{*first, *second}));

    FileManager::defaultManager().removeItemAtPath(storage->cachePath() + "/" + *first);
    TambletAnalyticsStorage reloaded;
    EXPECT_EQ(reloaded.storedDictionariesIds(), (std::vector<std::string>{*second}))
        << "only those with a file";
    reloaded.deleteDictionary(*second);
    EXPECT_TRUE(reloaded.storedDictionariesIds().empty());
    EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(reloaded.cachePath() + "/" + *second));
}

TEST(TambletAnalyticsStorageTest, APlainFileInPlaceOfTheFolderIsReplaced)
{
    std::string path = Sandbox::cachesDirectory() + "/TambletAds/Stat";
    FileManager::defaultManager().createDirectoryAtPath(Sandbox::cachesDirectory() + "/TambletAds", true);
    ASSERT_TRUE(Data::fromString("x").writeToFile(path, true));
    TambletAnalyticsStorage storage;
    bool isDirectory = false;
    EXPECT_TRUE(FileManager::defaultManager().fileExistsAtPath(storage.cachePath(), isDirectory) &&
                isDirectory);
}

TEST_F(TambletAnalyticsPostTest, StoredDocumentsAreResentFromTheMainThreadAndDeletedWhenAnswered)
{
    auto collector = TambletAnalytics::session();
    auto storage = collector->storage();
    ASSERT_TRUE(storage->storeDictionary(Dictionary{{"n", Value(1)}}));
    ASSERT_TRUE(storage->storeDictionary(Dictionary{{"n", Value(2)}}));
    collector->sendStoredEvents();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return storage->storedDictionariesIds().empty(); }, Wait));
    EXPECT_EQ(server.requestCount(), 2u);
}
