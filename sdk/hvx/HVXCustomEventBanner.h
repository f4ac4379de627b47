// A banner custom event: a class of the application, named by the ad server, that loads a
// banner its own way and answers through its delegate (the custom-events adapter). The class
// registers with the protocol name so the adapter may create it:
//     Runtime::registerClass<MyBanner>({.protocols = {HVXCustomEventBanner::ProtocolName},
//                                       .factory = Runtime::factoryOf<MyBanner>()});
#pragma once

#include "platform/foundation/Error.h"
#include "sdk/hvx/HVXAdSize.h"

#include <memory>
#include <optional>
#include <string>

class HVXCustomEventRequest;

namespace UIKit {
class View;
class ViewController;
} // namespace UIKit

class HVXCustomEventBanner;

class HVXCustomEventBannerDelegate {
public:
    virtual ~HVXCustomEventBannerDelegate() = default;
    virtual void customEventBannerDidReceiveAd(HVXCustomEventBanner& event,
                                               const std::shared_ptr<UIKit::View>& view) = 0;
    virtual void customEventBannerDidFailAd(HVXCustomEventBanner& event,
                                            const Foundation::ErrorPtr& error) = 0;
    virtual void customEventBannerClickDidOccurInAd(HVXCustomEventBanner& event,
                                                    const std::shared_ptr<UIKit::View>& view) = 0;
    virtual void customEventBannerWillPresentModal(HVXCustomEventBanner& event) = 0;
    virtual void customEventBannerWillDismissModal(HVXCustomEventBanner& event) = 0;
    virtual void customEventBannerDidDismissModal(HVXCustomEventBanner& event) = 0;
    virtual void customEventBannerWillLeaveApplication(HVXCustomEventBanner& event) = 0;
    virtual std::shared_ptr<UIKit::ViewController> viewControllerForPresentingModalView() = 0;
};

class HVXCustomEventBanner {
public:
    static constexpr const char* ProtocolName = "HVXCustomEventBanner";

    virtual ~HVXCustomEventBanner() = default;
    virtual void requestBannerAd(HVXAdSize size, const std::optional<std::string>& parameter,
                                 const std::optional<std::string>& label,
                                 const std::shared_ptr<HVXCustomEventRequest>& request) = 0;
    virtual std::shared_ptr<HVXCustomEventBannerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<HVXCustomEventBannerDelegate> delegate) = 0;
};
