#include "sdk/drovane/DVStats.h"

#include "platform/foundation/Dictionary.h"
#include "sdk/drovane/DVLogger.h"

DVStats DVStats::statsWithCallTime(float callTime)
{
    DVStats stats;
    stats.record(callTime);
    return stats;
}

DVStats DVStats::statsWithCount(uint32_t count)
{
    DVStats stats;
    stats.incrementCountBy(count);
    return stats;
}

void DVStats::record(float callTime)
{
    bool first = m_callCount == 0;
    ++m_callCount;
    m_totalCallTime += callTime;
    if (first || callTime < m_minCallTime)
        m_minCallTime = callTime;
    if (callTime > m_maxCallTime)
        m_maxCallTime = callTime;
}

void DVStats::reset()
{
    *this = DVStats();
}

void DVStats::aggregate(const DVStats* other)
{
    if (!other) {
        DVLog(1, "-[DVStats aggregate:]", "Cannot aggregate nil stat.");
        return;
    }
    m_callCount += other->m_callCount;
    m_totalCallTime += other->m_totalCallTime;
    bool otherHasCalls = other->m_callCount > 0;
    if ((otherHasCalls && other->m_minCallTime < m_minCallTime) || m_callCount == 0)
        m_minCallTime = other->m_minCallTime;
    if ((otherHasCalls && other->m_maxCallTime > m_maxCallTime) || m_callCount == 0)
        m_maxCallTime = other->m_maxCallTime;
}

bool DVStats::isDictionary() const
{
    return m_totalCallTime == 0 && m_minCallTime == 0 && m_maxCallTime == 0;
}

Foundation::Value DVStats::asNumber() const
{
    return Foundation::Value::unsignedNumber(m_callCount, 'I');
}

Foundation::Value DVStats::asDictionary() const
{
    return Foundation::Dictionary{
        {"count", asNumber()}, {"total", m_totalCallTime}, {"min", m_minCallTime}, {"max", m_maxCallTime}};
}

Foundation::Value DVStats::asObject() const
{
    return isDictionary() ? asNumber() : asDictionary();
}
