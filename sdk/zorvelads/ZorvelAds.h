// The ad SDK's face towards an application, class operations only, called on the main thread.
// A space is a non-empty name the application chooses. Fetching, displaying and removing go
// through the call queue of ZorvelAdsImpl: made before the SDK's set-up ends, they are kept in
// order and replayed on the main thread once it has. Whether an ad is ready, available within
// a time-out, or shown now is answered at once. Wrong arguments and an unreachable network are
// reported to the ad delegate (ZorvelAdError codes), never raised.
//
//     ZorvelAds::setAdDelegate(delegate);
//     ZorvelAds::fetchAdForSpace("Banner", {{0, 0}, {320, 50}}, 1);
//     ZorvelAds::displayAdForSpace("Banner", view);
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZorvelAdDelegate;
class ZorvelCustomAdNetworkProperties;
namespace Runtime {
class Class;
}
namespace UIKit {
class View;
class ViewController;
} // namespace UIKit

class ZorvelAds {
public:
    ZorvelAds() = delete;

    using ViewPtr = std::shared_ptr<UIKit::View>;
    using ViewControllerPtr = std::shared_ptr<UIKit::ViewController>;

    static void initialize(const ViewControllerPtr& rootViewController);
    static void fetchAdForSpace(const std::string& space, const CoreGraphics::Rect& frame, int32_t size);
    static bool adReadyForSpace(const std::string& space);
    static void displayAdForSpace(const std::string& space, const ViewPtr& view);
    static void displayAdForSpaceModally(const std::string& space, const ViewControllerPtr& viewController);
    static bool isAdAvailableForSpace(const std::string& space, const ViewPtr& view, int32_t size,
                                      int64_t timeout);
    static bool showAdForSpace(const std::string& space, const ViewPtr& view, int32_t size, int64_t timeout);
    static void fetchAndDisplayAdForSpace(const std::string& space, const ViewPtr& view, int32_t size);
    static void removeAdFromSpace(const std::string& space);

    // Kept without owning it; nil until set.
    static void setAdDelegate(const std::shared_ptr<ZorvelAdDelegate>& delegate);
    static std::shared_ptr<ZorvelAdDelegate> getAdDelegate();
    static void enableTestAds(bool enable);
    static bool isTestDevice();

    static void setUserCookies(const std::optional<Foundation::Dictionary>& cookies);
    static void clearUserCookies();
    static void setKeywordsForTargeting(const std::optional<Foundation::Dictionary>& keywords);
    static void clearKeywords();

    static void setAdServerUrl(const std::string& url);
    static void setAdLogServerUrl(const std::string& url);

    // addCustomAdNetwork:withProperties: the application's own ad network (a class adopting
    // ZorvelCustomAdNetwork, made by name) with its properties, served for frames of the name
    // it gives; nothing happens when either is missing.
    static void addCustomAdNetwork(const std::shared_ptr<const Runtime::Class>& networkClass,
                                   const std::shared_ptr<ZorvelCustomAdNetworkProperties>& properties);
};
