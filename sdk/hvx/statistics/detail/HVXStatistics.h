// The measurements an ad request reports about earlier ads: a statistics core and a timing
// manager with the operations the SDK calls by parameter name. HVXSharedStatistics (one per
// process) and HVXSlotStatistics (one per slot) say which names they send.
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/hvx/statistics/HVXStatisticsCore.h"
#include "sdk/hvx/statistics/detail/HVXTimingManager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVXStatistics : public Foundation::Named<HVXStatistics, "HVXStatistics"> {
public:
    HVXStatistics(std::set<std::string> transientStats = {}, std::set<std::string> transientTimings = {});

    std::shared_ptr<HVXTiming> timingNamed(const std::string& name) const;
    void startTimingNamed(const std::string& name, bool explicitEnd);
    void endTimingNamed(const std::string& name);
    void removeTimingNamed(const std::string& name);
    void incrementParameterCount(const std::string& name);
    void resetParameterCount(const std::string& name);
    unsigned valueForParameter(const std::string& name) const;
    void setFlagWithParameterName(const std::string& name);
    void resetFlagWithParameterName(const std::string& name);
    virtual std::optional<Foundation::Dictionary> parameters() { return std::nullopt; }

    HVXStatisticsCore& statistics() { return *m_statistics; }
    HVXTimingManager& timingManager() { return *m_timingMgr; }

protected:
    std::shared_ptr<HVXStatisticsCore> m_statistics;
    std::shared_ptr<HVXTimingManager> m_timingMgr;
};
