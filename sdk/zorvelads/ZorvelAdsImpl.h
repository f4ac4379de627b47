// The one implementation behind ZorvelAds. Created on first use, it starts the SDK's set-up on
// its serial queue ("com.Zorvel.AdsImpl": the frequency-cap store is loaded) and ends it on the
// main queue. Until then every captured call (initialize, fetch, display, fetch-and-display,
// remove) is kept, with its arguments, in order of arrival; the end of the set-up replays them
// on the main thread and from then on each runs at once as its forwarded_ counterpart. Whether
// an ad is ready, available or shown now is never queued.
//
//     ZorvelAdsImpl::instance()->capture([=](ZorvelAdsImpl& impl) { impl.forwarded_removeAdFromSpace(space);
//     });
#pragma once

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Dispatch {
class Queue;
}
namespace UIKit {
class View;
class ViewController;
} // namespace UIKit

class ZorvelAdsImpl : public Foundation::Named<ZorvelAdsImpl, "ZorvelAdsImpl"> {
public:
    using ViewPtr = std::shared_ptr<UIKit::View>;
    using ViewControllerPtr = std::shared_ptr<UIKit::ViewController>;
    using Invocation = std::function<void(ZorvelAdsImpl&)>;

    static std::shared_ptr<ZorvelAdsImpl> instance();

    bool isStateInitialized() const { return m_stateInitialized.load(); }
    // Runs the call now when the set-up has ended, else keeps it for the replay.
    void capture(Invocation invocation);

    void forwarded_initialize(const ViewControllerPtr& rootViewController);
    void forwarded_fetchAdForSpace(const std::string& space, const CoreGraphics::Rect& frame, int32_t size);
    void forwarded_displayAdForSpace(const std::string& space, const ViewPtr& view);
    void forwarded_displayAdForSpaceModally(const std::string& space,
                                            const ViewControllerPtr& viewController);
    void forwarded_fetchAndDisplayAdForSpace(const std::string& space, const ViewPtr& view, int32_t size);
    void forwarded_removeAdFromSpace(const std::string& space);

    bool adReadyForSpace(const std::string& space);
    bool isAdAvailableForSpace(const std::string& space, const ViewPtr& view, int32_t size, int64_t timeout);
    bool showAdForSpace(const std::string& space, const ViewPtr& view, int32_t size, int64_t timeout);

    // A time-out as the ad manager takes it: none (0 or less) stays 0, under a second becomes one.
    static int64_t normalizedTimeout(int64_t timeout);

private:
    void startSetup();
    void finishSetup();

    std::mutex m_lock;
    std::vector<Invocation> m_pendingInvocations;
    std::atomic<bool> m_stateInitialized{false};
    std::shared_ptr<Dispatch::Queue> m_queue;
};
