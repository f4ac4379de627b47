#include "sdk/hvx/mediation/detail/HVXMAdapterCustomEvents.h"

#include "platform/foundation/Format.h"
#include "platform/runtime/Class.h"
#include "sdk/hvx/HVXCustomEventExtras.h"
#include "sdk/hvx/HVXCustomEventRequest.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/mediation/HVXMAdNetworkConnector.h"
#include "sdk/hvx/support/HVXMacros.h"

HVXMAdapterCustomEvents::~HVXMAdapterCustomEvents()
{
    stopBeingDelegate();
}

void HVXMAdapterCustomEvents::initWithHVXMAdNetworkConnector(
    const std::shared_ptr<HVXMAdNetworkConnector>& connector)
{
    m_connector = connector;
}

std::string HVXMAdapterCustomEvents::adapterVersion() const
{
    return HVXRequest::sdkVersion();
}

std::optional<std::string> HVXMAdapterCustomEvents::networkExtrasClass() const
{
    return std::string(HVXCustomEventExtras::staticClassName());
}

void HVXMAdapterCustomEvents::callBackToConnectorWithError(const std::string& message, bool isInterstitial)
{
    auto connector = m_connector.lock();
    if (!connector)
        return;
    auto error = Foundation::Error::withDescription(ErrorDomain, 1, message);
    if (isInterstitial)
        connector->adapterDidFailInterstitial(*this, error);
    else
        connector->adapterDidFailAd(*this, error);
}

std::shared_ptr<Foundation::Object> HVXMAdapterCustomEvents::customEventWithCredentials(bool isInterstitial)
{
    auto connector = m_connector.lock();
    if (!connector)
        return nullptr;
    std::optional<std::string> className = connector->credentials()["class_name"].optionalString();
    if (!className) {
        callBackToConnectorWithError("No class name for the Custom Event.", isInterstitial);
        return nullptr;
    }
    if (!Runtime::classNamed(*className)) {
        std::string message = Foundation::format("Cannot find Custom Event class named %@.", *className);
        HVXMacros::pubLog(message);
        callBackToConnectorWithError(message, isInterstitial);
        return nullptr;
    }
    const char* protocol =
        isInterstitial ? HVXCustomEventInterstitial::ProtocolName : HVXCustomEventBanner::ProtocolName;
    std::shared_ptr<Foundation::Object> created;
    if (Runtime::conformsToProtocol(*className, protocol))
        created = Runtime::instantiate(*className);
    bool usable = isInterstitial ? bool(std::dynamic_pointer_cast<HVXCustomEventInterstitial>(created))
                                 : bool(std::dynamic_pointer_cast<HVXCustomEventBanner>(created));
    if (!usable) {
        std::string message = Foundation::format("Custom Event class %@ does not conform to the %@ protocol.",
                                                 *className, protocol);
        HVXMacros::pubLog(message);
        callBackToConnectorWithError(message, isInterstitial);
        return nullptr;
    }
    return created;
}

void HVXMAdapterCustomEvents::getBannerWithSize(HVXAdSize size)
{
    auto keep = self<HVXMAdapterCustomEvents>();
    auto created = customEventWithCredentials(false);
    auto connector = m_connector.lock();
    if (!created || !connector)
        return;
    auto event = std::dynamic_pointer_cast<HVXCustomEventBanner>(created);
    const Foundation::Dictionary& credentials = connector->credentials();
    auto label = credentials["label"].optionalString();
    auto request = HVXCustomEventRequest::fromConnector(*connector, label);
    event->setDelegate(self<HVXMAdapterCustomEvents>());
    m_customEventBanner = event;
    event->requestBannerAd(size, credentials["parameter"].optionalString(), label, request);
}

void HVXMAdapterCustomEvents::getInterstitial()
{
    auto keep = self<HVXMAdapterCustomEvents>();
    auto created = customEventWithCredentials(true);
    auto connector = m_connector.lock();
    if (!created || !connector)
        return;
    auto event = std::dynamic_pointer_cast<HVXCustomEventInterstitial>(created);
    const Foundation::Dictionary& credentials = connector->credentials();
    auto label = credentials["label"].optionalString();
    auto request = HVXCustomEventRequest::fromConnector(*connector, label);
    event->setDelegate(self<HVXMAdapterCustomEvents>());
    m_customEventInterstitial = event;
    event->requestInterstitialAdWithParameter(credentials["parameter"].optionalString(), label, request);
}

void HVXMAdapterCustomEvents::presentInterstitialFromRootViewController(
    const std::shared_ptr<UIKit::ViewController>& controller)
{
    if (m_customEventInterstitial)
        m_customEventInterstitial->presentFromRootViewController(controller);
}

void HVXMAdapterCustomEvents::stopBeingDelegate()
{
    if (m_customEventBanner)
        m_customEventBanner->setDelegate({});
    if (m_customEventInterstitial)
        m_customEventInterstitial->setDelegate({});
}

std::shared_ptr<UIKit::ViewController> HVXMAdapterCustomEvents::viewControllerForPresentingModalView()
{
    auto connector = m_connector.lock();
    return connector ? connector->viewControllerForPresentingModalView() : nullptr;
}

// The custom event's callbacks, passed on with the adapter as the adapter.

void HVXMAdapterCustomEvents::customEventBannerDidReceiveAd(HVXCustomEventBanner&,
                                                            const std::shared_ptr<UIKit::View>& view)
{
    if (auto connector = m_connector.lock())
        connector->adapterDidReceiveAdView(*this, view);
}

void HVXMAdapterCustomEvents::customEventBannerDidFailAd(HVXCustomEventBanner&,
                                                         const Foundation::ErrorPtr& error)
{
    if (auto connector = m_connector.lock())
        connector->adapterDidFailAd(*this, error);
}

void HVXMAdapterCustomEvents::customEventBannerClickDidOccurInAd(HVXCustomEventBanner&,
                                                                 const std::shared_ptr<UIKit::View>& view)
{
    if (auto connector = m_connector.lock())
        connector->adapterClickDidOccurInBanner(*this, view);
}

void HVXMAdapterCustomEvents::customEventBannerWillPresentModal(HVXCustomEventBanner&)
{
    if (auto connector = m_connector.lock())
        connector->adapterWillPresentFullScreenModal(*this);
}

void HVXMAdapterCustomEvents::customEventBannerWillDismissModal(HVXCustomEventBanner&)
{
    if (auto connector = m_connector.lock())
        connector->adapterWillDismissFullScreenModal(*this);
}

void HVXMAdapterCustomEvents::customEventBannerDidDismissModal(HVXCustomEventBanner&)
{
    if (auto connector = m_connector.lock())
        connector->adapterDidDismissFullScreenModal(*this);
}

void HVXMAdapterCustomEvents::customEventBannerWillLeaveApplication(HVXCustomEventBanner&)
{
    if (auto connector = m_connector.lock())
        connector->adapterWillLeaveApplication(*this);
}

void HVXMAdapterCustomEvents::customEventInterstitialDidReceiveAd(
    HVXCustomEventInterstitial&, const std::shared_ptr<Foundation::Object>& ad)
{
    if (auto connector = m_connector.lock())
        connector->adapterDidReceiveInterstitial(*this, ad);
}

void HVXMAdapterCustomEvents::customEventInterstitialDidFailAd(HVXCustomEventInterstitial&,
                                                               const Foundation::ErrorPtr& error)
{
    if (auto connector = m_connector.lock())
        connector->adapterDidFailInterstitial(*this, error);
}

void HVXMAdapterCustomEvents::customEventInterstitialWillPresent(HVXCustomEventInterstitial&)
{
    if (auto connector = m_connector.lock())
        connector->adapterWillPresentInterstitial(*this);
}

void HVXMAdapterCustomEvents::customEventInterstitialWillDismiss(HVXCustomEventInterstitial&)
{
    if (auto connector = m_connector.lock())
        connector->adapterWillDismissInterstitial(*this);
}

void HVXMAdapterCustomEvents::customEventInterstitialDidDismiss(HVXCustomEventInterstitial&)
{
    if (auto connector = m_connector.lock())
        connector->adapterDidDismissInterstitial(*this);
}

void HVXMAdapterCustomEvents::customEventInterstitialWillLeaveApplication(HVXCustomEventInterstitial&)
{
    if (auto connector = m_connector.lock())
        connector->adapterWillLeaveApplication(*this);
}
