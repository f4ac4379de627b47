#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Foundation;

namespace {

class Sender : public Object {};

TEST(NotificationCenterTest, ObserversFilterByNameAndSender)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    auto a = std::make_shared<Sender>();
    auto b = std::make_shared<Sender>();
    int anySender = 0, onlyA = 0, allNames = 0;
    auto o1 = center.addObserver("changed", {}, [&](const Notification&) { ++anySender; });
    auto o2 = center.addObserver("changed", Value(a), [&](const Notification& n) {
        EXPECT_EQ(n.object.object(), a);
        ++onlyA;
    });
    auto o3 = center.addObserver("", {}, [&](const Notification&) { ++allNames; });
    center.post("changed", Value(a));
    center.post("changed", Value(b));
    center.post("other");
    EXPECT_EQ(anySender, 2);
    EXPECT_EQ(onlyA, 1);
    EXPECT_EQ(allNames, 3);

    // Payload notifications carry a dictionary as their object.
    Value payload(Dictionary{{"type", 1}, {"id", 42}});
    Value received;
    auto o4 = center.addObserver("successfulDownloadNotification", {},
                                 [&](const Notification& n) { received = n.object; });
    center.post("successfulDownloadNotification", payload);
    EXPECT_EQ(received["id"].intValue(), 42);
}

TEST(NotificationCenterTest, TokensAndOwnersRemoveTheirRegistrations)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    int count = 0;
    {
        auto token = center.addObserver("ping", {}, [&](const Notification&) { ++count; });
        center.post("ping");
    }
    center.post("ping");
    EXPECT_EQ(count, 1);

    int owner = 0;
    center.addObserver(&owner, "ping", {}, [&](const Notification&) { ++count; });
    center.addObserver(&owner, "pong", {}, [&](const Notification&) { ++count; });
    center.post("ping");
    center.removeObserver(&owner, "ping");
    center.post("ping");
    center.post("pong");
    center.removeObserver(&owner);
    center.post("pong");
    EXPECT_EQ(count, 3);
}

// A sender that observes something itself until it goes.
class ObservingSender : public Object {
public:
    NotificationCenter::Observer own =
        NotificationCenter::defaultCenter().addObserver("Own", Value(), [](const Notification&) {});
};

TEST(NotificationCenterTest, RemovingTheRegistrationThatHeldASendersLastReferenceLetsTheSenderRemoveItsOwn)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    auto sender = std::make_shared<ObservingSender>();
    NotificationCenter::Observer watcher =
        center.addObserver("Ping", Value(sender), [](const Notification&) {});
    sender.reset(); // the registration holds the sender now
    watcher.remove();
    EXPECT_FALSE(center.hasObserver("Own", Value()));
}

TEST(NotificationCenterTest, AnObserverRemovedDuringAPostIsNotCalled)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    NotificationCenter::Observer second;
    int secondCalls = 0;
    auto first = center.addObserver("x", {}, [&](const Notification&) { second.remove(); });
    second = center.addObserver("x", {}, [&](const Notification&) { ++secondCalls; });
    center.post("x");
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenterTest, QueueObserversRunOnTheirQueueWhileThePosterWaits)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    bool ranOnMain = false;
    auto observer = center.addObserver(
        "fromWorker", {}, [&](const Notification&) { ranOnMain = Thread::isMainThread(); },
        OperationQueue::mainQueue());
    std::atomic<bool> posted{false};
    Thread::detachNewThread([&] {
        center.post("fromWorker");
        posted = true; // the post returns only after the observer ran
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return posted.load(); }));
    EXPECT_TRUE(ranOnMain);
}

} // namespace
