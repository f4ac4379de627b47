#include "sdk/zorvelads/ZorvelAdEvent.h"
#include "sdk/zorvelads/detail/NameTable.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"

#include <algorithm>
#include <mutex>

using Foundation::Value;

ZorvelAdEvent::ZorvelAdEvent(int32_t eventId, std::optional<std::string> eventName,
                             std::optional<Foundation::Dictionary> paramsMap, int64_t timeOffset)
    : m_eventId(eventId), m_sessionStartTimeOffset(timeOffset), m_paramMap(std::move(paramsMap))
{
    if (eventId == Unknown)
        m_eventName = std::move(eventName);
}

const std::vector<std::string>& ZorvelAdEvent::adEventArrayInstance()
{
    static const Foundation::NoDestructor<std::vector<std::string>> names(
        std::vector<std::string>{"unknown",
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
                                 "loadingVideoClosed"});
    return names.get();
}

std::string ZorvelAdEvent::adEventEnumToString(int32_t type)
{
    return ZorvelNameTable::nameOf(adEventArrayInstance(), type);
}

int32_t ZorvelAdEvent::adEventStringToEnum(const std::optional<std::string>& name)
{
    return ZorvelNameTable::numberOf(adEventArrayInstance(), name);
}

std::string ZorvelAdEvent::eventName() const
{
    if (m_eventId == Unknown && m_eventName)
        return *m_eventName;
    return adEventEnumToString(m_eventId);
}

void ZorvelAdEvent::addParams(const Foundation::Dictionary& params)
{
    if (!m_paramMap)
        m_paramMap = params;
    else
        m_paramMap->merge(params);
}

void ZorvelAdEvent::markToBeSent(const Foundation::Dictionary& params)
{
    if (!m_toBeSent)
        m_toBeSent = true;
    for (const auto& [key, value] : params) {
        const Value* held = m_paramMap ? m_paramMap->find(key) : nullptr;
        if (held && *held == value)
            continue;
        if (!m_paramMap)
            m_paramMap.emplace();
        m_paramMap->set(key, value);
    }
}

size_t ZorvelAdEvent::keptBytes() const
{
    size_t bytes = KeptRecordBytes;
    if (m_eventId == Unknown && m_eventName)
        bytes += m_eventName->size();
    if (m_paramMap)
        for (const auto& [key, value] : *m_paramMap)
            bytes += KeptParameterBytes + key.size() +
                     (value.isString() ? value.string().size() : value.stringValue().size());
    return bytes;
}

bool ZorvelAdEvent::compareWithAdEvent(const ZorvelAdEvent& other) const
{
    if (m_eventId != other.m_eventId || m_sessionStartTimeOffset != other.m_sessionStartTimeOffset)
        return false;
    return m_eventId != Unknown || eventName() == other.eventName();
}

std::string ZorvelAdEvent::description() const
{
    return Foundation::format("    ** [%@ %@(%d), T:%llu] %@", Object::description(), eventName(), m_eventId,
                              static_cast<unsigned long long>(m_sessionStartTimeOffset),
                              std::string(m_toBeSent ? "" : "SKIPPED"));
}

void ZorvelAdEvent::encodeWithCoder(Foundation::KeyedArchiver& coder) const
{
    coder.encodeInt32(m_eventId, "eventId");
    coder.encodeObject(m_eventName ? Value(*m_eventName) : Value(), "eventName");
    coder.encodeInt64(m_sessionStartTimeOffset, "sessionStartTimeOffset");
    coder.encodeObject(m_paramMap ? Value(*m_paramMap) : Value(), "paramMap");
    // Kept so that events marked for upload before a relaunch are still uploaded after it.
    coder.encodeBool(m_toBeSent, "toBeSent");
}

std::shared_ptr<ZorvelAdEvent> ZorvelAdEvent::eventWithCoder(Foundation::KeyedUnarchiver& coder)
{
    auto event = std::make_shared<ZorvelAdEvent>();
    event->m_eventId = coder.decodeIntForKey("eventId");
    if (Value name = coder.decodeObjectForKey("eventName"); name.isString())
        event->m_eventName = name.string();
    event->m_sessionStartTimeOffset = coder.decodeInt64ForKey("sessionStartTimeOffset");
    if (Value params = coder.decodeObjectForKey("paramMap"); params.isDictionary())
        event->m_paramMap = params.dictionary();
    event->m_toBeSent = coder.decodeBoolForKey("toBeSent");
    return event;
}

void ZorvelAdEvent::registerForArchiving()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Foundation::KeyedUnarchiver::registerClass(staticClassName(), [](Foundation::KeyedUnarchiver& coder) {
            return std::static_pointer_cast<Foundation::Object>(eventWithCoder(coder));
        });
    });
}
