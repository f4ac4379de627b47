// The agent's metrics about itself: how long its collector exchanges took, which statuses and
// transport errors they met, and how many transactions and errors it dropped. The harvest sends
// them with its measurements and starts over when an answer arrives.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "sdk/drovane/DVStatsEngine.h"

#include <cstdint>

class DVSupportability {
public:
    static constexpr const char* HarvestMetric = "Supportability/MobileAgent/Collector/Harvest";
    static constexpr const char* ConnectMetric = "Supportability/MobileAgent/Collector/Connect";
    static constexpr const char* StatusCodePrefix =
        "Supportability/MobileAgent/Collector/ResponseStatusCodes/";
    static constexpr const char* ErrorCodePrefix = "Supportability/MobileAgent/Collector/ResponseErrorCodes/";
    static constexpr const char* TransactionsDroppedMetric = "Supportability/MobileAgent/TransactionsDropped";
    static constexpr const char* ErrorsDroppedMetric = "Supportability/MobileAgent/ErrorsDropped";

    void addHarvestWithCallTime(float callTime, uint32_t statusCode);
    void addHarvestWithCallTime(float callTime, const Foundation::ErrorPtr& error);
    void addConnectWithCallTime(float callTime, uint32_t statusCode);
    void addConnectWithCallTime(float callTime, const Foundation::ErrorPtr& error);
    void addHarvestStats(float callTime);
    void addConnectStats(float callTime);
    void addStatusCodeStats(uint32_t statusCode);
    void addErrorCodeStats(int32_t errorCode);
    void addDroppedTransactions(uint32_t count);
    void addDroppedErrors(uint32_t count);
    Foundation::Dictionary asDictionary() const { return m_supportabilityStats.asDictionary(); }
    void reset() { m_supportabilityStats.reset(); }

private:
    DVStatsEngine m_supportabilityStats;
};
