// The event engine: the event table and record, and one firing through the event controller
// (recording in the ad log, the rule's actions one per call, the built-in defaults, a
// combinable ad's "rendered").
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "sdk/zorvelads/ZorvelAdAction.h"
#include "sdk/zorvelads/ZorvelEventController.h"
#include "sdk/zorvelads/tests/AdEventDoubles.h"

#include <gtest/gtest.h>

using namespace AdEventDoubles;

namespace {

// Drives a firing to its end; the actions' result numbers in order.
std::vector<int32_t> fire(const std::string& event, const std::shared_ptr<ZorvelAd>& ad,
                          const std::shared_ptr<ZorvelAdFrame>& frame, Foundation::Dictionary& params)
{
    auto controller = std::make_shared<ZorvelEventController>();
    std::vector<int32_t> ran;
    int32_t resultAction = -1;
    while (controller->processEvent(event, ad, frame, resultAction, params)) {
        ran.push_back(resultAction);
        if (ran.size() > 10)
            break;
    }
    return ran;
}

std::string param(const std::shared_ptr<ZorvelAdEvent>& event, const std::string& key)
{
    const Foundation::Value* value = event->paramMap() ? event->paramMap()->find(key) : nullptr;
    return value ? value->string() : "<none>";
}

TEST(ZorvelAdEventTest, NamesAndNumbersOfBothTables)
{
    const std::vector<std::string> events = {"unknown",
                                             "requested",
                                             "requestAdComponents",
                                             "filled",
                                             "unfilled",
                                             "rendered",
                                             "renderFailed",
                                             "clicked",
                                             "videoStart",
                                             "videoCompleted",
                                             "videoProgressed",
                                             "sentToUrl",
                                             "asyncNotification",
                                             "urlVerified",
                                             "urlNotVerified",
                                             "launchUrlFailed",
                                             "userConfirmed",
                                             "userCanceled",
                                             "adWillClose",
                                             "adClosed",
                                             "expand",
                                             "collapse",
                                             "open",
                                             "eventListenerAdded",
                                             "filledFromServer",
                                             "filledFromCache",
                                             "didCompleteFullLoad",
                                             "capExhausted",
                                             "capNotExhausted",
                                             "loadingVideoClosed"};
    ASSERT_EQ(ZorvelAdEvent::adEventArrayInstance(), events);
    for (int32_t number = 0; number < 30; ++number) {
        EXPECT_EQ(ZorvelAdEvent::adEventEnumToString(number), events[size_t(number)]);
        EXPECT_EQ(ZorvelAdEvent::adEventStringToEnum(events[size_t(number)]), number);
    }
    const std::vector<std::string> actions = {
        "unknown",          "notifyUser",     "logEvent",   "processRedirect", "nextFrame",
        "nextAdUnit",       "closeAd",        "verifyUrl",  "sendUrlAsync",    "sendAdLogs",
        "loadAdComponents", "doExpand",       "doCollapse", "directOpen",      "adFullyLoaded",
        "delete",           "openSKAppStore", "checkCap",   "updateViewCount"};
    ASSERT_EQ(ZorvelAdAction::adEventArrayInstance(), actions);
    for (int32_t number = 0; number < 19; ++number)
        EXPECT_EQ(ZorvelAdAction::adActionStringToEnum(actions[size_t(number)]), number);
    for (const char* other : {"Clicked", "clicked ", "", "fooBar"}) {
        EXPECT_EQ(ZorvelAdEvent::adEventStringToEnum(std::string(other)), 0) << other;
        EXPECT_EQ(ZorvelAdAction::adActionStringToEnum(std::string(other)), 0) << other;
    }
    EXPECT_EQ(ZorvelAdEvent::adEventStringToEnum(std::nullopt), 0);
    EXPECT_EQ(ZorvelAdAction::adActionStringToEnum(std::nullopt), 0);
}

TEST(ZorvelAdEventTest, NameTextIsKeptOnlyForUnknownEvents)
{
    ZorvelAdEvent unknown(0, "fooBar?a=1", std::nullopt, 5);
    EXPECT_EQ(unknown.eventName(), "fooBar?a=1");
    ZorvelAdEvent clicked(7, "ignored", std::nullopt, 5);
    EXPECT_EQ(clicked.eventName(), "clicked");
    EXPECT_EQ(ZorvelAdEvent(0, std::nullopt, std::nullopt, 0).eventName(), "unknown");
    EXPECT_TRUE(clicked.compareWithAdEvent(ZorvelAdEvent(7, std::nullopt, std::nullopt, 5)));
    EXPECT_FALSE(unknown.compareWithAdEvent(ZorvelAdEvent(0, "other", std::nullopt, 5)));
    EXPECT_NE(clicked.description().find("SKIPPED"), std::string::npos);
}

// A marked event restored after a relaunch is still marked, so it is still uploaded.
TEST(ZorvelAdEventTest, ArchiveKeepsEveryFieldAndTheUploadMark)
{
    ZorvelAdEvent::registerForArchiving();
    for (bool marked : {true, false}) {
        auto event =
            std::make_shared<ZorvelAdEvent>(0, "fooBar", Foundation::Dictionary{{"k", "v"}}, 123456789012);
        event->setToBeSent(marked);
        std::optional<Foundation::Data> archive =
            Foundation::KeyedArchiver::archivedDataWithRootObject(event);
        ASSERT_TRUE(archive);
        std::optional<Foundation::Value> restored =
            Foundation::KeyedUnarchiver::unarchiveObjectWithData(*archive);
        ASSERT_TRUE(restored && restored->isObject());
        auto back = std::dynamic_pointer_cast<ZorvelAdEvent>(restored->object());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->eventId(), 0);
        EXPECT_EQ(back->eventName(), "fooBar");
        EXPECT_EQ(back->sessionStartTimeOffset(), 123456789012);
        EXPECT_EQ(param(back, "k"), "v");
        EXPECT_EQ(back->toBeSent(), marked);
    }
}

// Which events are marked for upload and set their log's session, and which log gets them.
TEST(ZorvelEventControllerTest, RecordsEachEventInTheFramesLog)
{
    struct Case {
        const char* text;
        int32_t number;
        const char* name;
        bool marked;
    } cases[] = {
        {"requested", 1, "requested", true},    {"filled", 3, "filled", true},
        {"unfilled", 4, "unfilled", true},      {"expand", 20, "expand", false},
        {"clicked?x=1", 7, "clicked", false},   {"fooBar", 0, "fooBar", false},
        {"fooBar?q=2", 0, "fooBar?q=2", false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text);
        Fixture fixture;
        Foundation::Dictionary params;
        fire(each.text, fixture.ad, fixture.current(), params);
        ASSERT_EQ(fixture.operations->logged.size(), 1u);
        const auto& logged = fixture.operations->logged[0];
        EXPECT_EQ(logged.guid, "g0");
        EXPECT_EQ(logged.event->eventId(), each.number);
        EXPECT_EQ(logged.event->eventName(), each.name);
        EXPECT_EQ(logged.event->toBeSent(), each.marked);
        EXPECT_EQ(logged.setSessionId, each.marked);
    }
}

TEST(ZorvelEventControllerTest, RunsTheRulesActionsOnePerCallWithTheEventsQuery)
{
    Fixture fixture(Rules{{"clicked", {"directOpen?url=%{eventParams}", "logEvent?k=v", "bogus"}},
                          {"fooBar", {"doCollapse"}}});
    Foundation::Dictionary params;
    auto controller = std::make_shared<ZorvelEventController>();
    int32_t result = -1;
    ASSERT_TRUE(controller->processEvent("clicked?x=1", fixture.ad, fixture.current(), result, params));
    EXPECT_EQ(result, ZorvelAdAction::DirectOpen);
    EXPECT_EQ(*fixture.calls, Calls{"link:x=1|directOpen"});
    EXPECT_EQ(controller->curActionIndex(), 1);
    ASSERT_TRUE(controller->processEvent("clicked?x=1", fixture.ad, fixture.current(), result, params));
    EXPECT_EQ(result, ZorvelAdAction::LogEvent);
    std::shared_ptr<ZorvelAdEvent> event = controller->adEvent();
    EXPECT_TRUE(event->toBeSent());
    EXPECT_EQ(param(event, "x"), "1");
    EXPECT_EQ(param(event, "k"), "v");
    ASSERT_TRUE(controller->processEvent("clicked?x=1", fixture.ad, fixture.current(), result, params));
    EXPECT_EQ(result, ZorvelAdAction::Unknown);
    EXPECT_FALSE(controller->processEvent("clicked?x=1", fixture.ad, fixture.current(), result, params));
    EXPECT_EQ(params.get("status").string(), "ok");
    EXPECT_EQ(fixture.operations->logged.size(), 1u);

    // An event outside the table still runs the rule kept under its name.
    fixture.calls->clear();
    EXPECT_EQ(fire("fooBar", fixture.ad, fixture.current(), params),
              std::vector<int32_t>{ZorvelAdAction::DoCollapse});
    EXPECT_EQ(*fixture.calls, Calls{"collapse"});
}

// The default of an event without actions is built for each firing with its own query, and the
// served rule is left as it came.
TEST(ZorvelEventControllerTest, BuiltInDefaultsAreBuiltPerFiring)
{
    struct Case {
        const char* text;
        Calls calls;
    } cases[] = {
        {"expand?w=1", {"expand:w=1;"}},
        {"expand?w=2", {"expand:w=2;"}},
        {"collapse", {"collapse"}},
        {"open?url=http%3A%2F%2Fa", {"link:http://a|directOpen"}},
        {"didCompleteFullLoad", {"fullLoad"}},
        {"clicked", {}},
    };
    // A frame with an empty "expand" rule, a frame with none: the same answers.
    for (bool emptyRule : {true, false}) {
        Fixture fixture(emptyRule
                            ? std::vector<std::pair<std::string, std::vector<std::string>>>{{"expand", {}}}
                            : std::vector<std::pair<std::string, std::vector<std::string>>>{});
        for (const Case& each : cases) {
            SCOPED_TRACE(testing::Message() << each.text << (emptyRule ? " on an empty rule" : ""));
            fixture.calls->clear();
            Foundation::Dictionary params;
            fire(each.text, fixture.ad, fixture.current(), params);
            EXPECT_EQ(*fixture.calls, each.calls);
        }
        if (emptyRule) {
            EXPECT_TRUE(fixture.current()->adCallbacks().at("expand")->actions()->empty());
        }
    }

    Fixture withRule(Rules{{"expand", {"doCollapse"}}});
    Foundation::Dictionary params;
    fire("expand", withRule.ad, withRule.current(), params);
    EXPECT_EQ(*withRule.calls, Calls{"collapse"});
}

TEST(ZorvelEventControllerTest, EndsWithoutTextAdOrFrame)
{
    Fixture fixture;
    Foundation::Dictionary params;
    auto controller = std::make_shared<ZorvelEventController>();
    int32_t result = 0;
    EXPECT_FALSE(controller->processEvent(std::nullopt, fixture.ad, fixture.current(), result, params));
    EXPECT_EQ(params.get("status").string(), "ok");
    EXPECT_TRUE(fixture.operations->logged.empty());

    // Without an ad the event is still recorded; nothing runs, not even a default.
    Foundation::Dictionary second;
    EXPECT_TRUE(fire("expand", nullptr, fixture.current(), second).empty());
    EXPECT_EQ(second.get("status").string(), "ok");
    EXPECT_EQ(fixture.operations->logged.size(), 1u);
    EXPECT_TRUE(fixture.calls->empty());

    // "eventListenerAdded" marks the ad's script loaded and leaves no status.
    Foundation::Dictionary third;
    EXPECT_TRUE(fire("eventListenerAdded", fixture.ad, fixture.current(), third).empty());
    EXPECT_TRUE(fixture.ad->mraidAdLoaded());
    EXPECT_FALSE(third.contains("status"));
}

TEST(ZorvelEventControllerTest, CombinableRenderIsRecordedForEveryUnit)
{
    Fixture fixture(Rules{{"rendered", {"directOpen?url=a", "directOpen?url=b"}}});
    fixture.unit->setCombinable(1);
    auto other = std::make_shared<ZorvelAdUnit>();
    other->addAdFrame(frame(1, "o0", {{"rendered", {"logEvent?k=v", "directOpen?url=never"}}}));
    auto third = std::make_shared<ZorvelAdUnit>();
    third->addAdFrame(frame(1, "t0", {{"rendered", {"directOpen?url=never"}}}));
    fixture.ad->addAdUnit(other);
    fixture.ad->addAdUnit(third);

    Foundation::Dictionary params;
    auto controller = std::make_shared<ZorvelEventController>();
    int32_t result = 0;
    ASSERT_TRUE(controller->processEvent("rendered", fixture.ad, fixture.current(), result, params));
    const auto& logged = fixture.operations->logged;
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].guid, "g0");
    EXPECT_EQ(logged[1].guid, "o0");
    EXPECT_EQ(logged[2].guid, "t0");
    for (const auto& each : logged) {
        EXPECT_EQ(each.event->eventId(), ZorvelAdEvent::Rendered);
        EXPECT_TRUE(each.event->toBeSent());
    }
    EXPECT_EQ(controller->adEvent(), logged[0].event);
    EXPECT_EQ(param(logged[1].event, "k"), "v");
    // Only "logEvent" runs for the other units; then the active frame's actions, one per call.
    EXPECT_EQ(*fixture.calls, Calls{"link:a|directOpen"});
    ASSERT_TRUE(controller->processEvent("rendered", fixture.ad, fixture.current(), result, params));
    EXPECT_FALSE(controller->processEvent("rendered", fixture.ad, fixture.current(), result, params));
    EXPECT_EQ(*fixture.calls, (Calls{"link:a|directOpen", "link:b|directOpen"}));
    EXPECT_EQ(logged.size(), 3u);
}

// A rule's "logEvent" marks the event, with its pairs, before any of the rule's actions runs, so
// an upload listed before it carries the event; the event ends marked as the action marks it.
TEST(ZorvelEventControllerTest, ALogEventMarksTheEventBeforeAnyOfTheRulesActionsRuns)
{
    struct Case {
        std::vector<std::string> actions;
        bool marked;
        const char* k;
    } cases[] = {
        {{"sendAdLogs", "logEvent?k=v"}, true, "v"},
        {{"logEvent?k=v", "sendAdLogs"}, true, "v"},
        {{"sendAdLogs", "doCollapse", "logEvent?k=%{eventParams}"}, true, "n"},
        {{"sendAdLogs"}, false, "<none>"},
        {{"sendAdLogs", "logEvents?k=v"}, false, "<none>"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.actions.front() + " … " + each.actions.back());
        Fixture fixture(Rules{{"asyncNotification", each.actions}});
        Foundation::Dictionary params;
        fire("asyncNotification?n=3", fixture.ad, fixture.current(), params);
        ASSERT_EQ(fixture.operations->logged.size(), 1u);
        EXPECT_EQ(fixture.operations->markedAtUploads, std::vector<bool>{each.marked});
        const std::shared_ptr<ZorvelAdEvent>& event = fixture.operations->logged[0].event;
        EXPECT_EQ(event->toBeSent(), each.marked);
        EXPECT_EQ(param(event, "k"), each.k);
        EXPECT_EQ(param(event, "n"), "3");
    }
}

} // namespace

namespace {

// The first unit added is the active one; a GUID is active while it is its current frame's.
TEST(ZorvelAdTest, UnitListAndActiveGuid)
{
    auto ad = std::make_shared<ZorvelAd>();
    auto first = std::make_shared<ZorvelAdUnit>();
    first->addAdFrame(frame(1, "a0"));
    first->addAdFrame(frame(2, "a1"));
    auto second = std::make_shared<ZorvelAdUnit>();
    second->addAdFrame(frame(1, "b0"));
    ad->addAdUnit(nullptr);
    ad->addAdUnit(first);
    ad->addAdUnit(second);
    EXPECT_EQ(ad->allAdUnitsList().size(), 2u);
    EXPECT_EQ(ad->activeAdUnit(), first);
    EXPECT_TRUE(ad->isGuidActive(std::string("a0")));
    first->nextAdFrame();
    EXPECT_FALSE(ad->isGuidActive(std::string("a0")));
    EXPECT_TRUE(ad->isGuidActive(std::string("a1")));
    // Every unit shown together counts with its current frame.
    EXPECT_TRUE(ad->isGuidActive(std::string("b0")));
    EXPECT_FALSE(ad->isGuidActive(std::nullopt));
    EXPECT_FALSE(ad->isGuidActive(std::string()));
    ad->setActiveAdUnit(second);
    EXPECT_EQ(ad->activeAdUnit(), second);
}

} // namespace
