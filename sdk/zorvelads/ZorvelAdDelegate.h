// What an application implements to hear about its ad spaces: an ad received or not, asked
// before it is shown, a render failure, dismissal, leaving the application, expansion, clicks,
// the end of a video (and `videoDidNotFinish`, which the ad view sends when a video is closed
// before its end), and the identifiers and view controller that ad-network plug-ins ask for.
// Every method is optional: the void ones do nothing unless overridden; a question that is not
// answered returns nothing (std::nullopt or nil), which the SDK reads as "not implemented".
// The SDK keeps the delegate without owning it (ZorvelAds::setAdDelegate).
#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class ViewController;
}

class ZorvelAdDelegate {
public:
    using ErrorPtr = std::shared_ptr<Foundation::Error>;
    virtual ~ZorvelAdDelegate() = default;

    virtual void spaceDidReceiveAd(const std::string& space) { (void)space; }
    // The error can be nil.
    virtual void spaceDidFailToReceiveAd(const std::string& space, const ErrorPtr& error)
    {
        (void)space, (void)error;
    }
    virtual std::optional<bool> spaceShouldDisplay(const std::string& space, int32_t type)
    {
        (void)space, (void)type;
        return std::nullopt;
    }
    // Asked right after the previous question; its answer overrides that one.
    virtual std::optional<bool> spaceShouldDisplayInterstitial(const std::string& space, bool interstitial)
    {
        (void)space, (void)interstitial;
        return std::nullopt;
    }
    virtual void spaceDidFailToRender(const std::string& space, const ErrorPtr& error)
    {
        (void)space, (void)error;
    }
    virtual void spaceWillDismiss(const std::string& space, bool interstitial)
    {
        (void)space, (void)interstitial;
    }
    virtual void spaceDidDismiss(const std::string& space, bool interstitial)
    {
        (void)space, (void)interstitial;
    }
    virtual void spaceWillLeaveApplication(const std::string& space) { (void)space; }
    virtual void spaceWillExpand(const std::string& space) { (void)space; }
    virtual void spaceWillCollapse(const std::string& space) { (void)space; }
    virtual void spaceDidCollapse(const std::string& space) { (void)space; }
    virtual void spaceDidReceiveClick(const std::string& space) { (void)space; }
    virtual void videoDidFinish(const std::string& space) { (void)space; }
    virtual void videoDidNotFinish(const std::string& space) { (void)space; }

    // Ad-network plug-ins' identifiers.
    virtual std::optional<std::string> tavrinMillennialAppKey() { return std::nullopt; }
    virtual std::optional<std::string> tavrinMillennialInterstitalAppKey() { return std::nullopt; }
    virtual std::optional<std::string> tavrinInMobiAppKey() { return std::nullopt; }
    virtual std::optional<std::string> tavrinPexoraPublisherID() { return std::nullopt; }
    virtual std::optional<std::string> tavrinMobclixApplicationID() { return std::nullopt; }
    virtual std::optional<std::string> tavrinJumptapPublisherID() { return std::nullopt; }
    virtual std::optional<std::string> tavrinJumptapSiteID() { return std::nullopt; }
    virtual std::optional<std::string> tavrinJumptapBannerAdSpotID() { return std::nullopt; }
    virtual std::optional<std::string> tavrinJumptapLeaderboardAdSpotID() { return std::nullopt; }
    virtual std::optional<std::string> tavrinJumptapMediumRectangleAdSpotID() { return std::nullopt; }
    virtual std::optional<std::string> tavrinGreystripeApplicationID() { return std::nullopt; }
    virtual std::shared_ptr<UIKit::ViewController> tavrinRootViewController() { return nullptr; }
    virtual std::optional<bool> tavrinAccelerometerEnabled() { return std::nullopt; }
};
