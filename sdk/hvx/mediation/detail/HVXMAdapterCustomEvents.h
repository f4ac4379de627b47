// The mediation adapter that runs a custom event: a class of the application named by the
// server in the entry's "class_name", asked with the entry's "parameter" and "label" and a
// snapshot of the request's targeting. The class must be registered as conforming to the
// custom-event protocol of the requested kind; that is checked on its registry entry before
// anything is created, so a server naming some other creatable class (a view, a nib class)
// only gets the protocol failure. Failures reach the connector as errors of domain
// "ad_mediation", code 1; the custom event's callbacks map one to one onto the connector's.
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/hvx/HVXCustomEventBanner.h"
#include "sdk/hvx/HVXCustomEventInterstitial.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkAdapter.h"

#include <memory>
#include <string>

class HVXMAdapterCustomEvents : public Foundation::Named<HVXMAdapterCustomEvents, "HVXMAdapterCustomEvents">,
                                public HVXMAdNetworkAdapter,
                                public HVXCustomEventBannerDelegate,
                                public HVXCustomEventInterstitialDelegate {
public:
    static constexpr const char* ErrorDomain = "ad_mediation";

    ~HVXMAdapterCustomEvents() override;

    void initWithHVXMAdNetworkConnector(const std::shared_ptr<HVXMAdNetworkConnector>& connector) override;
    void getBannerWithSize(HVXAdSize size) override;
    void getInterstitial() override;
    void stopBeingDelegate() override;
    bool isBannerAnimationOK(int) override { return true; }
    void presentInterstitialFromRootViewController(
        const std::shared_ptr<UIKit::ViewController>& controller) override;
    std::string adapterVersion() const override;
    std::optional<std::string> networkExtrasClass() const override;

    void customEventBannerDidReceiveAd(HVXCustomEventBanner& event,
                                       const std::shared_ptr<UIKit::View>& view) override;
    void customEventBannerDidFailAd(HVXCustomEventBanner& event, const Foundation::ErrorPtr& error) override;
    void customEventBannerClickDidOccurInAd(HVXCustomEventBanner& event,
                                            const std::shared_ptr<UIKit::View>& view) override;
    void customEventBannerWillPresentModal(HVXCustomEventBanner& event) override;
    void customEventBannerWillDismissModal(HVXCustomEventBanner& event) override;
    void customEventBannerDidDismissModal(HVXCustomEventBanner& event) override;
    void customEventBannerWillLeaveApplication(HVXCustomEventBanner& event) override;
    std::shared_ptr<UIKit::ViewController> viewControllerForPresentingModalView() override;

    void customEventInterstitialDidReceiveAd(HVXCustomEventInterstitial& event,
                                             const std::shared_ptr<Foundation::Object>& ad) override;
    void customEventInterstitialDidFailAd(HVXCustomEventInterstitial& event,
                                          const Foundation::ErrorPtr& error) override;
    void customEventInterstitialWillPresent(HVXCustomEventInterstitial& event) override;
    void customEventInterstitialWillDismiss(HVXCustomEventInterstitial& event) override;
    void customEventInterstitialDidDismiss(HVXCustomEventInterstitial& event) override;
    void customEventInterstitialWillLeaveApplication(HVXCustomEventInterstitial& event) override;

    const std::shared_ptr<HVXCustomEventBanner>& customEventBanner() const { return m_customEventBanner; }
    const std::shared_ptr<HVXCustomEventInterstitial>& customEventInterstitial() const
    {
        return m_customEventInterstitial;
    }

private:
    // The custom event's object, created only when its registry entry conforms to the
    // protocol of that kind; nothing (the connector told) otherwise.
    std::shared_ptr<Foundation::Object> customEventWithCredentials(bool isInterstitial);
    void callBackToConnectorWithError(const std::string& message, bool isInterstitial);

    std::weak_ptr<HVXMAdNetworkConnector> m_connector;
    std::shared_ptr<HVXCustomEventBanner> m_customEventBanner;
    std::shared_ptr<HVXCustomEventInterstitial> m_customEventInterstitial;
};
