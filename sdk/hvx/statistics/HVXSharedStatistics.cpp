#include "sdk/hvx/statistics/HVXSharedStatistics.h"

#include "platform/foundation/NoDestructor.h"
#include "sdk/hvx/support/HVXSession.h"

HVXSharedStatistics::HVXSharedStatistics()
    : Named(std::set<std::string>{"preqs"}, std::set<std::string>{"ptime"})
{
    m_statistics->setIdentifier("shared");
    m_timingMgr->setIdentifier("shared");
    m_statistics->setNumber(-1, "preqs");
    for (const char* counter : {"oar", "bas_off", "bas_on"})
        m_statistics->setNumber(0, counter);
}

std::shared_ptr<HVXSharedStatistics> HVXSharedStatistics::sharedInstance()
{
    static Foundation::NoDestructor<std::shared_ptr<HVXSharedStatistics>> s_shared(
        std::make_shared<HVXSharedStatistics>());
    return *s_shared;
}

void HVXSharedStatistics::incrementAdRequestCount()
{
    incrementParameterCount("preqs");
}

int HVXSharedStatistics::adRequestCount() const
{
    return m_statistics->numberForKey("preqs").intValue();
}

std::string HVXSharedStatistics::incrementAndReturnSequenceNumberAsString()
{
    std::lock_guard guard(m_monitor);
    return std::to_string(++m_seqNum);
}

uint64_t HVXSharedStatistics::seqNum() const
{
    std::lock_guard guard(m_monitor);
    return m_seqNum;
}

void HVXSharedStatistics::synchronize()
{
    m_statistics->synchronize();
    m_timingMgr->synchronize();
}

std::optional<Foundation::Dictionary> HVXSharedStatistics::parameters()
{
    Foundation::Dictionary parameters;
    if (auto session = HVXSession::sharedInstance())
        parameters.set("session_id", session->sessionIDAsString());
    parameters.set("seq_num", incrementAndReturnSequenceNumberAsString());
    for (const std::string& name : allTimingNames()) {
        auto timing = timingNamed(name);
        if (!timing)
            continue;
        parameters.set(name, timing->elapsedMillisecondsString());
        for (const auto& [key, value] : timing->keysAndValues())
            parameters.set(key, value);
    }
    for (const std::string& name : allCounterNames()) {
        if (!m_statistics->contains(name))
            continue;
        Foundation::Value value = m_statistics->numberForKey(name);
        if (name == "preqs" || value.longLongValue() != 0)
            parameters.set(name, value);
    }
    return parameters;
}
