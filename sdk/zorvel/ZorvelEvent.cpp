#include "sdk/zorvel/ZorvelEvent.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "sdk/zorvel/ZorvelAutoIncrement.h"
#include "sdk/zorvel/ZorvelEnvelope.h"
#include "sdk/zorvel/ZorvelProtocolData.h"
#include "sdk/zorvel/detail/ArchivedDate.h"

#include <mutex>

using Foundation::Value;

ZorvelEvent::ZorvelEvent(std::string name, bool timed, Foundation::Dictionary parameters)
    : m_name(std::move(name)), m_started(Foundation::Date::now()), m_timed(timed),
      m_parameters(std::move(parameters)),
      m_eventLogId(ZorvelAutoIncrement::instance().nextCountFor(ZorvelAutoIncrement::EventKind))
{
}

std::shared_ptr<ZorvelEvent> ZorvelEvent::eventWithCoder(Foundation::KeyedUnarchiver& coder)
{
    auto event = std::shared_ptr<ZorvelEvent>(new ZorvelEvent(Restored{}));
    event->m_name = ZorvelEnvelope::descriptionText(coder.decodeObjectForKey("name"));
    if (std::optional<Foundation::Date> started =
            ZorvelArchive::optionalDate(coder.decodeObjectForKey("started")))
        event->m_started = *started;
    event->m_ended = ZorvelArchive::optionalDate(coder.decodeObjectForKey("ended"));
    event->m_timed = coder.decodeBoolForKey("timed");
    Value parameters = coder.decodeObjectForKey("parameters");
    if (parameters.isDictionary())
        event->m_parameters = parameters.dictionary();
    event->m_automaticallyEnded = coder.decodeBoolForKey("automaticallyEnded");
    event->m_eventLogId = coder.decodeObjectForKey("eventLogId").longLongValue();
    return event;
}

void ZorvelEvent::registerForArchiving()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Foundation::KeyedUnarchiver::registerClass(staticClassName(), [](Foundation::KeyedUnarchiver& coder) {
            return std::static_pointer_cast<Foundation::Object>(eventWithCoder(coder));
        });
    });
}

void ZorvelEvent::encodeWithCoder(Foundation::KeyedArchiver& coder) const
{
    coder.encodeObject(Value(m_name), "name");
    coder.encodeObject(Value(m_started), "started");
    if (m_ended)
        coder.encodeObject(Value(*m_ended), "ended");
    coder.encodeBool(m_timed, "timed");
    coder.encodeObject(Value(m_parameters), "parameters");
    coder.encodeBool(m_automaticallyEnded, "automaticallyEnded");
    coder.encodeObject(Value(m_eventLogId), "eventLogId");
}

void ZorvelEvent::updateParameters(const Foundation::Dictionary& parameters)
{
    if (parameters.empty())
        return;
    Foundation::Dictionary merged = m_parameters;
    for (const auto& [key, value] : parameters)
        merged.set(key, value);
    if (merged.size() <= MaxParameters)
        m_parameters = std::move(merged);
}

int32_t ZorvelEvent::startOffsetFromSessionStart(const std::optional<Foundation::Date>& sessionStart) const
{
    // The span is answered as 32 bits: longer spans wrap, as the record has always carried them.
    return static_cast<int32_t>(ZorvelProtocolData::timeIntervalFrom(sessionStart, m_started));
}

int32_t ZorvelEvent::duration() const
{
    if (!m_timed || !m_ended)
        return 0;
    return static_cast<int32_t>(ZorvelProtocolData::timeIntervalFrom(m_started, m_ended));
}

Foundation::Data
ZorvelEvent::dataRelativeToSessionStart(const std::optional<Foundation::Date>& sessionStart) const
{
    Foundation::Data data;
    ZorvelProtocolData::appendUshort(uint16_t(m_eventLogId), data);
    ZorvelProtocolData::appendString(m_name, data);
    ZorvelProtocolData::appendUshort(uint16_t(m_parameters.size()), data);
    for (const auto& [key, value] : m_parameters) {
        ZorvelProtocolData::appendString(key, data);
        ZorvelProtocolData::appendString(ZorvelEnvelope::descriptionText(value), data);
    }
    ZorvelProtocolData::appendLong(startOffsetFromSessionStart(sessionStart), data);
    ZorvelProtocolData::appendLong(duration(), data);
    return data;
}
