// The ad-log store against the demo's ad-log server (which reads each upload with its own copy
// of the protocol) and a scripted one: what an upload carries, which answers confirm it, what
// stays for the next resend, and what a new process's store restores, resends and trims.
#include "demo/zorvelads/AdServer.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "sdk/zorvel/ZorvelDataSenderBlockInfo.h"
#include "sdk/zorvel/ZorvelFileCache.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvelads/AdLogManager.h"
#include "sdk/zorvelads/ZorvelAdEvent.h"
#include "sdk/zorvelads/ZorvelAdLog.h"
#include "sdk/zorvelads/ZorvelAdOperations.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

using Demo::ZorvelAds::AdServer;
using Demo::ZorvelAds::LogUpload;

std::shared_ptr<ZorvelAdEvent> event(int32_t type, bool marked, Foundation::Dictionary params = {})
{
    auto made = std::make_shared<ZorvelAdEvent>(type, std::nullopt, std::move(params), 42);
    made->setToBeSent(marked);
    return made;
}

bool blockFileExists(const std::string& identifier)
{
    return Foundation::FileManager::defaultManager().fileExistsAtPath(
        ZorvelDataSenderBlockInfo(identifier, 0, std::nullopt).filePath());
}

size_t blockFileSize(const std::string& identifier)
{
    std::optional<Foundation::Data> data = ZorvelDataSenderBlockInfo(identifier, 0, std::nullopt).data();
    return data ? data->length() : 0;
}

class AdLogManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_addresses = Testing::startDemoPeer(m_demo, {});
        ASSERT_TRUE(m_addresses);
        ZorvelImpl::instance()->setupForApiKey("DEMOKEY");
        ZorvelFileCache::createInstanceWithApiKey("DEMOKEY", "115");
    }

    AdServer& peer() { return m_demo.peer<AdServer>(); }
    std::vector<Demo::ZorvelAds::Exchange> uploads() { return peer().exchangesFor("adlog"); }

    // Runs the main loop until the store has sent `count` uploads in all and has none running.
    static bool settle(const std::shared_ptr<AdLogManager>& store, const std::function<size_t()>& sent,
                       size_t count)
    {
        bool done = Foundation::RunLoop::main().runUntil(
            [&] {
                if (sent() < count)
                    return false;
                bool idle = false;
                store->queue()->sync([&] { idle = store->runningTasks().empty(); });
                return idle;
            },
            std::chrono::seconds(10));
        // A confirmation cleans the logs up on the main thread and saves on the store's queue.
        Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
        store->queue()->sync([] {});
        return done;
    }
    bool settle(const std::shared_ptr<AdLogManager>& store, size_t count)
    {
        return settle(
            store, [this] { return uploads().size(); }, count);
    }
    static std::vector<std::string> blocks(const std::shared_ptr<AdLogManager>& store)
    {
        std::vector<std::string> identifiers;
        store->queue()->sync([&] { identifiers = store->blockIdentifiers(); });
        return identifiers;
    }

    Demo::DemoServer m_demo;
    std::optional<Demo::DemoServer::Addresses> m_addresses;
};

// What events and the "sendAdLogs" action reach by default: only marked events go, under type =
// their name; a confirmed upload deletes its block and the logs it left complete.
TEST_F(AdLogManagerTest, AnUploadCarriesTheMarkedEventsAndItsSuccessDeletesTheBlock)
{
    std::shared_ptr<ZorvelAdOperations> operations = ZorvelAdOperations::current();
    operations->logAdEvent("g1", event(ZorvelAdEvent::Requested, true), true);
    operations->logAdEvent("g1", event(ZorvelAdEvent::Rendered, false), false);
    operations->logAdEvent("g1", event(ZorvelAdEvent::Clicked, true, {{"x", "1"}}), false);
    operations->logAdEvent(std::nullopt, event(ZorvelAdEvent::Unfilled, true), true);
    ASSERT_TRUE(operations->adLogFacts("g1"));
    EXPECT_GT(operations->adLogFacts("g1")->logId, 0);
    operations->sendAdLogsAsync();
    std::shared_ptr<AdLogManager> store = AdLogManager::instance();
    ASSERT_TRUE(settle(store, 1));

    Demo::ZorvelAds::Exchange sent = uploads().at(0);
    ASSERT_TRUE(sent.upload) << sent.problem;
    EXPECT_EQ(sent.status, 200);
    const LogUpload& upload = *sent.upload;
    EXPECT_EQ(upload.apiKey, "DEMOKEY");
    ASSERT_EQ(upload.logs.size(), 2u);
    EXPECT_EQ(upload.logs[0].adLogGUID, ""); // the log without a GUID
    ASSERT_EQ(upload.logs[0].events.size(), 1u);
    EXPECT_EQ(upload.logs[0].events[0].type, "unfilled");
    EXPECT_EQ(upload.logs[1].adLogGUID, "g1");
    ASSERT_EQ(upload.logs[1].events.size(), 2u);
    EXPECT_EQ(upload.logs[1].events[0].type, "requested");
    EXPECT_EQ(upload.logs[1].events[1].type, "clicked");
    EXPECT_EQ(upload.logs[1].events[1].params,
              (std::vector<std::pair<std::string, std::string>>{{"x", "1"}}));
    EXPECT_EQ(upload.logs[1].events[1].timeOffset, 42);

    EXPECT_TRUE(blocks(store).empty());
    EXPECT_TRUE(store->adLogs().empty());
}

// Every answer but a signed success keeps the block and the events in transfer; the next
// process's store restores it and sends it again, and that success deletes it.
TEST_F(AdLogManagerTest, AnUnconfirmedUploadStaysForTheNextProcessToResend)
{
    for (const char* answer : {"500", "checksum", "empty", "truncated", "failure"}) {
        SCOPED_TRACE(answer);
        size_t before = uploads().size();
        auto store = AdLogManager::load();
        store->logAdEvent("g", event(ZorvelAdEvent::Clicked, true), false);
        peer().setNext("adlog", answer);
        store->sendAdLogsAsync();
        ASSERT_TRUE(settle(store, before + 1));
        std::vector<std::string> kept = blocks(store);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(blockFileExists(kept[0]));
        ASSERT_EQ(store->adLogs().size(), 1u);
        EXPECT_TRUE(store->adLogs()[0]->adEvents().empty());
        EXPECT_NE(store->adLogs()[0]->eventsWithTransferIdentifier(kept[0]), nullptr);

        auto next = AdLogManager::load();
        ASSERT_TRUE(settle(next, before + 2));
        EXPECT_EQ(uploads().back().body, uploads()[before].body);
        EXPECT_TRUE(blocks(next).empty());
        EXPECT_FALSE(blockFileExists(kept[0]));
        EXPECT_TRUE(next->adLogs().empty());
    }
}

// A kept block goes again when the network comes back and after another upload's success.
TEST_F(AdLogManagerTest, AKeptBlockGoesAgainWhenTheNetworkComesBackAndAfterASuccess)
{
    auto store = AdLogManager::load();
    auto keepOne = [&](size_t sent) {
        store->logAdEvent("g", event(ZorvelAdEvent::Clicked, true), false);
        peer().setNext("adlog", "500");
        store->sendAdLogsAsync();
        EXPECT_TRUE(settle(store, sent));
        EXPECT_EQ(blocks(store).size(), 1u);
    };
    keepOne(1);
    ZorvelNetworkUtil::applyRawStatus(1);
    Foundation::NotificationCenter::defaultCenter().post(ZorvelNetworkStatusChangedNotification);
    ASSERT_TRUE(settle(store, 2));
    EXPECT_EQ(uploads()[1].body, uploads()[0].body);
    EXPECT_TRUE(blocks(store).empty());

    keepOne(3);
    store->logAdEvent("g", event(ZorvelAdEvent::Rendered, true), false);
    store->sendAdLogsAsync();
    ASSERT_TRUE(settle(store, 5));
    EXPECT_EQ(uploads()[4].body, uploads()[2].body);
    EXPECT_TRUE(blocks(store).empty());
    EXPECT_TRUE(store->adLogs().empty());
}

// "success" in any letter case confirms; an answer without a checksum does not.
TEST_F(AdLogManagerTest, OnlyASignedSuccessInAnyCaseConfirms)
{
    struct Case {
        const char* result;
        bool signedAnswer;
        bool confirmed;
    } cases[] = {{"SUCCESS", true, true}, {"Success", true, true}, {"success", false, false}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.result);
        Testing::HttpServer server;
        server.on("POST", "/postAdLog.do", [&](const Testing::HttpRequest&, Testing::HttpResponse& response) {
            std::string body = Demo::ZorvelAds::writeLogAnswer(each.result, {});
            response.setBody(body, "avro/binary");
            if (each.signedAnswer)
                response.headers.set("fm-checksum", Demo::ZorvelAds::checksumHeader(body));
        });
        ASSERT_TRUE(server.start());
        ZorvelNetworkUtil::setAdLogServerUrl(server.url("/postAdLog.do"));
        auto store = std::make_shared<AdLogManager>();
        store->logAdEvent("g", event(ZorvelAdEvent::Clicked, true), false);
        store->sendAdLogsAsync();
        ASSERT_TRUE(settle(
            store, [&] { return server.requestCount(); }, 1));
        EXPECT_EQ(blocks(store).empty(), each.confirmed);
    }
}

// A store restored with 250 logs keeps the 200 of the newest sessions and deletes the block
// that only the dropped logs used; the block of the kept logs is sent again.
TEST_F(AdLogManagerTest, ARestoredStoreTrimsTo200LogsAndDeletesBlocksOnlyTheDroppedUsed)
{
    // The process ends before its last upload does, so its store is never trimmed.
    struct EndsEarly : AdLogManager {
        void didCompleteAllTasks() override {}
    };
    auto store = std::make_shared<EndsEarly>();
    peer().setNext("adlog", "500");
    for (int i = 0; i < 50; ++i) {
        auto log = std::make_shared<ZorvelAdLog>(1 + i, "old" + std::to_string(i));
        log->logAdEvent(event(ZorvelAdEvent::Clicked, true));
        store->storeAdLog(log);
    }
    store->sendAdLogsAsync();
    ASSERT_TRUE(settle(store, 1));
    std::vector<std::string> oldBlocks = blocks(store);
    ASSERT_EQ(oldBlocks.size(), 1u);

    peer().setNext("adlog", "500");
    for (int i = 0; i < 200; ++i) {
        auto log = std::make_shared<ZorvelAdLog>(1000 + i, "new" + std::to_string(i));
        log->logAdEvent(event(ZorvelAdEvent::Clicked, true));
        store->storeAdLog(log);
    }
    store->sendAdLogsAsync();
    ASSERT_TRUE(settle(store, 2));
    ASSERT_EQ(blocks(store).size(), 2u);
    store->queue()->sync([&] { store->saveLogManagerSync(); });

    peer().setNext("adlog", "500");
    auto next = AdLogManager::load();
    ASSERT_TRUE(settle(next, 3));
    std::vector<std::shared_ptr<ZorvelAdLog>> logs = next->adLogs();
    ASSERT_EQ(logs.size(), AdLogManager::MaxAdLogs);
    for (const auto& log : logs)
        EXPECT_GE(log->sessionId(), 1000);
    std::vector<std::string> left = blocks(next);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0], oldBlocks[0]);
    EXPECT_FALSE(blockFileExists(oldBlocks[0]));
    EXPECT_TRUE(blockFileExists(left[0]));
    // Only the kept logs' block went again.
    EXPECT_EQ(uploads().back().body, uploads()[1].body);
}

// Events marked before a relaunch are still uploaded after it.
TEST_F(AdLogManagerTest, MarkedEventsRestoredFromTheArchiveAreUploaded)
{
    auto store = AdLogManager::load();
    store->logAdEvent("g", event(ZorvelAdEvent::Clicked, true), false);
    store->queue()->sync([&] { store->saveLogManagerSync(); });

    auto next = AdLogManager::load();
    next->sendAdLogsAsync();
    ASSERT_TRUE(settle(next, 1));
    ASSERT_TRUE(uploads()[0].upload);
    ASSERT_EQ(uploads()[0].upload->logs.size(), 1u);
    ASSERT_EQ(uploads()[0].upload->logs[0].events.size(), 1u);
    EXPECT_EQ(uploads()[0].upload->logs[0].events[0].type, "clicked");
}

// A transfer that cannot be encoded leaves no block: its events go back to pending, ahead of
// later ones, the background task ends, and the next upload carries them.
TEST_F(AdLogManagerTest, ATransferThatCannotBeEncodedGoesBackToPending)
{
    struct FailingOnce : AdLogManager {
        bool failed = false;
        std::optional<Foundation::Data> encodeRequest(const AdLogRequest::Record& record) override
        {
            if (std::exchange(failed, true))
                return AdLogManager::encodeRequest(record);
            return std::nullopt;
        }
    };
    size_t openTasks = UIKit::Application::sharedApplication()->backgroundTaskCount();
    auto store = std::make_shared<FailingOnce>();
    store->logAdEvent("g", event(ZorvelAdEvent::Requested, true), false);
    store->sendAdLogsAsync();
    store->queue()->sync([] {});
    store->logAdEvent("g", event(ZorvelAdEvent::Clicked, true), false);

    EXPECT_TRUE(blocks(store).empty());
    std::shared_ptr<ZorvelAdLog> log = store->getAdLog("g");
    EXPECT_TRUE(log->transmittedEvents().empty());
    ASSERT_EQ(log->adEvents().size(), 2u);
    EXPECT_EQ(log->adEvents()[0]->eventId(), ZorvelAdEvent::Requested);
    EXPECT_EQ(UIKit::Application::sharedApplication()->backgroundTaskCount(), openTasks);

    store->sendAdLogsAsync();
    ASSERT_TRUE(settle(store, 1));
    ASSERT_TRUE(uploads()[0].upload);
    ASSERT_EQ(uploads()[0].upload->logs.size(), 1u);
    EXPECT_EQ(uploads()[0].upload->logs[0].events.size(), 2u);
}

// Uploads asked for while one is under way join the one after it, whoever asks and however often;
// an upload with no event to send is neither stored nor posted, and the events no request would
// carry leave the logs as its confirmation would have taken them.
TEST_F(AdLogManagerTest, UploadsAskedForMeanwhileJoinTheNextAndOneWithNothingToSendIsNotMade)
{
    auto store = AdLogManager::load();
    store->logAdEvent("g", event(ZorvelAdEvent::Requested, true), false);
    store->sendAdLogsAsync();
    store->logAdEvent("g", event(ZorvelAdEvent::Clicked, true), false);
    for (int i = 0; i < 50; ++i)
        store->sendAdLogsAsync();
    ASSERT_TRUE(settle(store, 2));
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
    std::vector<Demo::ZorvelAds::Exchange> sent = uploads();
    ASSERT_EQ(sent.size(), 2u);
    std::vector<std::string> types;
    for (const auto& each : sent) {
        ASSERT_TRUE(each.upload) << each.problem;
        for (const auto& log : each.upload->logs)
            for (const auto& logged : log.events)
                types.push_back(logged.type);
        types.push_back("|");
    }
    EXPECT_EQ(types, (std::vector<std::string>{"requested", "|", "clicked", "|"}));
    EXPECT_TRUE(blocks(store).empty());

    // Events that are never sent: no upload, no block, and the log they were in goes.
    store->logAdEvent("g", event(ZorvelAdEvent::Rendered, false), false);
    for (int i = 0; i < 3; ++i)
        store->sendAdLogsAsync();
    ASSERT_TRUE(settle(store, 2));
    EXPECT_EQ(uploads().size(), 2u);
    EXPECT_TRUE(blocks(store).empty());
    EXPECT_TRUE(store->adLogs().empty());
}

// The blocks kept for a retry are bounded in number and in bytes: past either bound the oldest
// go, file and events, one line says so, and the newest stay.
TEST_F(AdLogManagerTest, KeptBlocksPastTheirBoundsDropTheOldestWithALine)
{
    Testing::HttpServer refusing;
    refusing.on("POST", "/postAdLog.do",
                [](const Testing::HttpRequest&, Testing::HttpResponse& response) { response.status = 400; });
    ASSERT_TRUE(refusing.start());
    ZorvelNetworkUtil::setAdLogServerUrl(refusing.url("/postAdLog.do"));
    struct Case {
        const char* bound;
        size_t uploads;
        size_t eventBytes;
    } cases[] = {{"in number", AdLogManager::MaxKeptBlocks + 3, 0}, {"in bytes", 12, 100 * 1024}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.bound);
        Testing::LogCapture log;
        auto store = std::make_shared<AdLogManager>();
        std::vector<std::pair<std::string, size_t>> made; // each block and its size, oldest first
        for (size_t i = 0; i < each.uploads; ++i) {
            Foundation::Dictionary params;
            if (each.eventBytes)
                params.set("pad", std::string(each.eventBytes, 'x'));
            store->logAdEvent("g", event(ZorvelAdEvent::Clicked, true, params), false);
            const size_t before = refusing.requestCount();
            store->sendAdLogsAsync();
            ASSERT_TRUE(settle(
                store, [&] { return refusing.requestCount(); }, before + 1));
            const std::string newest = blocks(store).back();
            made.emplace_back(newest, blockFileSize(newest));
        }
        // What fits, newest first.
        size_t fit = 0, bytes = 0;
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            if (fit == AdLogManager::MaxKeptBlocks || bytes + it->second > AdLogManager::MaxKeptBlockBytes)
                break;
            ++fit;
            bytes += it->second;
        }
        ASSERT_LT(fit, made.size()) << "the case goes past its bound";
        std::vector<std::string> expected;
        for (size_t i = made.size() - fit; i < made.size(); ++i)
            expected.push_back(made[i].first);
        EXPECT_EQ(blocks(store), expected);
        for (size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(blockFileExists(made[i].first), i >= made.size() - fit) << i;
        ASSERT_TRUE(store->getAdLog("g"));
        EXPECT_EQ(store->getAdLog("g")->transmittedEvents().size(), fit) << "the dropped blocks' events go";
        EXPECT_TRUE(log.contains("kept for a retry are past the bound of 64 blocks and 1048576 bytes"));
    }
}

} // namespace

namespace AdLogEventBounds {

// An event whose offset tells the order it was logged in, marked or not, with `pad` bytes of
// parameters.
std::shared_ptr<ZorvelAdEvent> numbered(size_t n, bool marked, size_t pad)
{
    Foundation::Dictionary params;
    if (pad)
        params.set("pad", std::string(pad, 'x'));
    auto made = std::make_shared<ZorvelAdEvent>(ZorvelAdEvent::AsyncNotification, std::nullopt,
                                                std::move(params), int64_t(n));
    made->setToBeSent(marked);
    return made;
}

// What a store's logs hold beside the blocks: in all, and per log with their events' offsets.
struct Holding {
    ZorvelAdLog::Held all;
    std::map<std::string, std::vector<int64_t>> offsets, marked;
    size_t largestEvents = 0, largestBytes = 0;
    explicit Holding(const AdLogManager& store)
    {
        for (const auto& log : store.adLogs()) {
            all.events += log->held().events;
            all.bytes += log->held().bytes;
            largestEvents = std::max(largestEvents, log->held().events);
            largestBytes = std::max(largestBytes, log->held().bytes);
            for (const auto& event : log->adEvents()) {
                offsets[log->guid().value_or("")].push_back(event->sessionStartTimeOffset());
                if (event->toBeSent())
                    marked[log->guid().value_or("")].push_back(event->sessionStartTimeOffset());
            }
        }
    }
};

// The events the logs hold are bounded per ad and in all, in number and in bytes. Past a bound
// the events no rule marked go first, then the oldest, and one line says so for each log and one
// for all; what a rule marked stays while unmarked events are there to go, and the newest stay.
TEST(AdLogEventBoundTest, EventsPastTheirBoundsGoUnmarkedFirstThenTheOldestWithALine)
{
    struct Case {
        const char* bound;
        size_t guids, perGuid, pad;
        size_t markedEvery; // every that many an event is marked (with no pad); 0: none
        size_t adLines, allLines;
        bool markedAllKept;
    } cases[] = {
        // 6,000 events of 10 KB, one in 100 marked: the 60-s storm of one ad.
        {"per ad, in bytes", 1, 6000, 10 * 1024, 100, 1, 0, true},
        {"per ad, in number", 1, 3000, 0, 50, 1, 0, true},
        // Eight ads of 40 events of 10 KB: each under its own bound, past the one in all.
        {"in all, in bytes", 8, 40, 10 * 1024, 10, 0, 1, true},
        {"in all, in number", 12, 400, 0, 40, 0, 1, true},
        // All marked: the oldest go.
        {"per ad, all marked", 1, 600, 0, 1, 1, 0, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.bound);
        Testing::LogCapture lines;
        auto store = std::make_shared<AdLogManager>();
        std::map<std::string, std::vector<int64_t>> markedLogged;
        size_t n = 0;
        for (size_t i = 0; i < each.perGuid; ++i)
            for (size_t g = 0; g < each.guids; ++g, ++n) {
                const std::string guid = "g" + std::to_string(g);
                const bool marked = each.markedEvery && i % each.markedEvery == 0;
                store->logAdEvent(guid, numbered(n, marked, marked ? 0 : each.pad), false);
                if (marked)
                    markedLogged[guid].push_back(int64_t(n));
            }
        const Holding held(*store);
        EXPECT_LE(held.largestEvents, AdLogManager::MaxKeptEventsPerAd);
        EXPECT_LE(held.largestBytes, AdLogManager::MaxKeptEventBytesPerAd);
        EXPECT_LE(held.all.events, AdLogManager::MaxKeptEvents);
        EXPECT_LE(held.all.bytes, AdLogManager::MaxKeptEventBytes);
        ASSERT_EQ(held.offsets.size(), each.guids);
        for (size_t g = 0; g < each.guids; ++g) {
            const std::vector<int64_t>& kept = held.offsets.at("g" + std::to_string(g));
            EXPECT_EQ(kept.back(), int64_t(n - each.guids + g)) << "the newest stays";
            if (each.markedAllKept) {
                EXPECT_EQ(held.marked.at("g" + std::to_string(g)), markedLogged["g" + std::to_string(g)]);
            } else {
                // The kept are the newest, in order.
                for (size_t k = 1; k < kept.size(); ++k)
                    EXPECT_EQ(kept[k], kept[k - 1] + 1);
            }
        }
        EXPECT_EQ(lines.count("past its bound of 512 events and 524288 bytes"), each.adLines);
        EXPECT_EQ(lines.count("past their bound of 4096 events and 2097152 bytes in all"), each.allLines);
    }
}

// The unmarked events of an ad whose page was stopped go, pending or in a transfer (which keeps
// its entry); its marked ones, its log and the other ads' events stay.
TEST(AdLogEventBoundTest, AStoppedAdsUnmarkedEventsGoWithIt)
{
    auto store = std::make_shared<AdLogManager>();
    auto log = std::make_shared<ZorvelAdLog>(1, "stopped");
    store->storeAdLog(log);
    store->logAdEvent("stopped", numbered(0, true, 0), false);
    store->logAdEvent("stopped", numbered(1, false, 100), false);
    log->pushEventsForTransferWithIdentifier("T");
    store->logAdEvent("stopped", numbered(2, false, 100), false);
    store->logAdEvent("stopped", numbered(3, true, 0), false);
    store->logAdEvent("other", numbered(4, false, 100), false);
    EXPECT_EQ(store->getAdLog("stopped")->held().events, 3u)
        << "the marked one in transfer goes with its block";

    store->forgetEventsNotToBeSent("stopped");
    std::shared_ptr<ZorvelAdLog> left = store->getAdLog("stopped");
    ASSERT_TRUE(left);
    ASSERT_EQ(left->adEvents().size(), 1u);
    EXPECT_EQ(left->adEvents()[0]->sessionStartTimeOffset(), 3);
    ASSERT_TRUE(left->eventsWithTransferIdentifier("T"));
    ASSERT_EQ(left->eventsWithTransferIdentifier("T")->size(), 1u);
    EXPECT_EQ(left->eventsWithTransferIdentifier("T")->at(0)->sessionStartTimeOffset(), 0);
    EXPECT_EQ(left->held().events, 1u);
    EXPECT_EQ(store->getAdLog("other")->adEvents().size(), 1u);
}

// A store saved before its events were bounded is bounded as it is loaded, with its line, and
// what it saves then is small.
TEST(AdLogEventBoundTest, AStoreSavedWithoutTheBoundIsBoundedWhenLoaded)
{
    ZorvelImpl::instance()->setupForApiKey("DEMOKEY");
    ZorvelFileCache::createInstanceWithApiKey("DEMOKEY", "115");
    auto store = std::make_shared<AdLogManager>();
    auto log = std::make_shared<ZorvelAdLog>(1, "old");
    store->storeAdLog(log);
    // Grown behind the store's back, as the store of a build without the bound grew.
    for (size_t n = 0; n < 3000; ++n)
        log->logAdEvent(numbered(n, n % 100 == 0, n % 100 == 0 ? 0 : 1024));
    const std::string path = ZorvelFileCache::instance()->createFilePath(AdLogManager::FileCacheKey, true);
    store->queue()->sync([&] { store->saveLogManagerSync(); });
    const uintmax_t before = std::filesystem::file_size(path);

    Testing::LogCapture lines;
    auto next = AdLogManager::load();
    const Holding held(*next);
    EXPECT_LE(held.largestEvents, AdLogManager::MaxKeptEventsPerAd);
    EXPECT_LE(held.largestBytes, AdLogManager::MaxKeptEventBytesPerAd);
    EXPECT_EQ(held.marked.at("old").size(), 30u);
    EXPECT_EQ(held.offsets.at("old").back(), 2999);
    EXPECT_EQ(lines.count("past its bound of 512 events and 524288 bytes"), 1u);
    next->queue()->sync([&] { next->saveLogManagerSync(); });
    const uintmax_t after = std::filesystem::file_size(path);
    std::printf("a store saved without the bound: %ju bytes, saved again once loaded: %ju bytes\n", before,
                after);
    EXPECT_LE(after, AdLogManager::MaxKeptEventBytesPerAd + 64 * 1024);
}

} // namespace AdLogEventBounds
