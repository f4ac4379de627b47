#include "sdk/drovane/DVStatsEngine.h"

#include "sdk/drovane/DVLogger.h"

void DVStatsEngine::aggregateStats(const DVStats* stats, std::string_view name)
{
    if (!stats) {
        DVLog(1, "-[DVStatsEngine aggregateStats:withName:]", "Invalid stats parameter.");
        return;
    }
    if (name.empty()) {
        DVLog(1, "-[DVStatsEngine aggregateStats:withName:]", "Missing metric name.");
        return;
    }
    std::lock_guard lock(m_mutex);
    if (auto it = m_statsDictionary.find(name); it != m_statsDictionary.end())
        it->second.aggregate(stats);
    else
        m_statsDictionary.emplace(std::string(name), *stats);
}

Foundation::Dictionary DVStatsEngine::asDictionary() const
{
    std::lock_guard lock(m_mutex);
    Foundation::Dictionary result;
    for (const auto& [name, stats] : m_statsDictionary)
        result.set(name, stats.asObject());
    return result;
}

void DVStatsEngine::reset()
{
    std::lock_guard lock(m_mutex);
    m_statsDictionary.clear();
}
