#include "sdk/zorvelads/ZorvelAdLog.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/String.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdCache.h"
#include "sdk/zorvelads/ZorvelAdEvent.h"
#include "sdk/zorvelads/ZorvelAdOperations.h"
#include "sdk/zorvelads/ZorvelFieldLookup.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <atomic>
#include <mutex>

using Foundation::Value;

namespace {

int64_t currentField(int32_t field)
{
    return Foundation::longLongValue(
        ZorvelFieldLookup::getStringValueForFieldType(field, false).value_or(""));
}

Value eventsValue(const ZorvelAdLog::Events& events)
{
    Foundation::Array array;
    for (const auto& event : events)
        array.emplace_back(event);
    return Value(std::move(array));
}

ZorvelAdLog::Events eventsOf(const Value& value)
{
    ZorvelAdLog::Events events;
    if (value.isArray())
        for (const Value& item : value.array())
            if (auto event = item.objectAs<ZorvelAdEvent>())
                events.push_back(event);
    return events;
}

// The order events are taken in, process-wide.
std::atomic<uint64_t> s_lastKeptOrder{0};

std::string eventsText(const ZorvelAdLog::Events& events)
{
    std::string text;
    for (const auto& event : events)
        text += event->description() + "\n";
    return text;
}

} // namespace

ZorvelAdLog::ZorvelAdLog(int64_t sessionId, std::optional<std::string> guid)
    : m_sessionId(sessionId), m_requestedSessionId(sessionId), m_guid(std::move(guid))
{
    static std::atomic<int64_t> s_lastId{0};
    m_adLogId = ++s_lastId;
}

std::shared_ptr<ZorvelAdLog> ZorvelAdLog::adLogWithAdEventId(int32_t eventId, std::optional<std::string> guid)
{
    auto log = std::make_shared<ZorvelAdLog>(currentField(ZorvelFieldLookup::Sid), std::move(guid));
    log->logAdEvent(markedEvent(eventId));
    return log;
}

std::shared_ptr<ZorvelAdEvent> ZorvelAdLog::markedEvent(int32_t eventId)
{
    auto event = std::make_shared<ZorvelAdEvent>(eventId, std::nullopt, std::nullopt,
                                                 currentField(ZorvelFieldLookup::So));
    event->setToBeSent(true);
    return event;
}

void ZorvelAdLog::registerForArchiving()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZorvelAdEvent::registerForArchiving();
        Foundation::KeyedUnarchiver::registerClass(
            staticClassName(), [](Foundation::KeyedUnarchiver& coder) -> std::shared_ptr<Foundation::Object> {
                std::shared_ptr<ZorvelAdLog> log(new ZorvelAdLog());
                log->m_sessionId = coder.decodeInt64ForKey("sessionId");
                log->m_requestedSessionId = coder.decodeInt64ForKey("requestedSessionId");
                if (Value guid = coder.decodeObjectForKey("GUID"); guid.isString())
                    log->m_guid = guid.string();
                log->m_adEvents = eventsOf(coder.decodeObjectForKey("adEvents"));
                if (Value transfers = coder.decodeObjectForKey("transmittedEvents"); transfers.isDictionary())
                    for (const auto& [identifier, events] : transfers.dictionary())
                        log->m_transmittedEvents[identifier] = eventsOf(events);
                log->recount();
                return log;
            });
    });
}

void ZorvelAdLog::logAdEvent(const std::shared_ptr<ZorvelAdEvent>& event)
{
    if (!event)
        return;
    note(*event);
    m_adEvents.push_back(event);
    ++m_held.events;
    m_held.bytes += event->keptNote().bytes;
    if (ZorvelUtil::isDebugLogEnabled())
        ZorvelAdsLog::debug("******* logAdEvent: %@\n %@\n********************", event->description(),
                            description());
}

void ZorvelAdLog::pushEventsForTransferWithIdentifier(const std::string& identifier)
{
    // A log with nothing pending takes no part in the transfer, so that it can become complete
    // and trimming can tell which logs a block serves.
    if (m_adEvents.empty())
        return;
    Events& transfer = m_transmittedEvents[identifier];
    transfer.insert(transfer.end(), m_adEvents.begin(), m_adEvents.end());
    m_adEvents.clear();
    recount();
}

bool ZorvelAdLog::returnEventsOfTransferWithIdentifier(const std::string& identifier)
{
    auto found = m_transmittedEvents.find(identifier);
    if (found == m_transmittedEvents.end())
        return false;
    m_adEvents.insert(m_adEvents.begin(), found->second.begin(), found->second.end());
    m_transmittedEvents.erase(found);
    recount();
    return true;
}

bool ZorvelAdLog::discardEventsWithTransferIdentifier(const std::string& identifier)
{
    if (m_transmittedEvents.erase(identifier) == 0)
        return false;
    recount();
    return true;
}

void ZorvelAdLog::note(ZorvelAdEvent& event)
{
    if (event.keptNote().order == 0)
        event.setKeptNote({++s_lastKeptOrder, event.keptBytes()});
}

void ZorvelAdLog::recount()
{
    m_held = {};
    auto count = [&](const std::shared_ptr<ZorvelAdEvent>& event) {
        note(*event);
        ++m_held.events;
        m_held.bytes += event->keptNote().bytes;
    };
    for (const auto& event : m_adEvents)
        count(event);
    for (const auto& entry : m_transmittedEvents)
        for (const auto& event : entry.second)
            if (!event->toBeSent())
                count(event);
}

void ZorvelAdLog::collectHeldEvents(std::vector<HeldEvent>& into)
{
    auto add = [&](const std::shared_ptr<ZorvelAdEvent>& event) {
        note(*event);
        into.push_back(
            {event->keptNote().order, event->toBeSent(), event->keptNote().bytes, this, event.get()});
    };
    for (const auto& event : m_adEvents)
        add(event);
    for (const auto& entry : m_transmittedEvents)
        for (const auto& event : entry.second)
            if (!event->toBeSent())
                add(event);
}

ZorvelAdLog::Held ZorvelAdLog::dropEvents(const std::set<const ZorvelAdEvent*>& events)
{
    return dropWhere([&](const ZorvelAdEvent& event) { return events.count(&event) > 0; });
}

ZorvelAdLog::Held ZorvelAdLog::dropEventsNotToBeSent()
{
    return dropWhere([](const ZorvelAdEvent& event) { return !event.toBeSent(); });
}

ZorvelAdLog::Held ZorvelAdLog::dropWhere(const std::function<bool(const ZorvelAdEvent&)>& drops)
{
    Held dropped;
    auto dropFrom = [&](Events& events, bool inTransfer) {
        std::erase_if(events, [&](const std::shared_ptr<ZorvelAdEvent>& event) {
            if (!drops(*event))
                return false;
            if (!inTransfer || !event->toBeSent()) {
                ++dropped.events;
                dropped.bytes += event->keptNote().bytes;
            }
            return true;
        });
    };
    dropFrom(m_adEvents, false);
    for (auto& entry : m_transmittedEvents)
        dropFrom(entry.second, true);
    if (dropped.events)
        recount();
    return dropped;
}

const ZorvelAdLog::Events* ZorvelAdLog::eventsWithTransferIdentifier(const std::string& identifier) const
{
    auto found = m_transmittedEvents.find(identifier);
    return found == m_transmittedEvents.end() ? nullptr : &found->second;
}

void ZorvelAdLog::storeTransferIdentifiersInSet(std::set<std::string>& identifiers) const
{
    for (const auto& entry : m_transmittedEvents)
        identifiers.insert(entry.first);
}

bool ZorvelAdLog::isComplete() const
{
    bool noEvents = m_adEvents.empty();
    bool noTransfers = m_transmittedEvents.empty();
    bool notActive = !ZorvelAdOperations::current()->isGuidActive(m_guid);
    bool notCached = !m_guid || !ZorvelAdCache::adUnitForGuid(*m_guid);
    bool complete = noEvents && noTransfers && notActive && notCached;
    if (ZorvelUtil::isDebugLogEnabled()) {
        Value guid = m_guid ? Value(*m_guid) : Value();
        if (complete)
            ZorvelAdsLog::debug("AdLogManager: adLog is complete for GUID %@", guid);
        else
            ZorvelAdsLog::debug(
                "AdLogManager: adLog is NOT complete for GUID %@, zeroEventsLeft(%d), "
                "zeroTransferredEventsLeft(%d) logGUIDNotActive(%d), noUnitInCacheForGUID(%d)",
                guid, int(noEvents), int(noTransfers), int(notActive), int(notCached));
    }
    return complete;
}

std::shared_ptr<ZorvelAdLog> ZorvelAdLog::copy() const
{
    std::shared_ptr<ZorvelAdLog> copy(new ZorvelAdLog());
    copy->m_sessionId = m_sessionId;
    copy->m_requestedSessionId = m_requestedSessionId;
    copy->m_guid = m_guid;
    copy->m_adEvents = m_adEvents;
    copy->m_transmittedEvents = m_transmittedEvents;
    copy->m_held = m_held;
    return copy;
}

std::string ZorvelAdLog::description() const
{
    std::string transmitted;
    for (const auto& [identifier, events] : m_transmittedEvents)
        transmitted += identifier + ": " + eventsText(events);
    return Foundation::format("** %@ [S:%llu, RS:%llu ID:%llu, GUID %@, {%@} transmitted {%@} ]**",
                              Object::description(), static_cast<unsigned long long>(m_sessionId),
                              static_cast<unsigned long long>(m_requestedSessionId),
                              static_cast<unsigned long long>(m_adLogId), m_guid ? Value(*m_guid) : Value(),
                              eventsText(m_adEvents), transmitted);
}

void ZorvelAdLog::encodeWithCoder(Foundation::KeyedArchiver& coder) const
{
    coder.encodeInt64(m_sessionId, "sessionId");
    coder.encodeInt64(m_requestedSessionId, "requestedSessionId");
    coder.encodeObject(m_guid ? Value(*m_guid) : Value(), "GUID");
    coder.encodeObject(eventsValue(m_adEvents), "adEvents");
    Foundation::Dictionary transfers;
    for (const auto& [identifier, events] : m_transmittedEvents)
        transfers.set(identifier, eventsValue(events));
    coder.encodeObject(Value(std::move(transfers)), "transmittedEvents");
}
