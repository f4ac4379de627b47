#include "sdk/hvx/statistics/HVXStatisticsCore.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"

HVXStatisticsCore::HVXStatisticsCore(std::set<std::string> transientStats)
    : m_transientStats(std::move(transientStats))
{
}

HVXStatisticsCore::~HVXStatisticsCore()
{
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
    savePersistentStatistics();
}

void HVXStatisticsCore::setString(const Foundation::Value& value, const std::string& key)
{
    if (value.isString())
        m_statistics.set(key, value);
}

void HVXStatisticsCore::setNumber(const Foundation::Value& value, const std::string& key)
{
    if (value.isNumber())
        m_statistics.set(key, value);
}

void HVXStatisticsCore::setDate(const Foundation::Value& value, const std::string& key)
{
    if (value.isDate())
        m_statistics.set(key, value);
}

void HVXStatisticsCore::setArray(const Foundation::Value& value, const std::string& key)
{
    if (value.isArray())
        m_statistics.set(key, value);
}

void HVXStatisticsCore::setDictionary(const Foundation::Value& value, const std::string& key)
{
    if (value.isDictionary())
        m_statistics.set(key, value);
}

int HVXStatisticsCore::addValue(int value, const std::string& key)
{
    int updated = m_statistics[key].intValue() + value;
    m_statistics.set(key, updated);
    return updated;
}

void HVXStatisticsCore::appendValue(const Foundation::Value& value, const std::string& key)
{
    if (value.isNull())
        return;
    const Foundation::Value* stored = m_statistics.find(key);
    if (stored && !stored->isArray())
        return;
    Foundation::Array items = stored ? stored->array() : Foundation::Array();
    items.push_back(value);
    m_statistics.set(key, std::move(items));
}

void HVXStatisticsCore::removeObjectForKey(const std::string& key)
{
    m_statistics.remove(key);
}

void HVXStatisticsCore::removeAllObjects()
{
    m_statistics.clear();
}

std::optional<std::string> HVXStatisticsCore::userDefaultsKey() const
{
    if (!m_userDefaultsKey && m_identifier)
        m_userDefaultsKey = Foundation::format("harlund_stats_%@", *m_identifier);
    return m_userDefaultsKey;
}

void HVXStatisticsCore::loadPersistentStatistics()
{
    auto key = userDefaultsKey();
    if (!key)
        return;
    Foundation::Value stored = Foundation::UserDefaults::standardUserDefaults()->objectForKey(*key);
    m_statistics.merge(stored.dictionary());
    for (const std::string& transient : m_transientStats)
        m_statistics.remove(transient);
}

void HVXStatisticsCore::savePersistentStatistics()
{
    auto key = userDefaultsKey();
    if (!key)
        return;
    Foundation::Dictionary stored = m_statistics;
    for (const std::string& transient : m_transientStats)
        stored.remove(transient);
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setObject(stored, *key);
    defaults->synchronize();
}

void HVXStatisticsCore::setIdentifier(const std::string& identifier)
{
    auto& center = Foundation::NotificationCenter::defaultCenter();
    center.removeObserver(this);
    m_identifier = identifier;
    loadPersistentStatistics();
    center.addObserver(this, UIKit::ApplicationWillTerminateNotification, Foundation::Value(),
                       [this](const Foundation::Notification&) { savePersistentStatistics(); });
}
