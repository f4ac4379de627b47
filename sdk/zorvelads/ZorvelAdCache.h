// The ad units the server sent, per space, oldest first, and the fetching of more. A caller asks
// for a unit of a space: a cached one comes at once (and the cache refills itself silently when
// that was the space's last); otherwise a fetch starts on the cache's operation queue and the
// caller waits for it up to its time-out (in milliseconds, on Foundation::Clock). One caller
// waits at a time: a second one gets nil and code 103 at once. A fetch's outcome (on the main
// thread) files the units under their own spaces, takes their frequency caps, wakes the waiting
// caller and, unless the fetch was silent (time-out 1) or carried no time-out, tells the ad
// manager whether the space has units now (code 104 when not, 117 when the request failed).
//
//     std::shared_ptr<Foundation::Error> error;
//     auto unit = ZorvelAdCache::adUnitForSpace("Banner", container, 2000, true, &error);
//
// A caller waiting on the main thread is never woken by its own fetch, whose outcome needs the
// main run loop: it waits to its deadline, and the late outcome reaches the ad manager.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "sdk/zorvelads/ZorvelAdRequestDelegate.h"
#include "sdk/zorvelads/ZorvelAdUnit.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Foundation {
class OperationQueue;
}
namespace UIKit {
class View;
}

class ZorvelAdCache : public Foundation::Named<ZorvelAdCache, "ZorvelAdCache">,
                      public ZorvelAdRequestDelegate {
public:
    static constexpr const char* ErrorDomain = "ZorvelAds";
    static constexpr int64_t SilentTimeout = 1;

    static std::shared_ptr<ZorvelAdCache> instance();

    // The space's oldest unit, cached or fetched within the time-out; nil (with code 103 when
    // another caller is waiting) otherwise.
    static std::shared_ptr<ZorvelAdUnit> adUnitForSpace(const std::string& space,
                                                        const std::shared_ptr<UIKit::View>& viewContainer,
                                                        int64_t timeout, bool removeFromCache,
                                                        std::shared_ptr<Foundation::Error>* error);
    static std::shared_ptr<ZorvelAdUnit> cachedAdUnitForSpace(const std::string& space, bool removeFromCache);
    static size_t cacheCount(const std::string& space);
    // adUnitForSpace with the unit left in the cache; a time-out of 0 waits 2 ms.
    static bool isAdAvailableForSpace(const std::string& space, const std::shared_ptr<UIKit::View>& view,
                                      int64_t timeout, std::shared_ptr<Foundation::Error>* error);
    // A silent fetch for the empty space (the request's refresh flag); returns at once.
    static void refreshCache(const std::shared_ptr<UIKit::View>& view);
    static void addAdUnits(const Units& units);
    static void addAdUnit(const std::shared_ptr<ZorvelAdUnit>& unit, const std::string& space);
    static void removeAdUnitsForGroupID(const std::string& groupId, const std::string& space);
    // The first cached unit, over all spaces, with a frame of that ad-log GUID.
    static std::shared_ptr<ZorvelAdUnit> adUnitForGuid(const std::string& guid);

    ZorvelAdCache();

    // On the operation queue: one ad request for the parameters' space and container.
    void fetchAdUnitsFromServer(const Foundation::Dictionary& params);
    void notifyAdDidLoad(const std::string& space, const std::shared_ptr<UIKit::View>& viewContainer,
                         std::optional<int64_t> timeout);
    void notifyRequestFailed(const std::string& space, const std::shared_ptr<UIKit::View>& viewContainer,
                             std::optional<int64_t> timeout);
    void notifyAdManger(const Foundation::Dictionary& params);
    void notifyAdManagerRequestFailed(const Foundation::Dictionary& params);

    void requestSuccessful(const std::optional<Units>& units, const Foundation::Dictionary& params) override;
    void requestDidFail(const Foundation::Dictionary& params) override;
    void requestDidCancel() override {}

private:
    // The fetch parameters {space, viewContainer, timeout}; a nil container ends the list there.
    static Foundation::Dictionary
    fetchParams(const std::string& space, const std::shared_ptr<UIKit::View>& viewContainer, int64_t timeout);
    void startFetch(Foundation::Dictionary params);
    // Wakes the waiting caller; then, for a fetch that was neither silent nor without a
    // time-out, schedules the manager's report on the main thread.
    void signalAndReport(const std::string& space, const std::shared_ptr<UIKit::View>& viewContainer,
                         std::optional<int64_t> timeout, bool failed);

    std::shared_ptr<Foundation::OperationQueue> m_operationQueue;
    std::mutex m_loadAdCondition;
    std::condition_variable m_loadAdSignal;
    uint64_t m_signals = 0; // counts signals, so a spurious wake-up is told from one
    int32_t m_loadAdPredicate = 1;
};
