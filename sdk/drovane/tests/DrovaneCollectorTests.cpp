#include "sdk/drovane/tests/DrovaneTestSupport.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Thread.h"
#include "platform/network/NetworkReachability.h"
#include "platform/network/URLError.h"
#include "platform/network/URLProtocol.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "sdk/drovane/DVLogger.h"
#include "testing/HostileAnswers.h"
#include "testing/LogCapture.h"

#include <gmock/gmock.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using namespace DrovaneTesting;
using Foundation::Value;

namespace {

constexpr auto Wait = std::chrono::seconds(10);

void notice(DrovaneAgentInternal& agent, const std::string& url, int status = 200, int errorCode = 0)
{
    DVTimer timer;
    timer.stopTimer();
    auto address = Foundation::URL::fromString(url);
    ASSERT_TRUE(agent.noticeResponseDataForUrl(&*address, std::nullopt, timer, status, errorCode, 100, 200,
                                               std::nullopt, std::nullopt));
}

bool waitUntil(const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + Wait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class DrovaneCollectorTest : public CollectorFixture {};

TEST_F(DrovaneCollectorTest, ConnectsOverTlsWithTwoElementsAndTenDeviceFactsAndStoresTheIdentity)
{
    auto agent = start();
    ASSERT_TRUE(agent);
    ASSERT_TRUE(collector().waitForConnects(1, Wait));
    Demo::Performance::Received connect = collector().documents().at(0);
    EXPECT_TRUE(connect.overTLS);
    EXPECT_EQ(connect.licenseKey, Token);
    EXPECT_FALSE(connect.connectTime);
    ASSERT_EQ(connect.json.count(), 2u);
    EXPECT_EQ(connect.json.at(0), Value(Foundation::Array{"Kelmora", "2.5", "ru.kelmora.Test"}));
    const Value& device = connect.json.at(1);
    ASSERT_EQ(device.count(), 10u);
    EXPECT_EQ(device.at(0).string(), "iOS");
    EXPECT_EQ(device.at(3).string(), "iOSAgent");
    EXPECT_EQ(device.at(4).string(), "1.376");
    EXPECT_EQ(device.at(5).string().size(), 36u);
    EXPECT_EQ(device.at(8).string(), "Apple");

    EXPECT_EQ(agent->crossProcessId(),
              std::optional<std::string>(Demo::Performance::Collector::CrossProcessId));
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->objectForKey("DrovaneApplicationToken").string(), Token);
    EXPECT_EQ(defaults->objectForKey("DrovaneCrossProcessId").string(),
              Demo::Performance::Collector::CrossProcessId);
    EXPECT_EQ(defaults->objectForKey("DrovaneHarvestInterval").intValue(), 10);
    EXPECT_TRUE(defaults->objectForKey("DrovaneApplicationIdentifier").isString());
    // The answer's defaults, not the start-up ones: limits it leaves out have no value.
    EXPECT_TRUE(agent->errorLimit().isNull());
    EXPECT_TRUE(agent->collectNetworkErrors());
    EXPECT_TRUE(waitUntil([&] { return agent->harvestTimerPeriod() == std::optional<double>(10); }));
}

TEST_F(DrovaneCollectorTest, RestartWithTheSameIdentityMakesNoConnectAndAnotherVersionConnectsAgain)
{
    start()->destroyAgent();
    ASSERT_EQ(collector().connectCount(), 1u);

    auto again = start();
    EXPECT_EQ(collector().connectCount(), 1u);
    EXPECT_TRUE(again->isConnected());
    again->destroyAgent();

    start("BB0123456789abcdef0123456789abcdef01234567")->destroyAgent();
    EXPECT_EQ(collector().connectCount(), 2u) << "another token connects afresh";

    useBundle("Kelmora", "2.6");
    start("BB0123456789abcdef0123456789abcdef01234567");
    EXPECT_EQ(collector().connectCount(), 3u) << "another application version connects afresh";
}

TEST_F(DrovaneCollectorTest, DataDocumentsCarryTransactionsMeasurementsAndSupportability)
{
    auto agent = start();
    notice(*agent, "http://h.example/list.json?page=2");
    auto document = agent->harvestSync(false, true);
    ASSERT_TRUE(document);
    ASSERT_TRUE(collector().waitForData(1, Wait));
    Demo::Performance::Received data = collector().documents().back();
    EXPECT_FALSE(data.connect);
    EXPECT_EQ(data.connectTime, std::optional<std::string>("1700000000"));
    EXPECT_EQ(data.json.at(0), Value(Foundation::Array{4242, 7}));
    ASSERT_EQ(data.json.at(3).count(), 1u);
    EXPECT_EQ(data.json.at(3).at(0).at(0).string(), "http://h.example/list.json");
    EXPECT_EQ(data.json.at(3).at(0).at(1).string(), "wifi");
    const Value& measurements = data.json.at(4);
    for (const char* name : {"Memory/Used", "CPU/User/Utilization", "CPU/System/Utilization",
                             "CPU/Total/Utilization", "Supportability/MobileAgent/Collector/Connect",
                             "Supportability/MobileAgent/Collector/ResponseStatusCodes/200"})
        EXPECT_TRUE(measurements.dictionary().contains(name)) << name;
    EXPECT_FALSE(measurements.dictionary().contains("Session/Duration"));
    EXPECT_GT(measurements["Memory/Used"].doubleValue(), 1.0);
    EXPECT_TRUE(agent->transactionData().empty());
    // The answer to this exchange is what the next harvest reports.
    auto metrics = agent->supportabilityMetrics();
    EXPECT_TRUE(metrics.contains("Supportability/MobileAgent/Collector/Harvest"));
    EXPECT_FALSE(metrics.contains("Supportability/MobileAgent/Collector/Connect"));
}

Foundation::Data inflate(const Foundation::Data& packed)
{
    std::vector<uint8_t> out(1 << 16);
    uLongf length = out.size();
    EXPECT_EQ(uncompress(out.data(), &length, packed.bytes(), uLong(packed.length())), Z_OK);
    out.resize(length);
    return Foundation::Data(std::move(out));
}

TEST_F(DrovaneCollectorTest, DocumentsOverFiveHundredTwelveBytesGoOutDeflated)
{
    auto agent = start();
    for (size_t size : {size_t(512), size_t(513)}) {
        Foundation::Data body = Foundation::Data::fromString(std::string(size, 'x'));
        auto request = agent->prepareJSONRequestForUrl("https://c.example/mobile/v1/data", body, 0);
        ASSERT_TRUE(request);
        std::string encoding = *request->valueForHTTPHeaderField("Content-Encoding");
        EXPECT_EQ(encoding, size == 512 ? "identity" : "deflate");
        Foundation::Data sent = *request->httpBody();
        EXPECT_EQ(encoding == "deflate" ? inflate(sent) : sent, body);
        EXPECT_EQ(*request->valueForHTTPHeaderField("Content-Type"), "application/json");
        EXPECT_FALSE(request->valueForHTTPHeaderField("X-Drovane-Connect-Time"))
            << "a timestamp of 0 sends none";
    }
    // A real harvest of 20 transactions is over the threshold: the collector inflates it.
    for (int i = 0; i < 20; ++i)
        notice(*agent, "http://h.example/item/" + std::to_string(i));
    agent->harvestSync(false, true);
    ASSERT_TRUE(collector().waitForData(1, Wait));
    EXPECT_EQ(collector().documents().back().contentEncoding, "deflate");
    EXPECT_EQ(collector().documents().back().json.at(3).count(), 20u);
}

struct AnswerRow {
    int status;
    std::string body;
    bool background;
    size_t dataDocuments; // sent by the harvest, the retry included
    size_t extraConnects; // the retry connects afresh
    bool putBack;         // the transaction waits for the next harvest
    bool cleared;         // the connection is gone afterwards
    bool disabled;
};

TEST_F(DrovaneCollectorTest, EveryCollectorAnswerIsHandledAsItsRowSays)
{
    const AnswerRow rows[] = {
        {200, "", false, 1, 0, false, false, false},
        {401, "", false, 2, 1, true, true, false},
        {450, "", false, 2, 1, true, true, false},
        {401, "", true, 1, 0, true, true, false},
        {403, " DISABLE_DROVANE\n", false, 1, 0, false, false, true},
        {403, "disable_drovane", false, 1, 0, true, false, false},
        {413, "", false, 2, 1, false, true, false},
        {415, "", false, 2, 1, false, true, false},
        {503, "", false, 1, 0, true, false, false},
    };
    for (const AnswerRow& row : rows) {
        SCOPED_TRACE(Foundation::format("status %d body '%@' background %d", row.status, row.body,
                                        int(row.background)));
        collector().setDataAnswer(200);
        auto agent = start();
        agent->clearServerState();
        agent->connectSync();
        notice(*agent, "http://h.example/row");
        collector().setDataAnswer(row.status, row.body);
        size_t connects = collector().connectCount();
        size_t data = collector().dataCount();
        double sentBefore = agent->lastDataSendTimestamp();
        agent->harvestSync(row.background, true);
        EXPECT_EQ(collector().dataCount() - data, row.dataDocuments);
        EXPECT_EQ(collector().connectCount() - connects, row.extraConnects);
        EXPECT_EQ(agent->transactionData().size(), row.putBack ? 1u : 0u);
        EXPECT_EQ(agent->isConnected(), !row.cleared);
        EXPECT_EQ(agent->isDisabled(), row.disabled);
        EXPECT_EQ(agent->enabled(), !row.disabled);
        EXPECT_EQ(agent->lastDataSendTimestamp() != sentBefore || row.status != 200, true);
        if (row.disabled) {
            EXPECT_FALSE(agent->harvestTimerPeriod());
            agent->destroyAgent();
            Testing::LogCapture log;
            DVLogger::setLogLevels(4);
            start()->destroyAgent();
            EXPECT_TRUE(log.contains("Agent disabled"));
            EXPECT_TRUE(log.contains("The Drovane Agent is disabled"));
            DVLogger::setLogLevels(2);
            DrovaneAgentInternal::revokePermanentDisable();
            EXPECT_TRUE(start()->enabled());
        }
        if (row.status == 503) {
            collector().setDataAnswer(200);
            agent->harvestSync(false, true);
            EXPECT_EQ(collector().documents().back().json.at(3).count(), 1u)
                << "the data put back goes out next";
        }
        if (auto live = DrovaneAgentInternal::sharedInstance())
            live->destroyAgent();
    }
}

// Fails the next data posts with a transport error before they reach the network, as the
// platform's synchronous call does when the collector's challenge goes unanswered (-1012).
class FailingDataProtocol : public Foundation::URLProtocol {
public:
    using URLProtocol::URLProtocol;

    static inline std::atomic<int> s_failuresLeft{0};
    static inline std::atomic<int> s_errorCode{0};

    static bool canInitWithRequest(const Foundation::URLRequestPtr& request)
    {
        return request->url()->path() == "/mobile/v1/data" && s_failuresLeft > 0;
    }
    void startLoading() override
    {
        --s_failuresLeft;
        client()->didFailWithError(*this, Foundation::urlError(s_errorCode, request()->url()));
    }
    void stopLoading() override {}
};

struct TransportRow {
    int errorCode;
    bool background;
    size_t dataDocuments; // reaching the collector: only a retry does
    size_t extraConnects; // the retry connects afresh
    bool putBack;
    bool cleared;
};

TEST_F(DrovaneCollectorTest, TransportErrorsOfTheDataExchangeAreHandledAsTheirRowsSay)
{
    const TransportRow rows[] = {
        // A session reset: cleared, and the one retry connects again and delivers.
        {Foundation::URLErrorUserCancelledAuthentication, false, 1, 1, false, false},
        // The same in the background: cleared, no retry, the data waits.
        {Foundation::URLErrorUserCancelledAuthentication, true, 0, 0, true, true},
        // Any other transport error keeps the connection and the data.
        {Foundation::URLErrorTimedOut, false, 0, 0, true, false},
    };
    auto failing = Foundation::URLProtocol::classOf<FailingDataProtocol>("FailingDataProtocol");
    Foundation::URLProtocol::registerClass(failing);
    for (const TransportRow& row : rows) {
        SCOPED_TRACE(Foundation::format("error %d background %d", row.errorCode, int(row.background)));
        auto agent = start();
        ASSERT_TRUE(agent->connectSync());
        notice(*agent, "http://h.example/reset");
        FailingDataProtocol::s_errorCode = row.errorCode;
        FailingDataProtocol::s_failuresLeft = 1;
        size_t connects = collector().connectCount();
        size_t data = collector().dataCount();
        Testing::LogCapture log;
        agent->harvestSync(row.background, true);
        EXPECT_EQ(FailingDataProtocol::s_failuresLeft, 0);
        EXPECT_EQ(collector().dataCount() - data, row.dataDocuments);
        EXPECT_EQ(collector().connectCount() - connects, row.extraConnects);
        EXPECT_EQ(agent->transactionData().size(), row.putBack ? 1u : 0u);
        EXPECT_EQ(agent->isConnected(), !row.cleared);
        EXPECT_EQ(Foundation::UserDefaults::standardUserDefaults()->objectForKey("DrovaneDataToken").isNull(),
                  row.cleared);
        const char* line = row.errorCode == Foundation::URLErrorUserCancelledAuthentication
                               ? "harvest response session reset: %i"
                               : "network failure sending data to drovane: %i";
        EXPECT_TRUE(log.contains(Foundation::format(line, row.errorCode)));
        // Without a retry, the next harvest reports the failed exchange by its error code.
        if (row.dataDocuments == 0) {
            EXPECT_TRUE(agent->supportabilityMetrics().contains(
                Foundation::format("%@%d", DVSupportability::ErrorCodePrefix, row.errorCode)));
        }
        agent->destroyAgent();
    }
    Foundation::URLProtocol::unregisterClass(failing);
}

TEST_F(DrovaneCollectorTest, OnSystemFourOrOlderTheStartOnlyWritesItsConsoleLine)
{
    const std::pair<const char*, bool> rows[] = {{"4.3.5", false}, {"3.1", false}, {"5.0", true}};
    DVLogger::setLogLevels(15);
    for (const auto& [version, starts] : rows) {
        SCOPED_TRACE(version);
        auto profile = System::DeviceProfile::current();
        profile.systemVersion = version;
        System::DeviceProfile::setCurrent(profile);
        Testing::LogCapture log;
        auto agent = start();
        EXPECT_EQ(agent != nullptr, starts);
        EXPECT_EQ(log.contains("Drovane: Cowardly avoiding initialization on pre-iOS 5 device"), !starts);
        if (starts) {
            agent->destroyAgent();
            continue;
        }
        EXPECT_EQ(log.lines().size(), 1u) << "nothing through the agent's logger";
        EXPECT_EQ(DrovaneAgentInternal::sharedInstance(), nullptr);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(collector().connectCount(), 1u) << "only the start on system 5 connects";
}

TEST_F(DrovaneCollectorTest, ADeliveredHarvestMovesTheSendTimeAndTheCpuBaseline)
{
    auto agent = start();
    double sentBefore = agent->lastDataSendTimestamp();
    // Some processor time, so the baseline has somewhere to move.
    volatile double sink = 0;
    for (int i = 0; i < 3000000; ++i)
        sink = sink + i * 0.5;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    agent->harvestSync(false, true);
    EXPECT_GT(agent->lastDataSendTimestamp(), sentBefore);
    EXPECT_GT(agent->lastCpuTime().utime + agent->lastCpuTime().stime, 0.0);
}

TEST_F(DrovaneCollectorTest, TheBackgroundHarvestAddsTheSessionDurationAndEndsItsTask)
{
    auto agent = start();
    notice(*agent, "http://h.example/bg");
    auto application = UIKit::Application::sharedApplication();
    agent->applicationDidEnterBackground();
    ASSERT_TRUE(collector().waitForData(1, Wait));
    EXPECT_TRUE(collector().documents().back().json.at(4).dictionary().contains("Session/Duration"));
    EXPECT_TRUE(waitUntil([&] { return application->backgroundTaskCount() == 0; }));
}

TEST_F(DrovaneCollectorTest, WithoutMultitaskingEnteringTheBackgroundClearsTheData)
{
    auto profile = System::DeviceProfile::current();
    profile.multitaskingSupported = false;
    System::DeviceProfile::setCurrent(profile);
    auto agent = start();
    notice(*agent, "http://h.example/gone");
    agent->applicationDidEnterBackground();
    EXPECT_TRUE(agent->transactionData().empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(collector().dataCount(), 0u);
}

TEST_F(DrovaneCollectorTest, NoLogLineAndNoLogFileHoldsTheApplicationToken)
{
    DVLogger::setLogLevels(15);
    DVLogger::setLogTargets(DVLogger::TargetConsole | DVLogger::TargetFile);
    Testing::LogCapture log;
    collector().setConnectStatus(500);
    auto agent = start();
    collector().setConnectStatus(200);
    agent->connectSync();
    collector().setDataAnswer(401);
    notice(*agent, "http://h.example/secret");
    agent->harvestSync(false, true);

    bool sawHeaders = false;
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(Token), std::string::npos) << line;
        sawHeaders = sawHeaders || line.find("X-App-License-Key") != std::string::npos;
    }
    EXPECT_TRUE(sawHeaders) << "the failed connect logs its request headers";
    std::ifstream file(*DVLogger::logFilePath());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("X-App-License-Key"), std::string::npos);
    EXPECT_EQ(text.str().find(Token), std::string::npos);
}

// An address's user part may hold a password: the agent keeps and sends every address without
// it, logs none, and the collector prints none of a document that carries one all the same.
TEST_F(DrovaneCollectorTest, NoRecordLogLineOrCollectorLineHoldsTheUserPartOfAnAddress)
{
    DVLogger::setLogLevels(15);
    DVLogger::setLogTargets(DVLogger::TargetConsole);
    Testing::LogCapture log;
    auto agent = start();
    agent->setState({{"data_token", 1}, {"cross_process_id", "x"}, {"collect_network_errors", true}});
    notice(*agent, "http://alice:s3cretPW@h.example/v5/getAds.do?x=1", 500);
    notice(*agent, "http://alice:s3c;retPW@h.example/gone", 0, -1004);
    ASSERT_EQ(agent->transactionData().size(), 2u);
    EXPECT_EQ(agent->transactionData()[0]->objectAtIndex(0).string(), "http://h.example/v5/getAds.do");
    EXPECT_EQ(agent->transactionData()[1]->objectAtIndex(0).string(), "http://h.example/gone");
    ASSERT_EQ(agent->errorData().size(), 1u);
    EXPECT_EQ(agent->errorData()[0]->objectAtIndex(0).string(), "http://h.example/v5/getAds.do");
    ASSERT_TRUE(agent->harvestSync(false, true));
    ASSERT_TRUE(collector().waitForData(1, Wait));
    Demo::Performance::Received data = collector().documents().back();
    EXPECT_EQ(data.json.at(3).count(), 2u);
    EXPECT_EQ(data.json.at(5).count(), 1u);

    // A document sent by another agent, with the user part in its transaction's address.
    std::string document = R"([[1,2],["iOS","6.1","iPad2,1","iOSAgent","1.376","d","","","Apple",""],1,)"
                           R"([["http://bob:t0pS3cret@h.example/a","wifi",0.1,200,0,1,2,null]],{},[]])";
    Demo::Performance::Collector::Answer answer = collector().receive({.body = document});
    EXPECT_EQ(answer.status, 200);
    EXPECT_THAT(answer.logLine, testing::HasSubstr("http://h.example/a 200"));
    for (const std::string& line : log.lines())
        for (const char* secret : {"s3c", "alice", "t0pS3cret", "bob"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(DrovaneCollectorTest, RestartingTheHarvestTimerFromTwoThreadsLeavesOneTimerAndEndsThePreviousThreads)
{
    auto agent = start();
    std::vector<std::shared_ptr<Foundation::Thread>> threads;
    for (int round = 0; round < 20; ++round) {
        std::thread other([&] { agent->startHarvestTimer(); });
        agent->startHarvestTimer();
        other.join();
        threads.push_back(agent->harvestThread());
    }
    auto last = agent->harvestThread();
    EXPECT_TRUE(waitUntil([&] { return agent->harvestTimerPeriod().has_value(); }));
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& thread : threads)
            if (thread != last && !thread->isFinished())
                return false;
        return true;
    })) << "every previous harvest thread ends its loop";
    EXPECT_EQ(DrovaneAgentInternal::liveHarvestTimerCount(), 1u);
}

} // namespace

// At the application's termination a harvest under way ends before the notification returns
// (the process's exit must not tear down what it reads), one not yet begun is dropped, the
// harvest timer and its thread stop, and no harvest starts any more.
TEST_F(DrovaneCollectorTest, TerminationWaitsForTheHarvestUnderWayAndStartsNoOther)
{
    auto agent = start();
    ASSERT_TRUE(collector().waitForConnects(1, Wait));
    ASSERT_TRUE(waitUntil([&] { return agent->harvestTimerPeriod().has_value(); }));
    auto thread = agent->harvestThread();
    notice(*agent, "http://h.example/list.json?page=2");
    agent->harvest();
    Foundation::NotificationCenter::defaultCenter().post(UIKit::ApplicationWillTerminateNotification);
    const size_t atReturn = collector().dataCount();
    EXPECT_FALSE(agent->harvestTimerPeriod());
    EXPECT_TRUE(waitUntil([&] { return thread->isFinished(); }));

    notice(*agent, "http://h.example/list.json?page=3");
    agent->harvest();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(collector().dataCount(), atReturn) << "no harvest went on or began after the return";
}

namespace {

// A collector whose connect answer never ends well: the exchange, on the harvest's worker, fails
// as a transport error ("Connect Error"), the agent stays unconnected for the next harvest to try,
// and the answer costs neither memory nor the main loop.
class DrovaneHostileCollectorTest : public testing::TestWithParam<Testing::HostileCase> {
protected:
    void SetUp() override
    {
        prepareProcess();
        useBundle("Kelmora");
    }
    void TearDown() override
    {
        if (auto agent = DrovaneAgentInternal::sharedInstance())
            agent->destroyAgent();
        SystemConfiguration::NetworkReachability::setOverride(std::nullopt);
    }
};

TEST_P(DrovaneHostileCollectorTest, TheConnectFailsAsATransportErrorAndLeavesTheAgentUnconnected)
{
    const Testing::HostileCase& hostile = GetParam();
    Testing::HttpServer collector;
    Testing::serveHostile(collector, "/mobile/v1/connect", hostile.answer, "application/json");
    ASSERT_TRUE(collector.start());
    // Before the start: the agent's timers read the trickle's manual clock from their first.
    Testing::HostileRun run(hostile);
    // Started offline, so the start's own connect (on the calling thread in test mode) waits.
    SystemConfiguration::NetworkReachability::setOverride(0);
    DrovaneAgentInternal::startWithApplicationToken(Token, "127.0.0.1:" + std::to_string(collector.port()),
                                                    false);
    SystemConfiguration::NetworkReachability::setOverride(std::nullopt);
    auto agent = DrovaneAgentInternal::sharedInstance();
    ASSERT_TRUE(agent);
    agent->shutdown(); // no timer harvest while the trickle's clock jumps
    ASSERT_EQ(collector.requestCount(), 0u);

    Testing::LogCapture log;
    std::atomic<bool> done{false};
    std::optional<DrovaneConnectInfo> info;
    Dispatch::Queue::global().async([&] {
        info = agent->connectSync();
        done = true;
    });
    ASSERT_TRUE(run.waitUntil([&] { return done.load(); }, DrovaneAgentInternal::CollectorExchangeTimeLimit));
    EXPECT_FALSE(info);
    EXPECT_FALSE(agent->isConnected());
    EXPECT_TRUE(log.contains("Connect Error"));
    EXPECT_TRUE(log.contains(run.limitLogLine(DrovaneAgentInternal::CollectorExchangeTimeLimit)));
    run.expectWithin(32, 0.1, std::string("collector connect: ") + hostile.name);
}

INSTANTIATE_TEST_SUITE_P(Answers, DrovaneHostileCollectorTest, testing::ValuesIn(Testing::hostileCases()),
                         [](const auto& info) { return Testing::hostileCaseName(info.param); });

} // namespace
