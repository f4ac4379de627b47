// A typed key-value store of statistics (strings, numbers, dates, arrays, dictionaries),
// persisted in the user defaults under "harlund_stats_%@" (the first identifier names the key
// for good), less the transient keys.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <set>
#include <string>

class HVXStatisticsCore : public Foundation::Named<HVXStatisticsCore, "HVXStatisticsCore"> {
public:
    explicit HVXStatisticsCore(std::set<std::string> transientStats = {});
    ~HVXStatisticsCore() override;

    // Each stores the value only when it is of its kind.
    void setString(const Foundation::Value& value, const std::string& key);
    void setNumber(const Foundation::Value& value, const std::string& key);
    void setDate(const Foundation::Value& value, const std::string& key);
    void setArray(const Foundation::Value& value, const std::string& key);
    void setDictionary(const Foundation::Value& value, const std::string& key);
    Foundation::Value stringForKey(const std::string& key) const { return m_statistics[key]; }
    Foundation::Value numberForKey(const std::string& key) const { return m_statistics[key]; }
    Foundation::Value dateForKey(const std::string& key) const { return m_statistics[key]; }
    Foundation::Value arrayForKey(const std::string& key) const { return m_statistics[key]; }
    Foundation::Value dictionaryForKey(const std::string& key) const { return m_statistics[key]; }
    bool contains(const std::string& key) const { return m_statistics.contains(key); }
    // The stored int (0 when absent) plus value, stored and answered.
    int addValue(int value, const std::string& key);
    // Appends to the array under the key (made when absent); nothing when the key holds another kind.
    void appendValue(const Foundation::Value& value, const std::string& key);
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();

    void loadPersistentStatistics();
    void savePersistentStatistics();
    void synchronize() { savePersistentStatistics(); }

    const std::optional<std::string>& identifier() const { return m_identifier; }
    void setIdentifier(const std::string& identifier);
    std::optional<std::string> userDefaultsKey() const;
    const std::set<std::string>& transientStats() const { return m_transientStats; }

private:
    std::optional<std::string> m_identifier;
    Foundation::Dictionary m_statistics;
    mutable std::optional<std::string> m_userDefaultsKey;
    std::set<std::string> m_transientStats;
};
