// Named statistics that merge by name (DVStats), safe to use from the connect and harvest
// threads at once.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "sdk/drovane/DVStats.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

class DVStatsEngine {
public:
    // A missing statistic or name logs and changes nothing.
    void aggregateStats(const DVStats* stats, std::string_view name);
    // Name to exported statistic, in name order.
    Foundation::Dictionary asDictionary() const;
    void reset();

private:
    mutable std::mutex m_mutex;
    std::map<std::string, DVStats, std::less<>> m_statsDictionary;
};
