// The process's statistics: the session identifier and a sequence number, the "ptime" timing
// since the first ad request, the ad request count ("preqs", sent from 0) and the core
// script's offline counters ("oar", "bas_on", "bas_off", reset each process). The request
// parameters take its parameters.
#pragma once

#include "sdk/hvx/statistics/detail/HVXStatistics.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class HVXSharedStatistics
    : public Foundation::Named<HVXSharedStatistics, "HVXSharedStatistics", HVXStatistics> {
public:
    HVXSharedStatistics();
    static std::shared_ptr<HVXSharedStatistics> sharedInstance();

    static std::vector<std::string> allTimingNames() { return {"ptime"}; }
    static std::vector<std::string> allCounterNames() { return {"oar", "bas_on", "bas_off", "preqs"}; }
    static std::vector<std::string> sessionTimingNames() { return {"ptime"}; }
    static std::vector<std::string> sessionStatsNames() { return {"preqs"}; }

    void incrementAdRequestCount();
    int adRequestCount() const;
    std::string incrementAndReturnSequenceNumberAsString();
    uint64_t seqNum() const;
    void synchronize();
    std::optional<Foundation::Dictionary> parameters() override;

private:
    mutable std::recursive_mutex m_monitor;
    uint64_t m_seqNum = 0;
};
