#include "libs/http/Reachability.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <vector>

using SystemConfiguration::NetworkReachability;

namespace {

constexpr auto Transient = NetworkReachability::FlagsTransientConnection;
constexpr auto Reachable = NetworkReachability::FlagsReachable;
constexpr auto ConnectionRequired = NetworkReachability::FlagsConnectionRequired;
constexpr auto OnTraffic = NetworkReachability::FlagsConnectionOnTraffic;
constexpr auto Intervention = NetworkReachability::FlagsInterventionRequired;
constexpr auto OnDemand = NetworkReachability::FlagsConnectionOnDemand;
constexpr auto Local = NetworkReachability::FlagsIsLocalAddress;
constexpr auto Direct = NetworkReachability::FlagsIsDirect;
constexpr auto WWAN = NetworkReachability::FlagsIsWWAN;

class ReachabilityTest : public ::testing::Test {
protected:
    void TearDown() override { NetworkReachability::setOverride(std::nullopt); }
};

TEST_F(ReachabilityTest, StatusFollowsTheFlagsTable)
{
    auto host = Reachability::reachabilityWithHostName("example.org");
    auto wifi = Reachability::reachabilityForLocalWiFi();
    ASSERT_TRUE(host && wifi);
    struct Case {
        Reachability::Flags flags;
        NetworkStatus host;
        NetworkStatus localWiFi;
    };
    const Case cases[] = {
        {0, ReachabilityStatusNone, ReachabilityStatusNone},
        {WWAN | Direct, ReachabilityStatusNone, ReachabilityStatusNone}, // not reachable wins
        {Reachable, ReachabilityStatusWiFi, ReachabilityStatusNone},
        {Reachable | Direct, ReachabilityStatusWiFi, ReachabilityStatusWiFi},
        {Reachable | WWAN, ReachabilityStatusWWAN, ReachabilityStatusNone},
        {Reachable | WWAN | Direct, ReachabilityStatusWWAN, ReachabilityStatusWiFi},
        {Reachable | Transient | ConnectionRequired, ReachabilityStatusNone, ReachabilityStatusNone},
        {Reachable | Local | Direct | Transient | ConnectionRequired, ReachabilityStatusNone,
         ReachabilityStatusWiFi},
        {Reachable | Transient, ReachabilityStatusWiFi, ReachabilityStatusNone},
        {Reachable | Transient | ConnectionRequired | OnDemand, ReachabilityStatusWiFi,
         ReachabilityStatusNone},
        {Reachable | Local | Direct, ReachabilityStatusWiFi, ReachabilityStatusWiFi},
        {Reachable | ConnectionRequired, ReachabilityStatusWiFi, ReachabilityStatusNone},
        {Reachable | ConnectionRequired | OnTraffic, ReachabilityStatusWiFi, ReachabilityStatusNone},
        {Reachable | Intervention, ReachabilityStatusNone, ReachabilityStatusNone},
        {Reachable | OnTraffic, ReachabilityStatusNone, ReachabilityStatusNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(host->networkStatusForFlags(c.flags), c.host);
        EXPECT_EQ(wifi->networkStatusForFlags(c.flags), c.localWiFi);
    }
}

TEST_F(ReachabilityTest, QueriesReadThePlatformFlags)
{
    auto internet = Reachability::reachabilityForInternetConnection();
    ASSERT_TRUE(internet);
    struct Case {
        Reachability::Flags flags;
        NetworkStatus status;
        bool reachable, viaWWAN, viaWiFi, connectionRequired, onDemand, intervention;
    };
    const Case cases[] = {
        {0, ReachabilityStatusNone, false, false, false, false, false, false},
        {Reachable | WWAN, ReachabilityStatusWWAN, true, true, false, false, false, false},
        {Reachable, ReachabilityStatusWiFi, true, false, true, false, false, false},
        {Reachable | ConnectionRequired, ReachabilityStatusWiFi, true, false, true, true, false, false},
        {Reachable | ConnectionRequired | OnTraffic, ReachabilityStatusWiFi, true, false, true, true, true,
         false},
        {ConnectionRequired | OnDemand | Intervention, ReachabilityStatusNone, false, false, false, true,
         true, true},
        {OnDemand | Intervention, ReachabilityStatusNone, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        NetworkReachability::setOverride(c.flags);
        EXPECT_EQ(internet->reachabilityFlags(), c.flags);
        EXPECT_EQ(internet->currentReachabilityStatus(), c.status);
        EXPECT_EQ(internet->isReachable(), c.reachable);
        EXPECT_EQ(internet->isReachableViaWWAN(), c.viaWWAN);
        EXPECT_EQ(internet->isReachableViaWiFi(), c.viaWiFi);
        EXPECT_EQ(internet->isConnectionRequired(), c.connectionRequired);
        EXPECT_EQ(internet->connectionRequired(), c.connectionRequired);
        EXPECT_EQ(internet->isConnectionOnDemand(), c.onDemand);
        EXPECT_EQ(internet->isInterventionRequired(), c.intervention);
    }
}

TEST_F(ReachabilityTest, KeysNameTheTarget)
{
    EXPECT_EQ(Reachability::reachabilityForInternetConnection()->key(), "InternetConnection");
    EXPECT_EQ(Reachability::reachabilityForLocalWiFi()->key(), "LocalWiFiConnection");

    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "192.168.200.7", &address.sin_addr);
    EXPECT_EQ(Reachability::reachabilityWithAddress(address)->key(), "192.168.200.7");

    sockaddr_in notIPv4{};
    notIPv4.sin_family = AF_UNIX;
    EXPECT_EQ(Reachability::reachabilityWithAddress(notIPv4), nullptr);
    EXPECT_EQ(Reachability::reachabilityWithHostName(""), nullptr);

    auto first = Reachability::reachabilityWithHostName("media.example.org");
    auto second = Reachability::reachabilityWithHostName("media.example.org");
    auto other = Reachability::reachabilityWithHostName("example.org");
    EXPECT_TRUE(first->isEqual(*second));
    EXPECT_FALSE(first->isEqual(*other));
}

TEST_F(ReachabilityTest, QueriesWithoutAReferenceRaise)
{
    Reachability empty(nullptr);
    try {
        empty.currentReachabilityStatus();
        FAIL() << "no exception";
    } catch (const Foundation::Exception& e) {
        EXPECT_EQ(e.name(), Foundation::InternalInconsistencyException);
        EXPECT_EQ(e.reason(), "currentReachabilityStatus called with NULL reachabilityRef");
    }
    EXPECT_THROW(empty.isConnectionOnDemand(), Foundation::Exception);
    EXPECT_FALSE(empty.startNotifier());
}

TEST_F(ReachabilityTest, CallbackRejectsAForeignContext)
{
    auto reference = NetworkReachability::createWithName("example.org");
    Foundation::Object notReachability;
    try {
        ReachabilityCallback(*reference, Reachable, nullptr);
        FAIL() << "no exception";
    } catch (const Foundation::Exception& e) {
        EXPECT_EQ(e.reason(), "info was NULL in ReachabilityCallback");
    }
    try {
        ReachabilityCallback(*reference, Reachable, &notReachability);
        FAIL() << "no exception";
    } catch (const Foundation::Exception& e) {
        EXPECT_EQ(e.reason(), "info was the wrong class in ReachabilityCallback");
    }
}

TEST_F(ReachabilityTest, NotifierPostsChangesOnTheStartingRunLoopUntilStopped)
{
    NetworkReachability::setOverride(Reachable);
    auto internet = Reachability::reachabilityForInternetConnection();
    std::vector<NetworkStatus> seen;
    std::vector<bool> onMainThread;
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        NetworkReachabilityChangedNotification, {}, [&](const Foundation::Notification& n) {
            auto sender = std::dynamic_pointer_cast<Reachability>(n.object.object());
            ASSERT_EQ(sender, internet);
            seen.push_back(sender->currentReachabilityStatus());
            onMainThread.push_back(Foundation::Thread::isMainThread());
        });
    ASSERT_TRUE(internet->startNotifier());

    NetworkReachability::setOverride(Reachable | WWAN);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen.back(), ReachabilityStatusWWAN);

    NetworkReachability::setOverride(0);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.back(), ReachabilityStatusNone);
    EXPECT_EQ(onMainThread, (std::vector<bool>{true, true}));

    internet->stopNotifier();
    NetworkReachability::setOverride(Reachable);
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ReachabilityTest, DestroyedObjectIsNotCalledBack)
{
    NetworkReachability::setOverride(Reachable);
    int posted = 0;
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        NetworkReachabilityChangedNotification, {}, [&](const Foundation::Notification&) { ++posted; });
    {
        auto internet = Reachability::reachabilityForInternetConnection();
        ASSERT_TRUE(internet->startNotifier());
        // Queued for the main loop while the object still lives.
        NetworkReachability::setOverride(Reachable | WWAN);
    }
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(posted, 0);
}

} // namespace
