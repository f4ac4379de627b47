#include "sdk/bekloft/BKLogManager.h"
#include "sdk/bekloft/BKMessagePack.h"
#include "sdk/bekloft/BKSessionManager.h"
#include "sdk/bekloft/tests/BekloftTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using BekloftTesting::drainSDKQueue;
using BekloftTesting::eventsInFile;
using BekloftTesting::logged;
using BekloftTesting::Token;
using Foundation::Array;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

class BKSessionManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Foundation::Clock::installManual(1765670400.0); }
    void TearDown() override
    {
        drainSDKQueue();
        Foundation::Clock::uninstallManual();
    }

    // The manager lives on the SDK queue, as Bekloft drives it.
    static void onSDKQueue(const std::function<void()>& block) { bk_sync_on_sdk_queue(block); }

    static std::shared_ptr<BKSessionManager> newManager() { return std::make_shared<BKSessionManager>(); }

    // Every event the manager queued, high-priority files first, in the order of appending.
    static Array queuedEvents(const BKSessionManager& manager)
    {
        drainSDKQueue();
        Array events;
        const auto& queue = *manager.eventManager();
        for (const auto* list : {&queue.queuePathsHighPriority(), &queue.queuePaths()})
            for (const auto& path : *list)
                for (const auto& event : eventsInFile(path))
                    events.push_back(event);
        return events;
    }

    static Array eventsOfType(const Array& events, const std::string& type)
    {
        Array found;
        for (const auto& event : events)
            if (event["type"] == Value(type))
                found.push_back(event);
        return found;
    }

    static void writePermissions(bool valid)
    {
        char flag = valid ? 1 : 0;
        Dictionary permissions{{"valid", Value(flag)},
                               {"send_checkpoints", Value(flag)},
                               {"send_crashes", Value(flag)},
                               {"send_logs", Value(flag)}};
        ASSERT_TRUE(BKMessagePack::pack(Value(permissions))
                        ->data()
                        .writeToFile(bk_cache_directory() + "/permissions.mpack", false));
    }

    static Foundation::Data packed(const Value& value) { return BKMessagePack::pack(value)->data(); }
};

} // namespace

TEST_F(BKSessionManagerTest, TheFirstSessionEverIsRecordedAtHighPriorityEvenWithAnInvalidToken)
{
    writePermissions(false);
    auto manager = newManager();
    ASSERT_FALSE(manager->applicationTokenValid());
    onSDKQueue([&] { manager->startSession(true); });
    ASSERT_TRUE(manager->sessionID());
    Array events = queuedEvents(*manager);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], Value("session_start"));
    EXPECT_EQ(events[0]["first_session"], Value(true));
    EXPECT_EQ(events[0]["manual"], Value(true));
    EXPECT_EQ(events[0]["session_id"], Value(*manager->sessionID()));
    EXPECT_EQ(events[0]["sequence_number"], Value(0));
    EXPECT_EQ(manager->eventManager()->queuePathsHighPriority().size(), 1u);
    EXPECT_TRUE(
        Foundation::UserDefaults::standardUserDefaults()->boolForKey("com.bekloftapp.had-first-session"));
}

TEST_F(BKSessionManagerTest, LaterSessionsAreNotFirstAndPastTheKeepAliveTimeGetANewIdentifier)
{
    auto manager = newManager();
    onSDKQueue([&] { manager->startSession(false); });
    std::string first = *manager->sessionID();
    onSDKQueue([&] { manager->endSession(false); });
    Foundation::Clock::advance(BKSessionManager::DefaultKeepAliveTimeout + 1);
    onSDKQueue([&] { manager->startSession(false); });
    EXPECT_NE(*manager->sessionID(), first);
    Array starts = eventsOfType(queuedEvents(*manager), "session_start");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_TRUE(starts[0]["first_session"].boolValue());
    EXPECT_FALSE(starts[1].dictionary().contains("first_session"));
    EXPECT_FALSE(starts[1].dictionary().contains("manual"));
    EXPECT_EQ(starts[1]["sequence_number"], Value(0)) << "a new session numbers from 0";
}

// Events recorded between two fragments join the session once, at the continuation.
TEST_F(BKSessionManagerTest, ContinuingKeepsTheSessionAndSendsWhatWasRecordedBetweenOnce)
{
    auto manager = newManager();
    onSDKQueue([&] { manager->startSession(false); });
    std::string id = *manager->sessionID();
    onSDKQueue([&] { manager->endSession(false); });
    onSDKQueue([&] { manager->checkpointHit("between", std::nullopt); });
    EXPECT_EQ(manager->eventsRecordedOutOfSession().size(), 1u);

    Foundation::Clock::advance(10);
    onSDKQueue([&] { manager->startSession(false); });
    EXPECT_EQ(*manager->sessionID(), id);
    EXPECT_TRUE(manager->eventsRecordedOutOfSession().empty());
    onSDKQueue([&] { manager->checkpointHit("inside", std::nullopt); });
    Foundation::Clock::advance(5);
    onSDKQueue([&] { manager->endSession(false); });
    Foundation::Clock::advance(10);
    onSDKQueue([&] { manager->startSession(false); });
    EXPECT_EQ(*manager->sessionID(), id);

    Array events = queuedEvents(*manager);
    EXPECT_EQ(eventsOfType(events, "session_start").size(), 1u);
    Array checkpoints = eventsOfType(events, "checkpoint");
    ASSERT_EQ(checkpoints.size(), 2u) << "\"between\" went out once";
    EXPECT_EQ(checkpoints[0]["checkpoint_id"], Value("between"));
    EXPECT_EQ(checkpoints[1]["checkpoint_id"], Value("inside"));
    const Value& inside = checkpoints[1];
    EXPECT_EQ(inside["fragment_start_time"], Value(1765670410.0));
    EXPECT_EQ(inside["fragment_duration"], Value(0.0));
    EXPECT_EQ(inside["duration"], Value(10.0));
    Array ends = eventsOfType(events, "session_end");
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1]["fragment_duration"], Value(5.0));
    EXPECT_EQ(ends[1]["log"], Value(Array{}));
}

TEST_F(BKSessionManagerTest, RefusedCheckpointsAndFeedbackAreLoggedAndNotRecorded)
{
    auto manager = newManager();
    onSDKQueue([&] { manager->startSession(false); });
    onSDKQueue([&] { manager->checkpointHit("", std::nullopt); });
    onSDKQueue([&] { manager->checkpointHit(std::nullopt, std::nullopt); });
    onSDKQueue([&] { manager->respondToFeedbackCustom(std::nullopt); });
    onSDKQueue([&] { manager->respondToFeedbackCustom("Subtitles are late"); });
    EXPECT_TRUE(logged("Bekloft: checkpoint is empty unable to send to Bekloft"));
    EXPECT_TRUE(logged("Bekloft: checkpoint is nil unable to send to Bekloft"));
    EXPECT_TRUE(logged("Bekloft: Custom Feedback was nil"));
    EXPECT_TRUE(logged("Bekloft: Submitting custom feedback: Subtitles are late"));
    Array events = queuedEvents(*manager);
    EXPECT_TRUE(eventsOfType(events, "checkpoint").empty());
    Array feedback = eventsOfType(events, "feedback_custom");
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback[0]["feedback_text"], Value("Subtitles are late"));

    onSDKQueue([&] {
        manager->finishedHandshakeWithData(packed(Value(Dictionary{{"valid", Value(true)}})), nullptr,
                                           nullptr);
    });
    EXPECT_FALSE(manager->sendsCheckpoints()) << "a missing permission means no";
    onSDKQueue([&] { manager->checkpointHit("denied", std::nullopt); });
    EXPECT_TRUE(logged("Bekloft: checkpoint permission denied"));
}

TEST_F(BKSessionManagerTest, TheHandshakeReplySetsPermissionsAndTheKeepAliveTime)
{
    auto manager = newManager();
    EXPECT_EQ(manager->sessionKeepAliveTimeout(), 30);
    Dictionary reply{{"valid", Value(true)},
                     {"send_logs", Value(static_cast<signed char>(1))},
                     {"send_crashes", Value(false)},
                     {"send_checkpoints", Value(1)},
                     {"session_keep_alive_timeout", Value(120)}};
    onSDKQueue([&] { manager->finishedHandshakeWithData(packed(Value(reply)), nullptr, nullptr); });
    EXPECT_TRUE(logged("Bekloft: App Token is recognized"));
    EXPECT_TRUE(manager->sendsLogs());
    EXPECT_FALSE(manager->sendsCrashes());
    EXPECT_TRUE(manager->sendsCheckpoints());
    EXPECT_EQ(manager->sessionKeepAliveTimeout(), 120);
    onSDKQueue([&] { manager->setSessionKeepAliveTimeout(45); });
    EXPECT_EQ(manager->sessionKeepAliveTimeout(), 45);
    onSDKQueue([&] { manager->setSessionKeepAliveTimeout(-1); });
    EXPECT_EQ(manager->sessionKeepAliveTimeout(), 120);
    auto saved = BKMessagePack::unpackDictionary(
        *Foundation::Data::contentsOfFile(bk_cache_directory() + "/permissions.mpack"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (Dictionary{{"valid", Value(1)},
                                  {"send_checkpoints", Value(1)},
                                  {"send_crashes", Value(0)},
                                  {"send_logs", Value(1)}}));
    EXPECT_EQ(newManager()->sendsCrashes(), false) << "a new manager loads what was saved";

    onSDKQueue([&] { manager->finishedHandshakeWithData(packed(Value(Array{Value(1)})), nullptr, nullptr); });
    EXPECT_TRUE(logged("Bekloft: Bad data received from Handshake: (\n    1\n)"));
    EXPECT_TRUE(manager->applicationTokenValid()) << "bad data changes no permission";
    onSDKQueue([&] { manager->finishedHandshakeWithData(Foundation::Data(), nullptr, nullptr); });
    EXPECT_TRUE(logged("Bekloft: Communication error has occurred"));

    onSDKQueue([&] {
        manager->finishedHandshakeWithData(packed(Value(Dictionary{{"valid", Value("yes")}})), nullptr,
                                           nullptr);
    });
    EXPECT_TRUE(logged(std::string("Bekloft: App Token Error - Your App Token is not recognized ") +
                       BKSessionManager::ServiceWebAddress));
    EXPECT_FALSE(manager->applicationTokenValid());
    EXPECT_FALSE(manager->sendsLogs());
}

TEST_F(BKSessionManagerTest, OldSessionsAreReportedFiveAtALaunch)
{
    auto writer = newManager();
    auto& files = Foundation::FileManager::defaultManager();
    for (int i = 1; i <= 6; ++i) {
        std::string id = "OLD-" + std::to_string(i);
        Dictionary saved{
            {"session_id", Value(id)}, {"start_time", Value(1765600000.0 + i)}, {"duration", Value(9.5)}};
        ASSERT_TRUE(packed(Value(saved))
                        .writeToFile(*writer->sessionFilePathForFileName(id, "session.mpack"), false));
        if (i != 2) {
            ASSERT_TRUE(
                bk_write_sequence_number(writer->sequenceNumberPathForSessionID(id)->c_str(), 40 + i));
        }
    }
    std::string sentPath = *writer->sessionFilePathForFileName("SENT", "session.mpack");
    ASSERT_TRUE(Foundation::Data(std::string("sent\0rest", 9).data(), 9).writeToFile(sentPath, false));

    auto manager = newManager();
    manager->endOldSessions();
    Array ends = eventsOfType(queuedEvents(*manager), "session_end");
    ASSERT_EQ(ends.size(), 5u);
    for (int i = 1; i <= 5; ++i) {
        const Value& end = ends[size_t(i - 1)];
        EXPECT_EQ(end["session_id"], Value("OLD-" + std::to_string(i)));
        EXPECT_EQ(end["sesinfo source"], Value("disk"));
        EXPECT_EQ(end["start_time"], Value(1765600000.0 + i));
        EXPECT_EQ(end["sequence_number"], Value(i == 2 ? -1 : 40 + i));
        EXPECT_EQ(end["log"], Value(Array{}));
        EXPECT_FALSE(files.fileExistsAtPath(
            *manager->sessionFilePathForFileName(end["session_id"].string(), "session.mpack")));
    }
    EXPECT_FALSE(files.fileExistsAtPath(sentPath)) << "a session the crash writer reported is removed";
    EXPECT_TRUE(files.fileExistsAtPath(*manager->sessionFilePathForFileName("OLD-6", "session.mpack")));

    auto nextLaunch = newManager();
    nextLaunch->endOldSessions();
    Array next = eventsOfType(queuedEvents(*nextLaunch), "session_end");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["session_id"], Value("OLD-6"));
}

TEST_F(BKSessionManagerTest, ASessionWhoseLogDoesNotUnpackEndsWithAnEmptyLogAndALineAndIsNotReportedAgain)
{
    // The header counts two entries; one follows.
    const std::string damaged =
        std::string("\xdd\x00\x00\x00\x02\x82\xa4Time\xd2\x00\x00\x00\x00", 16) + "\xa7Message\xa1x";
    auto writeLog = [&damaged](const std::string& sessionID) {
        std::filesystem::create_directories(bk_cache_directory() + "/logs");
        std::ofstream(bk_cache_directory() + "/logs/" + sessionID + ".ulog", std::ios::binary) << damaged;
    };
    // A session an earlier launch left, and one of this launch.
    auto writer = newManager();
    Dictionary saved{{"session_id", Value("OLD")}, {"start_time", Value(1765600000.0)}};
    ASSERT_TRUE(
        packed(Value(saved)).writeToFile(*writer->sessionFilePathForFileName("OLD", "session.mpack"), false));
    writeLog("OLD");
    auto manager = newManager();
    manager->endOldSessions();
    onSDKQueue([&] { manager->startSession(false); });
    std::string current = *manager->sessionID();
    writeLog(current);
    onSDKQueue([&] { manager->endSession(false); });

    Array ends = eventsOfType(queuedEvents(*manager), "session_end");
    ASSERT_EQ(ends.size(), 2u);
    for (const auto& end : ends)
        EXPECT_EQ(end["log"], Value(Array{})) << end["session_id"].stringValue();
    BKLogManager::sharedManager()->log("the log queue has written what it was given");
    for (const std::string& id : {std::string("OLD"), current}) {
        EXPECT_TRUE(
            logged("Bekloft: The log of session " + id + " cannot be read; the session ends without it."))
            << id;
        EXPECT_FALSE(std::filesystem::exists(bk_cache_directory() + "/logs/" + id + ".ulog")) << id;
        EXPECT_FALSE(manager->savedEndSessionInformationForSessionID(id)) << id << " is not reported again";
    }
}

TEST_F(BKSessionManagerTest, TheTokenNamesTheServiceHost)
{
    bk_set_sdk_host("beta.test");
    auto manager = newManager();
    manager->setApplicationToken("abc");
    ASSERT_TRUE(manager->baseURL());
    EXPECT_EQ(manager->baseURL()->absoluteString(),
              "https://a9993e364706816aba3e25717850c26c9cd0d89d.beta.test/");
    ASSERT_TRUE(manager->eventManager()->url());
    EXPECT_EQ(manager->eventManager()->url()->absoluteString(),
              "https://a9993e364706816aba3e25717850c26c9cd0d89d.beta.test/quillmark/1.0/sessions.mpack");
}
