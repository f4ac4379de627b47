// The calendar stand-in: found by name only while installed; access is answered off the main
// thread (granted, or denied when a test says so); saved events land in the device's calendar
// file with their span, and every refused save leaves that file as it was.
#include "platform/services/EventStore.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/runtime/Class.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

using namespace EventKit;

namespace {

std::shared_ptr<EventStore> makeStore()
{
    return std::dynamic_pointer_cast<EventStore>(Runtime::instantiate("EKEventStore"));
}

// What the access request answered, and whether it answered on the main thread.
std::pair<bool, bool> askAccess(EventStore& store)
{
    std::atomic<int> answer{-1};
    std::atomic<bool> onMain{true};
    store.requestAccessToEntityType(EntityType::Event, [&](bool granted, const Foundation::ErrorPtr& error) {
        onMain = Foundation::Thread::isMainThread();
        EXPECT_FALSE(error);
        answer = granted;
    });
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return answer >= 0; }, std::chrono::seconds(5)));
    return {answer == 1, onMain};
}

std::shared_ptr<Event> premiere(const std::shared_ptr<EventStore>& store)
{
    auto event = Event::eventWithEventStore(store);
    event->setTitle("Премьера");
    event->setNotes("Season two");
    event->setStartDate(Foundation::Date(1367402400));
    event->setEndDate(Foundation::Date(1367403000));
    event->setCalendar(store->defaultCalendarForNewEvents());
    return event;
}

} // namespace

TEST(EventStore, FoundByNameGrantsAccessOffTheMainThreadAndKeepsSavedEventsOnTheDevice)
{
    for (const char* name : {"EKEventStore", "EKEvent", "EKCalendar"})
        EXPECT_FALSE(Runtime::classNamed(name)) << name;
    EventStore::registerClasses();
    for (const char* name : {"EKEventStore", "EKEvent", "EKCalendar"})
        EXPECT_TRUE(Runtime::classNamed(name)) << name;
    auto store = makeStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(askAccess(*store), std::make_pair(true, false));

    auto event = premiere(store);
    event->setLocation("Москва");
    Foundation::ErrorPtr error;
    ASSERT_TRUE(store->saveEvent(event, Span::ThisEvent, &error));
    EXPECT_FALSE(error);
    EXPECT_FALSE(event->eventIdentifier().empty());
    // Another store of the same device adds to the same calendar.
    auto other = makeStore();
    EXPECT_EQ(other->defaultCalendarForNewEvents(), store->defaultCalendarForNewEvents());
    ASSERT_TRUE(other->saveEvent(premiere(other), Span::FutureEvents, nullptr));

    auto saved = EventStore::savedEvents();
    ASSERT_EQ(saved.size(), 2u);
    const auto& first = saved[0];
    EXPECT_EQ(first["title"].string(), "Премьера");
    EXPECT_EQ(first["notes"].string(), "Season two");
    EXPECT_EQ(first["location"].string(), "Москва");
    EXPECT_EQ(first["startDate"].date(), Foundation::Date(1367402400));
    EXPECT_EQ(first["endDate"].date().timeIntervalSinceDate(first["startDate"].date()), 600);
    EXPECT_EQ(first["calendar"].string(), "Calendar");
    EXPECT_EQ(first["span"].integerValue(), 0);
    EXPECT_EQ(first["eventIdentifier"].string(), event->eventIdentifier());
    EXPECT_EQ(saved[1]["span"].integerValue(), 1);
    EXPECT_TRUE(saved[1]["location"].isNull());
    // The calendar belongs to the device, beside the app home.
    EXPECT_EQ(std::filesystem::path(EventStore::storagePath()).parent_path().parent_path(),
              std::filesystem::path(Foundation::Sandbox::homeDirectory()).parent_path());

    EventStore::unregisterClasses();
    for (const char* name : {"EKEventStore", "EKEvent", "EKCalendar"})
        EXPECT_FALSE(Runtime::classNamed(name)) << name;
}

TEST(EventStore, ARefusedSaveStoresNothingAndSaysWhy)
{
    auto store = Foundation::Object::create<EventStore>();
    struct Case {
        const char* what;
        std::function<void(Event&)> spoil;
        Span span;
        int code;
    };
    const std::vector<Case> cases = {
        {"no calendar", [](Event& e) { e.setCalendar(nullptr); }, Span::ThisEvent, ErrorNoCalendar},
        {"no start", [](Event& e) { e.setStartDate(std::nullopt); }, Span::ThisEvent, ErrorNoStartDate},
        {"no end", [](Event& e) { e.setEndDate(std::nullopt); }, Span::ThisEvent, ErrorNoEndDate},
        {"inverted", [](Event& e) { e.setEndDate(Foundation::Date(0)); }, Span::ThisEvent,
         ErrorDatesInverted},
        {"bad span", [](Event&) {}, Span(7), ErrorInvalidSpan},
        {"told to fail", [](Event&) { EventStore::setSaveFails(true); }, Span::ThisEvent,
         ErrorInternalFailure},
        {"denied", [](Event&) { EventStore::setAccessGranted(false); }, Span::ThisEvent,
         ErrorEventStoreNotAuthorized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto event = premiere(store);
        c.spoil(*event);
        Foundation::ErrorPtr error;
        EXPECT_FALSE(store->saveEvent(event, c.span, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), EventKit::ErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_TRUE(event->eventIdentifier().empty());
        EventStore::setSaveFails(false);
    }
    // Still denied: the request says so, off the main thread, with no error.
    EXPECT_EQ(askAccess(*store), std::make_pair(false, false));
    EXPECT_TRUE(EventStore::savedEvents().empty());
    EXPECT_FALSE(std::filesystem::exists(EventStore::storagePath()));
}
