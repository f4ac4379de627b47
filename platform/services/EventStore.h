// The device's calendar database (EKEventStore), as far as applications add events to it.
// Code finds the classes by name ("EKEventStore", "EKEvent", "EKCalendar"), as on a system
// without the framework: they are absent until registerClasses (the shell at launch) or a test
// installs them.
//
// Access to events is asked for with requestAccessToEntityType, whose completion runs on
// another thread, never the main one, as the platform's does; it is granted unless a test said
// otherwise (setAccessGranted(false)), and a denied store saves nothing. Saved events are
// kept in one property-list file in the device's calendar folder
// (Foundation::Sandbox::deviceDirectory("calendar")), which savedEvents reads back: each one a
// dictionary of "title", "notes", "location", "startDate", "endDate" (dates), "calendar" (the
// calendar's title), "span" and "eventIdentifier"; what was not set is left out.
//
// Failures are the framework's errors in "EKErrorDomain", with its codes: no calendar (1), no
// start date (2), no end date (3), end before start (4), an internal failure (5, what a test's
// setSaveFails gives), an invalid span (13), access not granted (29).
//
//     auto store = std::dynamic_pointer_cast<EventKit::EventStore>(Runtime::instantiate("EKEventStore"));
//     store->requestAccessToEntityType(EventKit::EntityType::Event, [](bool granted, auto& error) {
//         Dispatch::Queue::main().async([granted] { ... });
//     });
//
// Saving and the calendar are main-thread calls; the test switches are thread-safe.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/services/Calendar.h"
#include "platform/services/Event.h"

#include <functional>
#include <memory>
#include <string>

namespace EventKit {

enum class EntityType : int { Event = 0, Reminder = 1 };
// How a save applies to a repeating event: this occurrence, or it and those after it.
enum class Span : int { ThisEvent = 0, FutureEvents = 1 };

inline constexpr const char* ErrorDomain = "EKErrorDomain";
enum ErrorCode : int {
    ErrorNoCalendar = 1,
    ErrorNoStartDate = 2,
    ErrorNoEndDate = 3,
    ErrorDatesInverted = 4,
    ErrorInternalFailure = 5,
    ErrorInvalidSpan = 13,
    ErrorEventStoreNotAuthorized = 29,
};

class EventStore : public Foundation::Named<EventStore, "EKEventStore"> {
public:
    using AccessCompletion = std::function<void(bool granted, const Foundation::ErrorPtr& error)>;

    // Registers the three classes by name (the store made through the run time from now on).
    static void registerClasses();
    // Makes them absent again.
    static void unregisterClasses();
    // Testing: whether access is granted (yes by default).
    static void setAccessGranted(bool granted);
    // Testing: every later save fails with an internal failure (or no longer).
    static void setSaveFails(bool fails);

    // The completion runs on a background thread with the answer; a denial carries no error,
    // as the user's refusal does on the platform.
    void requestAccessToEntityType(EntityType entityType, AccessCompletion completion);
    // The same calendar for every store of the device.
    std::shared_ptr<Calendar> defaultCalendarForNewEvents();
    // Stores the event in its calendar and gives it an identifier; false with the error
    // (when `error` is given) otherwise, and nothing stored.
    bool saveEvent(const std::shared_ptr<Event>& event, Span span, Foundation::ErrorPtr* error);

    // The events saved on this device so far, oldest first.
    static Foundation::Array savedEvents();
    // The file they are kept in.
    static std::string storagePath();
};

} // namespace EventKit
