// A named series of numbers and its summary: count, total, minimum, maximum and the sum of the
// squared differences between the mean and each value (all 0 for an empty series).
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <mutex>
#include <string>

class DVMetric : public Foundation::Named<DVMetric, "DVMetric"> {
public:
    explicit DVMetric(std::string metricName) : m_metricName(std::move(metricName)) {}

    std::string metricName() const;
    void setMetricName(std::string name);
    Foundation::Array collectedValues() const;
    void setCollectedValues(Foundation::Array values);

    void addValue(const Foundation::Value& number);
    void reset();
    // {"count", "total", "min", "max", "sum_of_squares"}.
    Foundation::Dictionary asDictionary() const;

private:
    mutable std::mutex m_mutex;
    std::string m_metricName;
    Foundation::Array m_collectedValues;
};
