// The ad log of one served ad's GUID (or of no GUID): its events waiting for an upload, and the
// events handed to uploads not yet confirmed, by transfer identifier. The ad-log store changes
// logs only under its lock and encodes copies; logs travel in the store's archive.
//
//     auto log = std::make_shared<ZorvelAdLog>(sessionId, guid);
//     log->logAdEvent(event);
//     log->pushEventsForTransferWithIdentifier(transfer);
#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ZorvelAdEvent;

class ZorvelAdLog : public Foundation::Named<ZorvelAdLog, "ZorvelAdLog">, public Foundation::Coding {
public:
    using Events = std::vector<std::shared_ptr<ZorvelAdEvent>>;

    // Both session identifiers set to the value, the next process-wide log number.
    ZorvelAdLog(int64_t sessionId, std::optional<std::string> guid);
    // A log for the current session holding one event of that number, marked to be sent.
    static std::shared_ptr<ZorvelAdLog> adLogWithAdEventId(int32_t eventId, std::optional<std::string> guid);
    // An event of that number, without name or parameters, at the session's time offset, marked
    // to be sent.
    static std::shared_ptr<ZorvelAdEvent> markedEvent(int32_t eventId);
    static void registerForArchiving();

    int64_t sessionId() const { return m_sessionId; }
    void setSessionId(int64_t sessionId) { m_sessionId = sessionId; }
    int64_t requestedSessionId() const { return m_requestedSessionId; }
    // 0 in copies and restored logs.
    int64_t adLogId() const { return m_adLogId; }
    const std::optional<std::string>& guid() const { return m_guid; }
    const Events& adEvents() const { return m_adEvents; }
    const std::map<std::string, Events>& transmittedEvents() const { return m_transmittedEvents; }

    void logAdEvent(const std::shared_ptr<ZorvelAdEvent>& event);
    // Moves every pending event, in order, under the identifier (nothing pending: no entry).
    void pushEventsForTransferWithIdentifier(const std::string& identifier);
    // Puts a transfer's events back in front of the pending ones (a transfer that was never
    // stored or posted); false when there was none.
    bool returnEventsOfTransferWithIdentifier(const std::string& identifier);
    bool discardEventsWithTransferIdentifier(const std::string& identifier);
    const Events* eventsWithTransferIdentifier(const std::string& identifier) const;
    void storeTransferIdentifiersInSet(std::set<std::string>& identifiers) const;
    // No pending event, no transfer, the GUID not active in the ad manager and no cached unit.
    bool isComplete() const;

    // What the log holds outside the blocks kept for a retry: its pending events, and those of its
    // transfers that no request carries (the marked ones travel in their block, bounded with it).
    struct Held {
        size_t events = 0;
        size_t bytes = 0;
    };
    const Held& held() const { return m_held; }
    // One held event, for the store's bound.
    struct HeldEvent {
        uint64_t order;
        bool marked;
        size_t bytes;
        ZorvelAdLog* log;
        const ZorvelAdEvent* event;
    };
    void collectHeldEvents(std::vector<HeldEvent>& into);
    // Drops these events wherever the log holds them (a transfer keeps its entry, which ties the
    // log to its block); what the log held of them.
    Held dropEvents(const std::set<const ZorvelAdEvent*>& events);
    // Drops every event not marked to be sent, pending or in a transfer.
    Held dropEventsNotToBeSent();
    // Whether the store said once that this log went past its bound (not archived).
    bool saidPastBound() const { return m_saidPastBound; }
    void setSaidPastBound() { m_saidPastBound = true; }

    // A snapshot: session identifiers, GUID and both collections (log number 0).
    std::shared_ptr<ZorvelAdLog> copy() const;
    std::string description() const override;
    void encodeWithCoder(Foundation::KeyedArchiver& coder) const override;

private:
    ZorvelAdLog() = default;
    // Counts what the log holds anew, noting events it never noted (restored ones).
    void recount();
    void note(ZorvelAdEvent& event);
    // Drops the events it answers yes for, wherever the log holds them; what was held of them.
    Held dropWhere(const std::function<bool(const ZorvelAdEvent&)>& drops);

    int64_t m_sessionId = 0;
    int64_t m_requestedSessionId = 0;
    int64_t m_adLogId = 0;
    std::optional<std::string> m_guid;
    Events m_adEvents;
    std::map<std::string, Events> m_transmittedEvents;
    Held m_held;
    bool m_saidPastBound = false;
};
