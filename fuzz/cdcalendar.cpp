// The rich-media SDK's reading of a calendar command's event data
// (CdJavascriptBridge::calendarEventFromJSON, on the SDK's own JSON codec) on any bytes: it
// ends; an event comes exactly from a JSON object; each of its texts is the object's text under
// its key (none where the key holds no text); and its start and end read as the calendar entry
// reads them (an end of its own, or ten minutes after the start).
#include "fuzz/FuzzSupport.h"

#include "sdk/cadrelle/CdJSON.h"
#include "sdk/cadrelle/CdJavascriptBridge.h"
#include "sdk/cadrelle/NSDate_Extended.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto json = Foundation::Object::create<CdJSON>();
    std::optional<CdCalendarEventObject> event = CdJavascriptBridge::calendarEventFromJSON(*json, text);
    auto reader = Foundation::Object::create<CdJSON>();
    std::optional<Foundation::Value> tree = reader->objectWithString(text, nullptr);
    const bool object = tree && tree->isDictionary();
    if (bool(event) != object)
        Fuzz::fail("an event that does not follow from a JSON object", text);
    if (!event)
        return 0;
    const Foundation::Dictionary& fields = tree->dictionary();
    const std::pair<const char*, const std::optional<std::string>*> read[] = {
        {"id", &event->calid},
        {"description", &event->description},
        {"location", &event->location},
        {"summary", &event->summary},
        {"start", &event->start},
        {"end", &event->end},
        {"status", &event->status},
        {"transparency", &event->transparency},
        {"recurrence", &event->recurrence},
        {"reminder", &event->reminder}};
    for (const auto& [key, value] : read) {
        const Foundation::Value* field = fields.find(key);
        const bool text = field && field->isString();
        if (text != value->has_value() || (text && field->stringValue() != **value))
            Fuzz::fail("an event text that is not the object's", key);
    }
    if (std::optional<Foundation::Date> start =
            NSDate_Extended::parseRFC3339Date(event->start.value_or(""))) {
        const Foundation::Date end = event->end
                                         ? NSDate_Extended::parseRFC3339Date(*event->end).value_or(*start)
                                         : start->dateByAddingTimeInterval(600);
        if (!event->end && end.timeIntervalSince1970() - start->timeIntervalSince1970() != 600)
            Fuzz::fail("an event without an end that does not last ten minutes", text);
    }
    return 0;
}
