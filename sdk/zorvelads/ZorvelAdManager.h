// The registry of ads on screen and on the way, one per process: for every space its current
// ad, its refresh timer and the size code the application gave, plus the ads being prepared
// (pending, in order of creation) and the root view controller from `initialize`. It turns the
// cache's units into ads, shows a prepared ad when it is ready and its mode asks for it (after
// asking the delegate), logs the request in the ad's log and refreshes a shown ad on a timer.
//
// The mode (notificationFlag) an ad carries says how it was asked for: 0 fetch-and-display,
// 2 fetch only, 3 a refresh (shown without questions or reports), 1000 and more a show with a
// wait of that many milliseconds. A time-out becomes a mode clamped to 32 bits.
//
//     ZorvelAdManager::instance()->showNewAdForSpace("Banner", container, 0);
//
// Runs on the main thread; the registry, the timers and the size codes are kept under one
// recursive lock, held while the delegate is asked whether to display.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/ServiceSlot.h"
#include "sdk/zorvelads/ZorvelAdAvailability.h"
#include "sdk/zorvelads/ZorvelAdManagement.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ZorvelAdUnit;
namespace Foundation {
class Timer;
}

class ZorvelAdManager : public Foundation::Named<ZorvelAdManager, "ZorvelAdManager">,
                        public ZorvelAdManagement,
                        public ZorvelAdAvailability {
public:
    using AdFactory = std::function<AdPtr(const ViewPtr& viewContainer, const std::string& space)>;
    using Units = std::vector<std::shared_ptr<ZorvelAdUnit>>;

    // The installed manager (a test's), else the process's own, made on first use.
    static std::shared_ptr<ZorvelAdManager> instance();
    static Foundation::ServiceSlot<ZorvelAdManager>& slot();
    // The mode a time-out gives: clamped to 32 bits, so a huge wait never reads as another mode.
    static int32_t modeForTimeout(int64_t timeout);

    ZorvelAdManager();
    ~ZorvelAdManager() override;

    // How ads are made (ZorvelAd::initWithViewContainer unless replaced).
    void setAdFactory(AdFactory factory);

    void initialize(const std::shared_ptr<UIKit::ViewController>& rootViewController) override;
    std::shared_ptr<UIKit::ViewController> getRvc() const;

    AdPtr prepareAdForSpace(const std::string& space, const ViewPtr& viewContainer,
                            int32_t notification) override;
    AdPtr showNewAdForSpace(const std::string& space, const ViewPtr& viewContainer, int64_t timeout) override;
    void adReadyForDisplay(const AdPtr& ad);
    bool displayAd(const AdPtr& ad) override;
    // (Re)starts the space's refresh every `delay` seconds while its current ad holds the GUID.
    void delayNewAdForSpace(const std::string& space, const std::optional<std::string>& guid,
                            const ViewPtr& viewContainer, int64_t delay);
    void refreshActiveAdSpace(const std::string& space, const ViewPtr& viewContainer);
    bool isAdAvailableForSpace(const std::string& space, const ViewPtr& view, int64_t timeout) override;

    AdPtr fetchPendingAdForSpace(const std::string& space) override;
    // Units taken out of the cache for an ad that shows several: none when fewer than
    // minimum - 1 are cached, else up to `maximum` of them, oldest first.
    std::optional<Units> fetchAdUnitsForSpace(const std::string& space, int32_t minimum, int32_t maximum);
    int32_t adUnitCountForSpace(const std::string& space);

    bool registerAd(const AdPtr& ad, const std::string& space);
    void deRegisterAdForSpace(const std::string& space) override;
    void removePendingAd(const AdPtr& ad);
    AdPtr adForSpace(const std::string& space) override;
    std::vector<AdPtr> pendingAds() const;
    // The space's refresh timer, valid or not, if one was ever set.
    std::shared_ptr<Foundation::Timer> timerForSpace(const std::string& space) const;

    void adsAvailableForSpace(const std::string& space, const ViewPtr& viewContainer,
                              int64_t timeout) override;
    void adsNotAvailableForSpace(const std::string& space, const ViewPtr& viewContainer, int64_t timeout,
                                 const std::shared_ptr<Foundation::Error>& error) override;

    void setupDefaultsForAdSpace(const std::string& space, int32_t size) override;
    bool isTestAdSpace(const std::string& space);
    int32_t adSizeForTestAdSpace(const std::string& space);
    bool isGuidActive(const std::optional<std::string>& guid);

private:
    // Makes the ad for a unit, files it as pending and starts its preparation; on failure it
    // is dropped and, unless a refresh finds the current ad rendered, the delegate is told.
    AdPtr prepareUnit(const std::string& space, const ViewPtr& viewContainer,
                      const std::shared_ptr<ZorvelAdUnit>& unit, int32_t mode, bool displayWhenReady,
                      bool quietRefresh);
    // The "requested" event in the log of the ad's current frame (a new log when it has none).
    void logRequest(const AdPtr& ad);
    void logUnfilled();
    // adReadyForDisplay on a later turn of the main queue.
    void scheduleReady(const AdPtr& ad);
    bool networkUnreachable(const std::string& space, bool alsoRender);

    mutable std::recursive_mutex m_lock;
    AdFactory m_adFactory;
    std::map<std::string, AdPtr> m_adSpaceToAdMap;
    std::map<std::string, std::shared_ptr<Foundation::Timer>> m_adSpaceToTimerMap;
    std::vector<AdPtr> m_pendingAdArray;
    std::shared_ptr<UIKit::ViewController> m_rvc;
    std::map<std::string, int32_t> m_adSpaceDefaultConfigMap;
};
