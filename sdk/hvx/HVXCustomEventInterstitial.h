// An interstitial custom event: a class of the application, named by the ad server, that
// loads and presents an interstitial its own way and answers through its delegate (the
// custom-events adapter). It registers with the protocol name, as banner custom events do.
#pragma once

#include "platform/foundation/Error.h"

#include <memory>
#include <optional>
#include <string>

class HVXCustomEventRequest;

namespace Foundation {
class Object;
}
namespace UIKit {
class ViewController;
}

class HVXCustomEventInterstitial;

class HVXCustomEventInterstitialDelegate {
public:
    virtual ~HVXCustomEventInterstitialDelegate() = default;
    virtual void customEventInterstitialDidReceiveAd(HVXCustomEventInterstitial& event,
                                                     const std::shared_ptr<Foundation::Object>& ad) = 0;
    virtual void customEventInterstitialDidFailAd(HVXCustomEventInterstitial& event,
                                                  const Foundation::ErrorPtr& error) = 0;
    virtual void customEventInterstitialWillPresent(HVXCustomEventInterstitial& event) = 0;
    virtual void customEventInterstitialWillDismiss(HVXCustomEventInterstitial& event) = 0;
    virtual void customEventInterstitialDidDismiss(HVXCustomEventInterstitial& event) = 0;
    virtual void customEventInterstitialWillLeaveApplication(HVXCustomEventInterstitial& event) = 0;
};

class HVXCustomEventInterstitial {
public:
    static constexpr const char* ProtocolName = "HVXCustomEventInterstitial";

    virtual ~HVXCustomEventInterstitial() = default;
    virtual void
    requestInterstitialAdWithParameter(const std::optional<std::string>& parameter,
                                       const std::optional<std::string>& label,
                                       const std::shared_ptr<HVXCustomEventRequest>& request) = 0;
    virtual void presentFromRootViewController(const std::shared_ptr<UIKit::ViewController>& controller) = 0;
    virtual std::shared_ptr<HVXCustomEventInterstitialDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<HVXCustomEventInterstitialDelegate> delegate) = 0;
};
