// A set of timings by name, persisted in the user defaults under "harlund_timing_%@" (the
// first identifier names the key for good). Transient timings are never written or read.
// Timings restored with a start after the clock's now (from an earlier boot) are dropped.
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/hvx/statistics/HVXTiming.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class HVXTimingManager : public Foundation::Named<HVXTimingManager, "HVXTimingManager"> {
public:
    explicit HVXTimingManager(std::set<std::string> transientTimings = {});
    ~HVXTimingManager() override;

    std::vector<std::shared_ptr<HVXTiming>> timings() const;
    std::vector<std::string> categories() const;
    void addTiming(const std::shared_ptr<HVXTiming>& timing);
    std::shared_ptr<HVXTiming> addTimingWithCategory(const std::string& category);
    std::shared_ptr<HVXTiming> timingForCategory(const std::string& category) const;
    void removeTiming(const std::shared_ptr<HVXTiming>& timing);
    void removeTimingForCategory(const std::string& category);
    void removeTimingsForCategories(const std::vector<std::string>& categories);
    void removeAllTimings();

    void loadPersistentTimings();
    void savePersistentTimings();
    void synchronize() { savePersistentTimings(); }

    const std::optional<std::string>& identifier() const { return m_identifier; }
    // Loads what is stored and saves again when the application is about to terminate.
    void setIdentifier(const std::string& identifier);
    std::optional<std::string> userDefaultsKey() const;
    const std::set<std::string>& transientTimings() const { return m_transientTimings; }

private:
    std::optional<std::string> m_identifier;
    std::map<std::string, std::shared_ptr<HVXTiming>> m_timings;
    mutable std::optional<std::string> m_userDefaultsKey;
    std::set<std::string> m_transientTimings;
};
