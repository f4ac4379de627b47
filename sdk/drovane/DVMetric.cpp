#include "sdk/drovane/DVMetric.h"

#include <algorithm>

std::string DVMetric::metricName() const
{
    std::lock_guard lock(m_mutex);
    return m_metricName;
}

void DVMetric::setMetricName(std::string name)
{
    std::lock_guard lock(m_mutex);
    m_metricName = std::move(name);
}

Foundation::Array DVMetric::collectedValues() const
{
    std::lock_guard lock(m_mutex);
    return m_collectedValues;
}

void DVMetric::setCollectedValues(Foundation::Array values)
{
    std::lock_guard lock(m_mutex);
    m_collectedValues = std::move(values);
}

void DVMetric::addValue(const Foundation::Value& number)
{
    std::lock_guard lock(m_mutex);
    m_collectedValues.push_back(number);
}

void DVMetric::reset()
{
    std::lock_guard lock(m_mutex);
    m_collectedValues = {};
}

Foundation::Dictionary DVMetric::asDictionary() const
{
    Foundation::Array values = collectedValues();
    size_t count = values.size();
    double total = 0;
    double minimum = 0;
    double maximum = 0;
    for (size_t i = 0; i < count; ++i) {
        double value = values[i].doubleValue();
        total += value;
        minimum = i == 0 ? value : std::min(minimum, value);
        maximum = i == 0 ? value : std::max(maximum, value);
    }
    double sumOfSquares = 0;
    for (size_t i = 0; i < count; ++i) {
        double difference = total / double(count) - values[i].doubleValue();
        sumOfSquares += difference * difference;
    }
    return {{"count", Foundation::Value(int64_t(count))},
            {"total", total},
            {"min", minimum},
            {"max", maximum},
            {"sum_of_squares", sumOfSquares}};
}
