#include "platform/services/EventStore.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/UUID.h"
#include "platform/runtime/Class.h"

#include <atomic>
#include <filesystem>
#include <mutex>

namespace EventKit {

namespace {

constexpr const char* kEventsKey = "events";

std::atomic<bool> s_accessGranted{true};
std::atomic<bool> s_saveFails{false};
// One writer of the events file at a time within the process.
std::mutex s_fileMutex;

Foundation::ErrorPtr calendarError(int code)
{
    return Foundation::Error::create(ErrorDomain, code);
}

// The reason an event cannot be saved as it stands, if any.
std::optional<int> refusal(const Event& event, Span span)
{
    if (!s_accessGranted)
        return ErrorEventStoreNotAuthorized;
    if (span != Span::ThisEvent && span != Span::FutureEvents)
        return ErrorInvalidSpan;
    if (!event.calendar())
        return ErrorNoCalendar;
    if (!event.startDate())
        return ErrorNoStartDate;
    if (!event.endDate())
        return ErrorNoEndDate;
    if (*event.endDate() < *event.startDate())
        return ErrorDatesInverted;
    if (s_saveFails)
        return ErrorInternalFailure;
    return std::nullopt;
}

Foundation::Dictionary record(const Event& event, Span span, const std::string& identifier)
{
    Foundation::Dictionary entry{{"title", event.title()},         {"startDate", *event.startDate()},
                                 {"endDate", *event.endDate()},    {"calendar", event.calendar()->title()},
                                 {"span", static_cast<int>(span)}, {"eventIdentifier", identifier}};
    if (event.notes())
        entry.set("notes", *event.notes());
    if (event.location())
        entry.set("location", *event.location());
    return entry;
}

Foundation::Array readEvents()
{
    auto stored = Foundation::PropertyList::fromFile(EventStore::storagePath());
    if (!stored || !stored->isDictionary() || !(*stored)[kEventsKey].isArray())
        return {};
    return (*stored)[kEventsKey].array();
}

} // namespace

void EventStore::registerClasses()
{
    Runtime::registerClass<EventStore>({.factory = Runtime::factoryOf<EventStore>()});
    // Events are made for a store (eventWithEventStore), calendars by the store.
    Runtime::registerClass<Event>();
    Runtime::registerClass<Calendar>();
}

void EventStore::unregisterClasses()
{
    for (auto name : {EventStore::staticClassName(), Event::staticClassName(), Calendar::staticClassName()})
        Runtime::unregisterClass(name);
}

void EventStore::setAccessGranted(bool granted)
{
    s_accessGranted = granted;
}

void EventStore::setSaveFails(bool fails)
{
    s_saveFails = fails;
}

void EventStore::requestAccessToEntityType(EntityType, AccessCompletion completion)
{
    if (!completion)
        return;
    const bool granted = s_accessGranted;
    // The platform answers from its own queue; callers hop to the main thread themselves.
    Dispatch::Queue::global().async(
        [completion = std::move(completion), granted] { completion(granted, nullptr); });
}

std::shared_ptr<Calendar> EventStore::defaultCalendarForNewEvents()
{
    static Foundation::NoDestructor<std::shared_ptr<Calendar>> s_calendar(
        Foundation::Object::create<Calendar>("Calendar", "kelmora-default-calendar"));
    return *s_calendar;
}

bool EventStore::saveEvent(const std::shared_ptr<Event>& event, Span span, Foundation::ErrorPtr* error)
{
    Foundation::checkMainThread();
    auto refused = event ? refusal(*event, span) : std::optional<int>(ErrorInternalFailure);
    if (!refused) {
        auto identifier =
            event->m_identifier.empty() ? Foundation::UUID::create().UUIDString() : event->m_identifier;
        std::lock_guard lock(s_fileMutex);
        Foundation::Array events = readEvents();
        events.push_back(record(*event, span, identifier));
        auto bytes = Foundation::PropertyList::toData(Foundation::Dictionary{{kEventsKey, events}});
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(storagePath()).parent_path(), ignored);
        if (bytes && bytes->writeToFile(storagePath(), true)) {
            event->m_identifier = std::move(identifier);
            return true;
        }
        refused = ErrorInternalFailure;
    }
    if (error)
        *error = calendarError(*refused);
    return false;
}

Foundation::Array EventStore::savedEvents()
{
    std::lock_guard lock(s_fileMutex);
    return readEvents();
}

std::string EventStore::storagePath()
{
    return Foundation::Sandbox::deviceDirectory("calendar") + "/Events.plist";
}

} // namespace EventKit
