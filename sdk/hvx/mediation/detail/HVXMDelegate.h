// What the mediation waterfall and its connectors ask of the object that runs them for a
// slot (the glue): where to present from, where outcomes and full-screen events go, the
// request's targeting, and the slot statistics' adapter timing.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVXAdNetworkExtras;
class HVXLocation;

namespace Foundation {
class Object;
}
namespace UIKit {
class View;
class ViewController;
} // namespace UIKit

class HVXMDelegate {
public:
    virtual ~HVXMDelegate() = default;

    virtual std::shared_ptr<UIKit::ViewController> viewControllerForPresentingModalView() = 0;

    virtual void hvxmDidReceiveAd(const std::shared_ptr<UIKit::View>& view) = 0;
    virtual void hvxmDidReceiveInterstitial(const std::shared_ptr<Foundation::Object>& interstitial) = 0;
    virtual void hvxmDidFailToReceiveAdWithError(const Foundation::ErrorPtr& error) = 0;
    virtual void hvxmBannerAdRefreshFailedWithError(const Foundation::ErrorPtr& error) = 0;
    virtual void hvxmWillPresentFullScreenModal() = 0;
    virtual void hvxmWillDismissFullScreenModal() = 0;
    virtual void hvxmDidDismissFullScreenModal() = 0;
    virtual void hvxmWillPresentInterstitial() = 0;
    virtual void hvxmWillDismissInterstitial() = 0;
    virtual void hvxmDidDismissInterstitial() = 0;
    virtual void hvxmWillLeaveApplication() = 0;

    virtual bool hvxmTestMode() = 0;
    virtual int32_t userGender() = 0;
    virtual std::optional<Foundation::Date> userBirthday() = 0;
    virtual std::shared_ptr<HVXLocation> userLocation() = 0;
    virtual std::shared_ptr<std::vector<std::string>> userKeywords() = 0;
    virtual std::optional<bool> childDirectedTreatment() = 0;
    // The application's extras object of that class registered on its request.
    virtual std::shared_ptr<HVXAdNetworkExtras> networkExtrasFor(const std::string& className) = 0;

    virtual void startTimingAdapter() = 0;
    virtual void resetTimingAdapters() = 0;
    virtual void endTimingAdapterWithExitCode(int32_t exitCode) = 0;
    virtual std::optional<std::string> adapterDurationsParameter() = 0;
    virtual std::optional<std::string> adapterExitCodesParameter() = 0;
};
