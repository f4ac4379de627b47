#include "sdk/drovane/DVMetricSet.h"

DVMetricSet::Metrics DVMetricSet::metrics() const
{
    std::lock_guard lock(m_mutex);
    return m_metrics;
}

void DVMetricSet::setMetrics(Metrics metrics)
{
    std::lock_guard lock(m_mutex);
    m_metrics = std::move(metrics);
}

void DVMetricSet::addValue(const Foundation::Value& number, const std::string& metricName)
{
    std::shared_ptr<DVMetric> metric;
    {
        std::lock_guard lock(m_mutex);
        auto& slot = m_metrics[metricName];
        if (!slot)
            slot = std::make_shared<DVMetric>(metricName);
        metric = slot;
    }
    metric->addValue(number);
}

void DVMetricSet::reset()
{
    std::lock_guard lock(m_mutex);
    m_metrics.clear();
}

Foundation::Dictionary DVMetricSet::asDictionary() const
{
    Foundation::Dictionary summary;
    for (const auto& [name, metric] : metrics())
        summary.set(name, metric->asDictionary());
    return summary;
}
