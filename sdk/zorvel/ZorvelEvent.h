// One logged analytics event: its name, when it was recorded, whether it measures a duration
// (and when that ended), the caller's parameters and its number in the process's event count.
// A session keeps its events in its log and writes each as an event record, timed relative to
// the session's start.
#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Foundation {
class KeyedUnarchiver;
}

class ZorvelEvent : public Foundation::Named<ZorvelEvent, "ZorvelEvent">, public Foundation::Coding {
public:
    static constexpr size_t MaxParameters = 10;

    // initWithName:timed:parameters: started now, numbered from the event counter.
    ZorvelEvent(std::string name, bool timed, Foundation::Dictionary parameters);
    // Restores an archived event (the keys of encodeWithCoder); registered by the session.
    static std::shared_ptr<ZorvelEvent> eventWithCoder(Foundation::KeyedUnarchiver& coder);
    static void registerForArchiving();

    const std::string& name() const { return m_name; }
    Foundation::Date started() const { return m_started; }
    const std::optional<Foundation::Date>& ended() const { return m_ended; }
    void setEnded(std::optional<Foundation::Date> ended) { m_ended = ended; }
    bool timed() const { return m_timed; }
    bool automaticallyEnded() const { return m_automaticallyEnded; }
    void setAutomaticallyEnded(bool value) { m_automaticallyEnded = value; }
    const Foundation::Dictionary& parameters() const { return m_parameters; }
    int64_t eventLogId() const { return m_eventLogId; }

    // Timed and not ended yet.
    bool isUnterminated() const { return m_timed && !m_ended; }
    // Merges the given parameters over the current ones; a result of more than 10 entries
    // leaves the parameters as they were. Nothing for an empty map.
    void updateParameters(const Foundation::Dictionary& parameters);
    // Milliseconds from the session's start to this event's start, as a 32-bit value.
    int32_t startOffsetFromSessionStart(const std::optional<Foundation::Date>& sessionStart) const;
    // Milliseconds from start to end for an ended timed event, else 0; a 32-bit value.
    int32_t duration() const;
    // The binary event record relative to the session's start.
    Foundation::Data dataRelativeToSessionStart(const std::optional<Foundation::Date>& sessionStart) const;

    void encodeWithCoder(Foundation::KeyedArchiver& coder) const override;

private:
    struct Restored {};
    ZorvelEvent(Restored) {}

    std::string m_name;
    Foundation::Date m_started;
    std::optional<Foundation::Date> m_ended;
    bool m_timed = false;
    bool m_automaticallyEnded = false;
    Foundation::Dictionary m_parameters;
    int64_t m_eventLogId = 0;
};
