// Named metrics (DVMetric), made on their first value; summarised together as a dictionary
// from each metric's name to its summary.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "sdk/drovane/DVMetric.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

class DVMetricSet : public Foundation::Named<DVMetricSet, "DVMetricSet"> {
public:
    using Metrics = std::map<std::string, std::shared_ptr<DVMetric>>;

    Metrics metrics() const;
    void setMetrics(Metrics metrics);

    void addValue(const Foundation::Value& number, const std::string& metricName);
    void reset();
    Foundation::Dictionary asDictionary() const;

private:
    mutable std::mutex m_mutex;
    Metrics m_metrics;
};
