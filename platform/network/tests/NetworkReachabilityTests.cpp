#include "platform/network/NetworkReachability.h"

#include "platform/foundation/Dispatch.h"

#include <arpa/inet.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using SystemConfiguration::NetworkReachability;
using Flags = NetworkReachability::Flags;

namespace {

constexpr Flags Local = NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsLocalAddress |
                        NetworkReachability::FlagsIsDirect;
constexpr Flags Cellular = NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsWWAN;

in_addr ipv4(const char* text)
{
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return address;
}

Flags flagsOf(const NetworkReachability& reference)
{
    Flags flags = 0xdeadbeef;
    EXPECT_TRUE(reference.getFlags(flags));
    return flags;
}

void runMainLoopBriefly()
{
    Foundation::RunLoop::main().runInMode(Foundation::DefaultRunLoopMode, 0.05, false);
}

class NetworkReachabilityTest : public ::testing::Test {
protected:
    void TearDown() override { NetworkReachability::setOverride(std::nullopt); }
};

TEST_F(NetworkReachabilityTest, LoopbackTargetsAreLocalWithoutLookup)
{
    for (const char* name : {"localhost", "LOCALHOST.", "app.localhost", "127.0.0.1", "::1"}) {
        SCOPED_TRACE(name);
        auto reference = NetworkReachability::createWithName(name);
        ASSERT_TRUE(reference);
        EXPECT_FALSE(reference->needsLookup());
        EXPECT_EQ(flagsOf(*reference), Local);
    }
    auto address = NetworkReachability::createWithAddress(ipv4("127.0.0.1"));
    ASSERT_TRUE(address);
    EXPECT_EQ(flagsOf(*address), Local);

    EXPECT_TRUE(NetworkReachability::createWithName("example.invalid")->needsLookup());
    EXPECT_FALSE(NetworkReachability::createWithName(""));
    sockaddr_un unixAddress{};
    unixAddress.sun_family = AF_UNIX;
    EXPECT_FALSE(NetworkReachability::createWithAddress(reinterpret_cast<sockaddr*>(&unixAddress)));
}

TEST_F(NetworkReachabilityTest, OtherAddressesNeedAnInterfaceBesidesLoopback)
{
    // Whatever this machine has, an outside address is never local and at most direct.
    for (const char* text : {"0.0.0.0", "169.254.0.0", "203.0.113.7"}) {
        SCOPED_TRACE(text);
        Flags flags = flagsOf(*NetworkReachability::createWithAddress(ipv4(text)));
        EXPECT_EQ(flags & NetworkReachability::FlagsIsLocalAddress, 0u);
        EXPECT_EQ(flags & ~(NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsDirect), 0u);
    }
}

TEST_F(NetworkReachabilityTest, OverrideAnswersForEveryReference)
{
    auto reference = NetworkReachability::createWithName("localhost");
    NetworkReachability::setOverride(0);
    EXPECT_EQ(flagsOf(*reference), 0u);
    NetworkReachability::setOverride(Cellular);
    EXPECT_EQ(flagsOf(*NetworkReachability::createWithName("example.invalid")), Cellular);
    EXPECT_EQ(NetworkReachability::currentOverride(), Cellular);
    NetworkReachability::setOverride(std::nullopt);
    EXPECT_EQ(flagsOf(*reference), Local);
}

TEST_F(NetworkReachabilityTest, ScheduledCallbackRunsOnTheMainLoopWhenFlagsChange)
{
    struct Call {
        Flags flags;
        void* info;
        NetworkReachability* target;
        std::thread::id thread;
    };
    std::vector<Call> calls;
    int context = 0;
    auto reference = NetworkReachability::createWithAddress(ipv4("127.0.0.1"));
    ASSERT_TRUE(reference->setCallback(
        [&](NetworkReachability& target, Flags flags, void* info) {
            calls.push_back({flags, info, &target, std::this_thread::get_id()});
        },
        &context));
    ASSERT_TRUE(reference->scheduleWithRunLoop(Foundation::RunLoop::main(), Foundation::DefaultRunLoopMode));

    NetworkReachability::setOverride(0);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return calls.size() == 1; }));
    EXPECT_EQ(calls[0].flags, 0u);
    EXPECT_EQ(calls[0].info, &context);
    EXPECT_EQ(calls[0].target, reference.get());
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());

    NetworkReachability::setOverride(Cellular);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls[1].flags, Cellular);

    // The same flags again, or back to what the machine says, after unscheduling: no call.
    NetworkReachability::setOverride(Cellular);
    runMainLoopBriefly();
    NetworkReachability::setOverride(std::nullopt);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return calls.size() == 3; }));
    EXPECT_EQ(calls[2].flags, Local);
    ASSERT_TRUE(
        reference->unscheduleFromRunLoop(Foundation::RunLoop::main(), Foundation::DefaultRunLoopMode));
    NetworkReachability::setOverride(0);
    runMainLoopBriefly();
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(NetworkReachabilityTest, CallbackCanGoToADispatchQueue)
{
    auto queue = Dispatch::Queue::createSerial("reachability");
    std::atomic<bool> onQueue{false};
    std::atomic<int> calls{0};
    auto reference = NetworkReachability::createWithName("localhost");
    reference->setCallback([&](NetworkReachability&, Flags flags, void*) {
        onQueue = queue->isCurrent() && flags == 0;
        ++calls;
    });
    reference->setDispatchQueue(queue);
    NetworkReachability::setOverride(0);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return calls == 1; }));
    EXPECT_TRUE(onQueue);
    reference->setDispatchQueue(nullptr);
}

} // namespace
