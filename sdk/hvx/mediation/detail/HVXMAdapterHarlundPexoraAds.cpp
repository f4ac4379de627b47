#include "sdk/hvx/mediation/detail/HVXMAdapterHarlundPexoraAds.h"

#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXInterstitial.h"
#include "sdk/hvx/HVXPexoraExtras.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/mediation/HVXMAdNetworkConnector.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkConfig.h"
#include "sdk/hvx/support/HVXDevice.h"

HVXMAdapterHarlundPexoraAds::~HVXMAdapterHarlundPexoraAds()
{
    stopBeingDelegate();
}

void HVXMAdapterHarlundPexoraAds::initWithHVXMAdNetworkConnector(
    const std::shared_ptr<HVXMAdNetworkConnector>& connector)
{
    m_connector = connector;
}

std::string HVXMAdapterHarlundPexoraAds::adapterVersion() const
{
    return HVXRequest::sdkVersion();
}

std::optional<std::string> HVXMAdapterHarlundPexoraAds::networkExtrasClass() const
{
    return std::string(HVXPexoraExtras::staticClassName());
}

std::shared_ptr<HVXRequest> HVXMAdapterHarlundPexoraAds::request() const
{
    auto request = HVXRequest::request();
    auto connector = m_connector.lock();
    if (!connector)
        return request;
    if (connector->testMode())
        request->setTestDevices({"Simulator", HVXDevice::sharedInstance()->deviceIdentifier()});
    if (auto childDirected = connector->childDirectedTreatment())
        request->tagForChildDirectedTreatment(*childDirected);
    request->setGender(connector->userGender());
    request->setBirthday(connector->userBirthday());
    if (connector->userHasLocation())
        request->setLocationWithLatitude(connector->userLatitude(), connector->userLongitude(),
                                         connector->userLocationAccuracyInMeters());
    else if (auto description = connector->userLocationDescription())
        request->setLocationWithDescription(*description);
    if (auto keywords = connector->userKeywords())
        request->setKeywords(std::make_shared<std::vector<std::string>>(*keywords));

    Foundation::Dictionary parameters;
    if (auto extras = std::dynamic_pointer_cast<HVXPexoraExtras>(connector->networkExtras()))
        parameters = extras->additionalParameters().value_or(Foundation::Dictionary{});
    const Foundation::Dictionary& credentials = connector->credentials();
    if (const Foundation::Value* hac = credentials.find("mad_hac"))
        parameters.set("mad_hac", *hac);
    parameters.set("gw", "1");
    auto entry = connector->networkConfig();
    if (entry && entry->extras())
        for (const auto& [key, value] : *entry->extras())
            if (value.isString())
                parameters.set(key, value);
    if (entry && entry->ad())
        parameters.set("_ad", *entry->ad());
    auto extras = std::make_shared<HVXPexoraExtras>();
    extras->setAdditionalParameters(std::move(parameters));
    request->registerAdNetworkExtras(extras);
    return request;
}

void HVXMAdapterHarlundPexoraAds::getBannerWithSize(HVXAdSize size)
{
    auto connector = m_connector.lock();
    if (!connector)
        return;
    auto request = this->request();
    m_banner = HVXBannerView::initWithAdSize(size);
    if (!m_banner)
        return;
    m_banner->setAdUnitID(connector->publisherId().value_or(""));
    m_banner->setDelegate(self<HVXMAdapterHarlundPexoraAds>());
    m_banner->setRootViewController(connector->viewControllerForPresentingModalView());
    m_banner->loadRequest(request);
}

void HVXMAdapterHarlundPexoraAds::getInterstitial()
{
    auto connector = m_connector.lock();
    if (!connector)
        return;
    auto request = this->request();
    m_interstitial = Foundation::Object::create<HVXInterstitial>();
    m_interstitial->setAdUnitID(connector->publisherId().value_or(""));
    m_interstitial->setDelegate(self<HVXMAdapterHarlundPexoraAds>());
    m_interstitial->loadRequest(request);
}

void HVXMAdapterHarlundPexoraAds::presentInterstitialFromRootViewController(
    const std::shared_ptr<UIKit::ViewController>& controller)
{
    if (m_interstitial)
        m_interstitial->presentFromRootViewController(controller);
}

void HVXMAdapterHarlundPexoraAds::changeAdSizeTo(HVXAdSize size)
{
    if (m_banner)
        m_banner->setAdSize(size);
}

void HVXMAdapterHarlundPexoraAds::stopBeingDelegate()
{
    if (m_banner)
        m_banner->setDelegate({});
    if (m_interstitial)
        m_interstitial->setDelegate({});
}

// The SDK's callbacks as connector events.

void HVXMAdapterHarlundPexoraAds::adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>& view)
{
    if (auto connector = m_connector.lock())
        connector->adapterDidReceiveAdView(*this, view);
}

void HVXMAdapterHarlundPexoraAds::adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>&,
                                                                    const Foundation::ErrorPtr& error)
{
    if (auto connector = m_connector.lock())
        connector->adapterDidFailAd(*this, error);
}

void HVXMAdapterHarlundPexoraAds::adViewWillPresentScreen(const std::shared_ptr<HVXBannerView>& view)
{
    if (auto connector = m_connector.lock()) {
        connector->adapterClickDidOccurInBanner(*this, view);
        connector->adapterWillPresentFullScreenModal(*this);
    }
}

void HVXMAdapterHarlundPexoraAds::adViewWillDismissScreen(const std::shared_ptr<HVXBannerView>&)
{
    if (auto connector = m_connector.lock())
        connector->adapterWillDismissFullScreenModal(*this);
}

void HVXMAdapterHarlundPexoraAds::adViewDidDismissScreen(const std::shared_ptr<HVXBannerView>&)
{
    if (auto connector = m_connector.lock())
        connector->adapterDidDismissFullScreenModal(*this);
}

void HVXMAdapterHarlundPexoraAds::adViewWillLeaveApplication(const std::shared_ptr<HVXBannerView>& view)
{
    if (auto connector = m_connector.lock()) {
        connector->adapterClickDidOccurInBanner(*this, view);
        connector->adapterWillLeaveApplication(*this);
    }
}

void HVXMAdapterHarlundPexoraAds::interstitialDidReceiveAd(const std::shared_ptr<HVXInterstitial>& ad)
{
    if (auto connector = m_connector.lock())
        connector->adapterDidReceiveInterstitial(*this, ad);
}

void HVXMAdapterHarlundPexoraAds::interstitialDidFailToReceiveAdWithError(
    const std::shared_ptr<HVXInterstitial>&, const Foundation::ErrorPtr& error)
{
    if (auto connector = m_connector.lock())
        connector->adapterDidFailInterstitial(*this, error);
}

void HVXMAdapterHarlundPexoraAds::interstitialWillPresentScreen(const std::shared_ptr<HVXInterstitial>&)
{
    if (auto connector = m_connector.lock())
        connector->adapterWillPresentInterstitial(*this);
}

void HVXMAdapterHarlundPexoraAds::interstitialWillDismissScreen(const std::shared_ptr<HVXInterstitial>&)
{
    if (auto connector = m_connector.lock())
        connector->adapterWillDismissInterstitial(*this);
}

void HVXMAdapterHarlundPexoraAds::interstitialDidDismissScreen(const std::shared_ptr<HVXInterstitial>&)
{
    if (auto connector = m_connector.lock())
        connector->adapterDidDismissInterstitial(*this);
}

void HVXMAdapterHarlundPexoraAds::interstitialWillLeaveApplication(const std::shared_ptr<HVXInterstitial>&)
{
    if (auto connector = m_connector.lock())
        connector->adapterWillLeaveApplication(*this);
}
