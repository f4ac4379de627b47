// The frequency caps of the ads the server served: one ZorvelFreqCapInfo per capped identity
// (idHash), refreshed by every answer (views back to 0 under the new cap, the largest cap of
// one answer winning), reported with every ad request, dropped once expired, counted and checked
// by the "updateViewCount" and "checkCap" actions, and kept across launches in the analytics
// file cache under "freqCapManager" (saved when the application resigns or terminates).
//
//     ZorvelFreqCapManager::storeFreqCapInfoForAdUnits(units);   // the ad cache, after a fetch
//     if (ZorvelFreqCapManager::checkCap(idHash)) ...            // "capExhausted"
//
// Records change only here, under one lock on the class: the save archives the map on a global
// queue while the main thread counts views, so callers get copies, never a live record.
#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "sdk/zorvelads/ZorvelFreqCapInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZorvelAdUnit;

class ZorvelFreqCapManager : public Foundation::Named<ZorvelFreqCapManager, "ZorvelFreqCapManager">,
                             public Foundation::Coding {
public:
    static constexpr const char* FileCacheKey = "freqCapManager";

    // Creates or loads the shared manager (the same as instance()).
    static void setup();
    // The shared manager: loaded from the file cache on first use (empty when there is none),
    // then registered for the application's notifications on the main thread.
    static std::shared_ptr<ZorvelFreqCapManager> instance();
    static void registerForArchiving();

    // Takes the caps of freshly served units.
    static void storeFreqCapInfoForAdUnits(const std::vector<std::shared_ptr<ZorvelAdUnit>>& units);
    // Ignores an empty idHash; removes the identity for newCap -1; otherwise stores a copy.
    static void storeFreqCapInfo(const ZorvelFreqCapInfo& info);
    // A copy of the identity's record, or nothing.
    static std::shared_ptr<ZorvelFreqCapInfo> getFreqCapInfo(const std::string& idHash);
    // Copies of all records, in no particular order.
    static std::vector<std::shared_ptr<ZorvelFreqCapInfo>> getAllFreqCapInfoObjects();
    static void removeFreqCapInfo(const std::string& idHash);
    // Whether now (whole seconds since 1970, times 1000) is at or past the time in milliseconds.
    static bool hasFrequencyCapExpired(int64_t milliseconds);
    static void discardExpiredFreqCapObjects();

    // A view of the identity ("updateViewCount"): one more view on its record, when there is
    // one; a count past the cap writes "ZorvelAdAction: !! rendering a capped object: %@". A copy
    // of the record after the count, or nothing.
    static std::shared_ptr<ZorvelFreqCapInfo> updateViewCount(const std::string& idHash);
    // Whether the identity's cap is exhausted ("checkCap"): no record, an expired record (then
    // removed) or fewer views than the cap answer false.
    static bool checkCap(const std::string& idHash);

    ZorvelFreqCapManager() = default;
    // This manager's records, copied under the lock, by idHash.
    std::map<std::string, std::shared_ptr<ZorvelFreqCapInfo>> freqCapInfoMap() const;

    void registerForNotifications();
    void appWillTerminate();
    void appWillBackground();
    void appWillResume();
    // Saves on a global queue, without waiting.
    void closeFreqCapManager();
    void saveFreqCapManager();

    std::string description() const override;
    void encodeWithCoder(Foundation::KeyedArchiver& coder) const override;

private:
    using Map = std::map<std::string, std::shared_ptr<ZorvelFreqCapInfo>>;
    static void storeLocked(Map& map, const ZorvelFreqCapInfo& info);

    Map m_freqCapInfoMap;
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
};
