#include "sdk/drovane/DVSupportability.h"

#include "platform/foundation/Format.h"
#include "sdk/drovane/DVLogger.h"

void DVSupportability::addHarvestWithCallTime(float callTime, uint32_t statusCode)
{
    if (callTime < 0) {
        DVLog(1, "-[DVSupportability addHarvestWithCallTime:andStatusCode:]",
              "Ignoring negative harvest call time.");
        return;
    }
    addHarvestStats(callTime);
    addStatusCodeStats(statusCode);
}

void DVSupportability::addHarvestWithCallTime(float callTime, const Foundation::ErrorPtr& error)
{
    if (callTime < 0) {
        DVLog(1, "-[DVSupportability addHarvestWithCallTime:andError:]",
              "Ignoring negative harvest call time.");
        return;
    }
    if (!error) {
        DVLog(1, "-[DVSupportability addHarvestWithCallTime:andError:]", "Ignoring nil error in harvest.");
        return;
    }
    addHarvestStats(callTime);
    addErrorCodeStats(int32_t(error->code()));
}

void DVSupportability::addConnectWithCallTime(float callTime, uint32_t statusCode)
{
    if (callTime < 0) {
        DVLog(1, "-[DVSupportability addConnectWithCallTime:andStatusCode:]",
              "Ignoring negative connect callTime time.");
        return;
    }
    addConnectStats(callTime);
    addStatusCodeStats(statusCode);
}

void DVSupportability::addConnectWithCallTime(float callTime, const Foundation::ErrorPtr& error)
{
    if (callTime < 0) {
        DVLog(1, "-[DVSupportability addConnectWithCallTime:andError:]",
              "Ignoring negative connect callTime time.");
        return;
    }
    if (!error) {
        DVLog(1, "-[DVSupportability addConnectWithCallTime:andError:]", "Ignoring nil error in connect.");
        return;
    }
    addConnectStats(callTime);
    addErrorCodeStats(int32_t(error->code()));
}

void DVSupportability::addHarvestStats(float callTime)
{
    DVStats stats = DVStats::statsWithCallTime(callTime);
    m_supportabilityStats.aggregateStats(&stats, HarvestMetric);
}

void DVSupportability::addConnectStats(float callTime)
{
    DVStats stats = DVStats::statsWithCallTime(callTime);
    m_supportabilityStats.aggregateStats(&stats, ConnectMetric);
}

void DVSupportability::addStatusCodeStats(uint32_t statusCode)
{
    DVStats stats = DVStats::statsWithCount(1);
    m_supportabilityStats.aggregateStats(&stats, StatusCodePrefix + Foundation::format("%u", statusCode));
}

void DVSupportability::addErrorCodeStats(int32_t errorCode)
{
    DVStats stats = DVStats::statsWithCount(1);
    m_supportabilityStats.aggregateStats(&stats, ErrorCodePrefix + Foundation::format("%d", errorCode));
}

void DVSupportability::addDroppedTransactions(uint32_t count)
{
    DVStats stats = DVStats::statsWithCount(count);
    m_supportabilityStats.aggregateStats(&stats, TransactionsDroppedMetric);
}

void DVSupportability::addDroppedErrors(uint32_t count)
{
    DVStats stats = DVStats::statsWithCount(count);
    m_supportabilityStats.aggregateStats(&stats, ErrorsDroppedMetric);
}
