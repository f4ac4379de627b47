// A named statistic of the agent's own metrics: timed (call count, total, minimum and maximum
// time in milliseconds) or a bare count. Statistics of one name merge (aggregate). A timed one
// exports as {"count","total","min","max"}, a bare count as its number.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>

class DVStats {
public:
    static DVStats statsWithCallTime(float callTime);
    static DVStats statsWithCount(uint32_t count);

    void record(float callTime);
    void reset();
    void incrementCount() { incrementCountBy(1); }
    void incrementCountBy(uint32_t count) { m_callCount += count; }
    void aggregate(const DVStats* other);

    uint32_t callCount() const { return m_callCount; }
    float totalCallTime() const { return m_totalCallTime; }
    float minCallTime() const { return m_minCallTime; }
    float maxCallTime() const { return m_maxCallTime; }

    // YES when the three times are 0: the statistic exports as a bare count.
    bool isDictionary() const;
    Foundation::Value asNumber() const;
    Foundation::Value asDictionary() const;
    Foundation::Value asObject() const;

private:
    uint32_t m_callCount = 0;
    float m_totalCallTime = 0;
    float m_minCallTime = 0;
    float m_maxCallTime = 0;
};
