// One event recorded for a served ad: its number in the fixed table of thirty event names
// (0 "unknown" for a name outside it, whose text is then kept), the milliseconds from the
// analytics session's start to the moment it was recorded, its parameters, and whether it goes
// into the next ad-log upload. The event controller records one per firing into the frame's ad
// log; the "logEvent" action marks it and adds parameters. Archived with its upload mark, so an
// event marked before a relaunch is still uploaded after it.
//
//     auto event = std::make_shared<ZorvelAdEvent>(ZorvelAdEvent::Clicked, "clicked", params, offset);
//     event->setToBeSent(true);
#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Foundation {
class KeyedUnarchiver;
}

class ZorvelAdEvent : public Foundation::Named<ZorvelAdEvent, "ZorvelAdEvent">, public Foundation::Coding {
public:
    enum Type : int32_t {
        Unknown,
        Requested,
        RequestAdComponents,
        Filled,
        Unfilled,
        Rendered,
        RenderFailed,
        Clicked,
        VideoStart,
        VideoCompleted,
        VideoProgressed,
        SentToUrl,
        AsyncNotification,
        UrlVerified,
        UrlNotVerified,
        LaunchUrlFailed,
        UserConfirmed,
        UserCanceled,
        AdWillClose,
        AdClosed,
        Expand,
        Collapse,
        Open,
        EventListenerAdded,
        FilledFromServer,
        FilledFromCache,
        DidCompleteFullLoad,
        CapExhausted,
        CapNotExhausted,
        LoadingVideoClosed,
    };

    ZorvelAdEvent() = default;
    // initWithEventId:eventName:paramsMap:timeOffset: the text is kept only for number 0.
    ZorvelAdEvent(int32_t eventId, std::optional<std::string> eventName,
                  std::optional<Foundation::Dictionary> paramsMap, int64_t timeOffset);
    // Restores an archived event (the keys of encodeWithCoder).
    static std::shared_ptr<ZorvelAdEvent> eventWithCoder(Foundation::KeyedUnarchiver& coder);
    static void registerForArchiving();

    // The thirty names in their numbers' order, built once per process.
    static const std::vector<std::string>& adEventArrayInstance();
    // The table name; numbers outside 0-29 answer "unknown".
    static std::string adEventEnumToString(int32_t type);
    // The number of an exact table name; nothing or any other text gives 0.
    static int32_t adEventStringToEnum(const std::optional<std::string>& name);

    int32_t eventId() const { return m_eventId; }
    void setEventId(int32_t eventId) { m_eventId = eventId; }
    // The stored text for number 0 when there is one, else the table name.
    std::string eventName() const;
    void setEventName(std::optional<std::string> name) { m_eventName = std::move(name); }
    int64_t sessionStartTimeOffset() const { return m_sessionStartTimeOffset; }
    void setSessionStartTimeOffset(int64_t offset) { m_sessionStartTimeOffset = offset; }
    const std::optional<Foundation::Dictionary>& paramMap() const { return m_paramMap; }
    void setParamMap(std::optional<Foundation::Dictionary> map) { m_paramMap = std::move(map); }
    bool toBeSent() const { return m_toBeSent; }
    void setToBeSent(bool toBeSent) { m_toBeSent = toBeSent; }

    // Adds the entries to the parameters (the given ones become the map when there is none).
    void addParams(const Foundation::Dictionary& params);
    // What "logEvent" does: marks the event to be sent and adds the entries, writing only what
    // changes. An event its firing marked before any of its actions ran is left as it is when the
    // action runs, so nothing is written to an event a log already holds.
    void markToBeSent(const Foundation::Dictionary& params);
    // What the event is counted at where events are kept: a record's own share, its name when it
    // keeps one, and its parameters.
    size_t keptBytes() const;
    // A record's share of that, beside its texts (the object, its place in a log, its optional
    // parts), and each parameter's beside its key and value.
    static constexpr size_t KeptRecordBytes = 128;
    static constexpr size_t KeptParameterBytes = 32;

    // The ad-log store's note of the event while a log holds it (neither archived nor compared):
    // its place in the order events were taken (process-wide, oldest first) and the bytes it was
    // counted at then, so that what a log holds is counted the same on the way in and out.
    struct KeptNote {
        uint64_t order = 0;
        size_t bytes = 0;
    };
    const KeptNote& keptNote() const { return m_keptNote; }
    void setKeptNote(KeptNote note) { m_keptNote = note; }
    // Same number and offset and, for number 0, the same name.
    bool compareWithAdEvent(const ZorvelAdEvent& other) const;

    // "    ** [%@ %@(%d), T:%llu] %@", ending in "SKIPPED" for an event not to be sent.
    std::string description() const override;
    // "eventId", "eventName", "sessionStartTimeOffset", "paramMap" and "toBeSent".
    void encodeWithCoder(Foundation::KeyedArchiver& coder) const override;

private:
    int32_t m_eventId = 0;
    std::optional<std::string> m_eventName;
    int64_t m_sessionStartTimeOffset = 0;
    std::optional<Foundation::Dictionary> m_paramMap;
    bool m_toBeSent = false;
    KeptNote m_keptNote;
};
