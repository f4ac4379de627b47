// What an application implements to plug an ad network of its own into the ad SDK. Its network
// class adopts ZorvelCustomAdNetwork (registered by name with a factory, so the SDK can make one
// per request), its properties object ZorvelCustomAdNetworkProperties; the SDK's adapter is the
// ZorvelCustomAdNetworkDelegate the network reports to. The BOOL of a delegate call is YES for
// the takeover (full-screen) ad.
//
//     Runtime::registerClass<MyNetwork>({.protocols = {ZorvelCustomAdNetwork::ProtocolName},
//                                        .factory = Runtime::factoryOf<MyNetwork>()});
//     ZorvelAds::addCustomAdNetwork(Runtime::classNamed("MyNetwork"), properties);
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class View;
class ViewController;
} // namespace UIKit

class ZorvelCustomAdNetworkProperties {
public:
    static constexpr const char* ProtocolName = "ZorvelCustomAdNetworkProperties";
    virtual ~ZorvelCustomAdNetworkProperties() = default;

    virtual std::optional<std::string> publisherId() = 0;
    virtual std::optional<std::string> publisherIdExtended() = 0;
    virtual bool testAdsEnabled() = 0;
    virtual Foundation::Value targetData() = 0;
    // Optional: implementsPublisherViewController says whether the object answers it.
    virtual bool implementsPublisherViewController() const { return false; }
    virtual std::shared_ptr<UIKit::ViewController> publisherViewController() { return nullptr; }
};

class ZorvelCustomAdNetworkDelegate {
public:
    virtual ~ZorvelCustomAdNetworkDelegate() = default;

    virtual void networkDidFailAd(const Foundation::ErrorPtr& error, bool interstitialAd) = 0;
    virtual void networkDidReceiveAd(const Foundation::Value& ad, bool interstitialAd) = 0;
    virtual void networkAdDidReceiveClick(bool interstitialAd) = 0;
    virtual void networkWillPresentInterstitial() = 0;
    virtual void networkWillDismissInterstitial() = 0;
    virtual void networkDidDismissInterstitial() = 0;
    virtual void networkWillLeaveApplication(bool interstitialAd) = 0;
    virtual void networkWillExpandAd() = 0;
    virtual void networkWillCollapseAd() = 0;
    virtual void networkDidCollapseAd() = 0;
};

class ZorvelCustomAdNetwork {
public:
    static constexpr const char* ProtocolName = "ZorvelCustomAdNetwork";
    virtual ~ZorvelCustomAdNetwork() = default;

    // initWithAdProperites: (spelled so); false is the initialiser answering nil.
    virtual bool initWithAdProperites(const std::shared_ptr<ZorvelCustomAdNetworkProperties>& properties) = 0;
    // The adapter, not owned.
    virtual void setMediationDelegate(const std::weak_ptr<ZorvelCustomAdNetworkDelegate>& delegate) = 0;
    virtual std::optional<std::string> adNetworkName() = 0;
    virtual std::optional<std::string> adNetworkVersion() = 0;
    // getAd:withFrame:loadInterstitial: true when the request was accepted.
    virtual bool getAd(const std::string& space, const CoreGraphics::Rect& frame, bool loadInterstitial) = 0;
    // adWillDisplay:showInterstitial: true when the ad is on screen.
    virtual bool adWillDisplay(const std::shared_ptr<UIKit::View>& view, bool showInterstitial) = 0;
    virtual void adRequestComplete(bool interstitialAd) = 0;
};
