#include "sdk/hvx/statistics/HVXTiming.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"

#include <cmath>
#include <limits>

double HVXTiming::counter()
{
    return Foundation::Clock::monotonic();
}

HVXTiming::HVXTiming(std::optional<std::string> category)
{
    m_category =
        category ? *category : Foundation::format("%@ (%p)", std::string(className()), (const void*)this);
}

std::shared_ptr<HVXTiming>
HVXTiming::timingWithDictionaryRepresentation(const Foundation::Dictionary& representation)
{
    auto timing = std::make_shared<HVXTiming>(representation["category"].optionalString());
    timing->m_startTimestamp = representation["start"].doubleValue();
    timing->m_endTimestamp = representation["end"].doubleValue();
    if (representation["userData"].isDictionary())
        timing->m_userData = representation["userData"].dictionary();
    return timing;
}

Foundation::Dictionary HVXTiming::dictionaryRepresentation() const
{
    std::lock_guard monitor(m_monitor);
    std::lock_guard guard(m_timeIntervalLock);
    return Foundation::Dictionary{{"category", m_category},
                                  {"start", m_startTimestamp},
                                  {"end", m_endTimestamp},
                                  {"userData", m_userData}};
}

std::shared_ptr<HVXTiming> HVXTiming::copy() const
{
    auto timing = timingWithDictionaryRepresentation(dictionaryRepresentation());
    timing->m_explicitEnd = m_explicitEnd;
    return timing;
}

std::string HVXTiming::description() const
{
    return Foundation::format("%@ (%p): %@", std::string(className()), (const void*)this,
                              Foundation::Value(dictionaryRepresentation()));
}

void HVXTiming::start()
{
    std::lock_guard guard(m_timeIntervalLock);
    m_startTimestamp = counter();
    m_endTimestamp = 0;
}

void HVXTiming::end()
{
    std::lock_guard guard(m_timeIntervalLock);
    if (m_startTimestamp > 0)
        m_endTimestamp = counter();
}

void HVXTiming::reset()
{
    std::lock_guard guard(m_timeIntervalLock);
    m_startTimestamp = 0;
    m_endTimestamp = 0;
}

uint32_t HVXTiming::elapsedMilliseconds() const
{
    std::lock_guard guard(m_timeIntervalLock);
    if (m_startTimestamp <= 0)
        return 0;
    double endPoint = m_endTimestamp;
    if (m_endTimestamp < m_startTimestamp) {
        if (m_explicitEnd)
            return 0;
        endPoint = counter();
    }
    double milliseconds = (endPoint - m_startTimestamp) * 1000;
    // A span across two boots of the clock can come out negative or absurd: clamp it.
    if (!(milliseconds > 0))
        return 0;
    if (milliseconds >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(milliseconds);
}

std::string HVXTiming::elapsedMillisecondsString() const
{
    return std::to_string(elapsedMilliseconds());
}

bool HVXTiming::isActive() const
{
    std::lock_guard guard(m_timeIntervalLock);
    return m_startTimestamp > 0 && m_endTimestamp == 0;
}

void HVXTiming::setValue(const Foundation::Value& value, const std::string& key)
{
    if (value.isNull())
        return;
    std::lock_guard monitor(m_monitor);
    m_userData.set(key, value);
}

Foundation::Value HVXTiming::valueForKey(const std::string& key) const
{
    std::lock_guard monitor(m_monitor);
    return m_userData[key];
}

void HVXTiming::removeValueForKey(const std::string& key)
{
    std::lock_guard monitor(m_monitor);
    m_userData.remove(key);
}

Foundation::Dictionary HVXTiming::keysAndValues() const
{
    std::lock_guard monitor(m_monitor);
    return m_userData;
}

double HVXTiming::startTimestamp() const
{
    std::lock_guard guard(m_timeIntervalLock);
    return m_startTimestamp;
}

void HVXTiming::setStartTimestamp(double seconds)
{
    std::lock_guard guard(m_timeIntervalLock);
    m_startTimestamp = seconds;
}

double HVXTiming::endTimestamp() const
{
    std::lock_guard guard(m_timeIntervalLock);
    return m_endTimestamp;
}

void HVXTiming::setEndTimestamp(double seconds)
{
    std::lock_guard guard(m_timeIntervalLock);
    m_endTimestamp = seconds;
}
