#include "sdk/hvx/statistics/detail/HVXStatistics.h"

HVXStatistics::HVXStatistics(std::set<std::string> transientStats, std::set<std::string> transientTimings)
    : m_statistics(std::make_shared<HVXStatisticsCore>(std::move(transientStats))),
      m_timingMgr(std::make_shared<HVXTimingManager>(std::move(transientTimings)))
{
}

std::shared_ptr<HVXTiming> HVXStatistics::timingNamed(const std::string& name) const
{
    return m_timingMgr->timingForCategory(name);
}

void HVXStatistics::startTimingNamed(const std::string& name, bool explicitEnd)
{
    m_timingMgr->removeTimingForCategory(name);
    auto timing = m_timingMgr->addTimingWithCategory(name);
    timing->setExplicitEnd(explicitEnd);
    timing->start();
}

void HVXStatistics::endTimingNamed(const std::string& name)
{
    if (auto timing = timingNamed(name))
        timing->end();
}

void HVXStatistics::removeTimingNamed(const std::string& name)
{
    m_timingMgr->removeTimingForCategory(name);
}

void HVXStatistics::incrementParameterCount(const std::string& name)
{
    m_statistics->addValue(1, name);
}

void HVXStatistics::resetParameterCount(const std::string& name)
{
    m_statistics->setNumber(0, name);
}

unsigned HVXStatistics::valueForParameter(const std::string& name) const
{
    return m_statistics->numberForKey(name).unsignedIntValue();
}

void HVXStatistics::setFlagWithParameterName(const std::string& name)
{
    m_statistics->setNumber(1, name);
}

void HVXStatistics::resetFlagWithParameterName(const std::string& name)
{
    m_statistics->removeObjectForKey(name);
}
