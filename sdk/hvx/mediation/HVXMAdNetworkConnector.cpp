#include "sdk/hvx/mediation/HVXMAdNetworkConnector.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Thread.h"
#include "platform/runtime/Class.h"
#include "sdk/hvx/HVXLocation.h"
#include "sdk/hvx/mediation/HVXMAdManager.h"
#include "sdk/hvx/mediation/HVXMConfig.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkAdapter.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkConfig.h"
#include "sdk/hvx/mediation/detail/HVXMDelegate.h"
#include "sdk/hvx/requests/HVXAdType.h"
#include "sdk/hvx/support/HVXMacros.h"

HVXMAdNetworkConnector::HVXMAdNetworkConnector(std::shared_ptr<HVXMConfig> config,
                                               std::shared_ptr<HVXMAdNetworkConfig> networkConfig)
    : m_mediationConfig(std::move(config)), m_networkConfig(std::move(networkConfig))
{
    m_strippedCredentials =
        stripCredentials(m_networkConfig ? m_networkConfig->credentials() : std::nullopt, &m_shareLocation);
}

void HVXMAdNetworkConnector::didCreate()
{
    Named::didCreate();
    if (!m_networkConfig || !m_networkConfig->adapterClass())
        return;
    m_adapter = HVXMAdNetworkAdapter::adapterNamed(*m_networkConfig->adapterClass());
    if (m_adapter)
        m_adapter->initWithHVXMAdNetworkConnector(self<HVXMAdNetworkConnector>());
}

HVXMAdNetworkConnector::~HVXMAdNetworkConnector()
{
    m_adManager.reset();
    m_hvxmDelegate.reset();
    if (m_adapter)
        m_adapter->stopBeingDelegate();
}

Foundation::Dictionary
HVXMAdNetworkConnector::stripCredentials(const std::optional<Foundation::Dictionary>& credentials,
                                         bool* shareLocation)
{
    Foundation::Dictionary stripped = credentials.value_or(Foundation::Dictionary{});
    const Foundation::Value* flag = stripped.find("morvek_share_location");
    bool share = flag && flag->isString() && flag->string() == "1";
    stripped.remove("morvek_share_location");
    if (shareLocation)
        *shareLocation = share;
    return stripped;
}

std::optional<std::string> HVXMAdNetworkConnector::publisherId() const
{
    return m_networkConfig ? m_networkConfig->publisherID() : std::nullopt;
}

bool HVXMAdNetworkConnector::testMode() const
{
    auto delegate = hvxmDelegate();
    return delegate && delegate->hvxmTestMode();
}

std::shared_ptr<HVXAdNetworkExtras> HVXMAdNetworkConnector::networkExtras() const
{
    std::string adapterName = m_networkConfig ? m_networkConfig->adapterClass().value_or("") : "";
    if (!m_adapter || !Runtime::instancesRespondToSelector(adapterName, "networkExtrasClass")) {
        HVXMacros::pubLog(Foundation::format(
            "Adapter class %@ does not response to SEL: %@. Unable to retrieve network extras.",
            adapterName.empty() ? Foundation::Value() : Foundation::Value(adapterName),
            "networkExtrasClass"));
        return nullptr;
    }
    auto extrasClass = m_adapter->networkExtrasClass();
    auto delegate = hvxmDelegate();
    if (!extrasClass || !delegate)
        return nullptr;
    return delegate->networkExtrasFor(*extrasClass);
}

std::shared_ptr<UIKit::ViewController> HVXMAdNetworkConnector::viewControllerForPresentingModalView() const
{
    auto delegate = hvxmDelegate();
    return delegate ? delegate->viewControllerForPresentingModalView() : nullptr;
}

int32_t HVXMAdNetworkConnector::userGender() const
{
    auto delegate = hvxmDelegate();
    return delegate ? delegate->userGender() : 0;
}

std::optional<Foundation::Date> HVXMAdNetworkConnector::userBirthday() const
{
    auto delegate = hvxmDelegate();
    return delegate ? delegate->userBirthday() : std::nullopt;
}

std::shared_ptr<std::vector<std::string>> HVXMAdNetworkConnector::userKeywords() const
{
    auto delegate = hvxmDelegate();
    return delegate ? delegate->userKeywords() : nullptr;
}

std::optional<bool> HVXMAdNetworkConnector::childDirectedTreatment() const
{
    auto delegate = hvxmDelegate();
    return delegate ? delegate->childDirectedTreatment() : std::nullopt;
}

namespace {

std::shared_ptr<HVXLocation> sharedLocation(const HVXMAdNetworkConnector& connector,
                                            const std::shared_ptr<HVXMDelegate>& delegate)
{
    if (!connector.shareLocation() || !delegate)
        return nullptr;
    return delegate->userLocation();
}

} // namespace

bool HVXMAdNetworkConnector::userHasLocation() const
{
    auto location = sharedLocation(*this, hvxmDelegate());
    return location && location->isPreciseLocation();
}

float HVXMAdNetworkConnector::userLatitude() const
{
    return userHasLocation() ? sharedLocation(*this, hvxmDelegate())->latitude() : 0;
}

float HVXMAdNetworkConnector::userLongitude() const
{
    return userHasLocation() ? sharedLocation(*this, hvxmDelegate())->longitude() : 0;
}

float HVXMAdNetworkConnector::userLocationAccuracyInMeters() const
{
    return userHasLocation() ? sharedLocation(*this, hvxmDelegate())->accuracy() : 0;
}

std::optional<std::string> HVXMAdNetworkConnector::userLocationDescription() const
{
    auto location = sharedLocation(*this, hvxmDelegate());
    if (!location)
        return std::nullopt;
    return location->description();
}

void HVXMAdNetworkConnector::getAdFromAdapterWithType(const std::shared_ptr<HVXAdType>& type)
{
    if (!type || !m_adapter)
        return;
    if (type->isInterstitial())
        m_adapter->getInterstitial();
    else if (isHVXAdSizeValid(type->adSize()))
        m_adapter->getBannerWithSize(type->adSize());
}

void HVXMAdNetworkConnector::askAdapterToStopBeingDelegate()
{
    if (m_adapter)
        m_adapter->stopBeingDelegate();
}

bool HVXMAdNetworkConnector::askAdapterIsBannerAnimationOK(int animationType)
{
    return m_adapter && m_adapter->isBannerAnimationOK(animationType);
}

void HVXMAdNetworkConnector::onMain(const HVXMAdNetworkAdapter& adapter,
                                    std::function<void(HVXMAdNetworkConnector&, bool)> event)
{
    bool own = &adapter == m_adapter.get();
    if (Foundation::Thread::isMainThread()) {
        event(*this, own);
        return;
    }
    Dispatch::Queue::main().async(
        [self = self<HVXMAdNetworkConnector>(), own, event = std::move(event)] { event(*self, own); });
}

void HVXMAdNetworkConnector::adapterDidReceiveAdView(HVXMAdNetworkAdapter& adapter,
                                                     const std::shared_ptr<UIKit::View>& view)
{
    onMain(adapter, [view](HVXMAdNetworkConnector& c, bool own) { c.onDidReceiveAdView(own, view); });
}

void HVXMAdNetworkConnector::adapterDidFailAd(HVXMAdNetworkAdapter& adapter,
                                              const Foundation::ErrorPtr& error)
{
    onMain(adapter, [error](HVXMAdNetworkConnector& c, bool own) { c.onDidFailAd(own, error); });
}

void HVXMAdNetworkConnector::adapterDidReceiveInterstitial(
    HVXMAdNetworkAdapter& adapter, const std::shared_ptr<Foundation::Object>& interstitial)
{
    onMain(adapter, [interstitial](HVXMAdNetworkConnector& c, bool own) {
        c.onDidReceiveInterstitial(own, interstitial);
    });
}

void HVXMAdNetworkConnector::adapterDidFailInterstitial(HVXMAdNetworkAdapter& adapter,
                                                        const Foundation::ErrorPtr& error)
{
    onMain(adapter, [error](HVXMAdNetworkConnector& c, bool own) { c.onDidFailInterstitial(own, error); });
}

void HVXMAdNetworkConnector::adapterClickDidOccurInBanner(HVXMAdNetworkAdapter& adapter,
                                                          const std::shared_ptr<UIKit::View>& view)
{
    onMain(adapter, [view](HVXMAdNetworkConnector& c, bool own) { c.onClickDidOccurInBanner(own, view); });
}

void HVXMAdNetworkConnector::adapterWillPresentFullScreenModal(HVXMAdNetworkAdapter& adapter)
{
    onMain(adapter, [](HVXMAdNetworkConnector& c, bool own) { c.onWillPresentFullScreenModal(own); });
}

void HVXMAdNetworkConnector::adapterWillDismissFullScreenModal(HVXMAdNetworkAdapter& adapter)
{
    onMain(adapter, [](HVXMAdNetworkConnector& c, bool own) { c.onWillDismissFullScreenModal(own); });
}

void HVXMAdNetworkConnector::adapterDidDismissFullScreenModal(HVXMAdNetworkAdapter& adapter)
{
    onMain(adapter, [](HVXMAdNetworkConnector& c, bool own) { c.onDidDismissFullScreenModal(own); });
}

void HVXMAdNetworkConnector::adapterWillPresentInterstitial(HVXMAdNetworkAdapter& adapter)
{
    onMain(adapter, [](HVXMAdNetworkConnector& c, bool own) { c.onWillPresentInterstitial(own); });
}

void HVXMAdNetworkConnector::adapterWillDismissInterstitial(HVXMAdNetworkAdapter& adapter)
{
    onMain(adapter, [](HVXMAdNetworkConnector& c, bool own) { c.onWillDismissInterstitial(own); });
}

void HVXMAdNetworkConnector::adapterDidDismissInterstitial(HVXMAdNetworkAdapter& adapter)
{
    onMain(adapter, [](HVXMAdNetworkConnector& c, bool own) { c.onDidDismissInterstitial(own); });
}

void HVXMAdNetworkConnector::adapterWillLeaveApplication(HVXMAdNetworkAdapter& adapter)
{
    onMain(adapter, [](HVXMAdNetworkConnector& c, bool own) { c.onWillLeaveApplication(own); });
}

// --- Banner connector.

void HVXMAdNetworkConnectorBanner::onDidReceiveAdView(bool ownAdapter,
                                                      const std::shared_ptr<UIKit::View>& view)
{
    if (!ownAdapter)
        return;
    m_didNetworkRefresh = m_didNetworkReturn;
    m_didNetworkReturn = true;
    auto keep = self<HVXMAdNetworkConnector>();
    if (auto manager = adManager()) {
        manager->adRequestReturnsFromConnectorWithView(*this, view);
        manager->reportImpressionFromConnector(*this, m_didNetworkRefresh);
    }
}

void HVXMAdNetworkConnectorBanner::onDidFailAd(bool ownAdapter, const Foundation::ErrorPtr& error)
{
    if (!ownAdapter)
        return;
    m_didNetworkRefresh = m_didNetworkReturn;
    m_didNetworkReturn = true;
    auto keep = self<HVXMAdNetworkConnector>();
    if (auto manager = adManager())
        manager->adRequestFailedFromConnector(*this, error);
}

void HVXMAdNetworkConnectorBanner::reportClick(bool ownAdapter)
{
    if (!ownAdapter)
        return;
    if (auto manager = adManager())
        manager->reportClickFromConnector(*this, m_didNetworkRefresh);
}

void HVXMAdNetworkConnectorBanner::onClickDidOccurInBanner(bool ownAdapter,
                                                           const std::shared_ptr<UIKit::View>&)
{
    reportClick(ownAdapter);
}

void HVXMAdNetworkConnectorBanner::onWillPresentFullScreenModal(bool ownAdapter)
{
    if (auto delegate = hvxmDelegate())
        delegate->hvxmWillPresentFullScreenModal();
    reportClick(ownAdapter);
}

void HVXMAdNetworkConnectorBanner::onWillDismissFullScreenModal(bool)
{
    if (auto delegate = hvxmDelegate())
        delegate->hvxmWillDismissFullScreenModal();
}

void HVXMAdNetworkConnectorBanner::onDidDismissFullScreenModal(bool)
{
    if (auto delegate = hvxmDelegate())
        delegate->hvxmDidDismissFullScreenModal();
}

void HVXMAdNetworkConnectorBanner::onWillLeaveApplication(bool ownAdapter)
{
    if (auto delegate = hvxmDelegate())
        delegate->hvxmWillLeaveApplication();
    reportClick(ownAdapter);
}

// --- Interstitial connector.

void HVXMAdNetworkConnectorInterstitial::onDidReceiveInterstitial(
    bool ownAdapter, const std::shared_ptr<Foundation::Object>& interstitial)
{
    if (!ownAdapter)
        return;
    auto keep = self<HVXMAdNetworkConnector>();
    if (auto manager = adManager())
        manager->adRequestReturnsFromConnectorWithInterstitial(*this, interstitial);
}

void HVXMAdNetworkConnectorInterstitial::onDidFailInterstitial(bool ownAdapter,
                                                               const Foundation::ErrorPtr& error)
{
    if (!ownAdapter)
        return;
    auto keep = self<HVXMAdNetworkConnector>();
    if (auto manager = adManager())
        manager->adRequestFailedFromConnector(*this, error);
}

void HVXMAdNetworkConnectorInterstitial::onWillPresentInterstitial(bool)
{
    if (auto delegate = hvxmDelegate())
        delegate->hvxmWillPresentInterstitial();
    if (auto manager = adManager())
        manager->reportImpressionFromConnector(*this, false);
}

void HVXMAdNetworkConnectorInterstitial::onWillDismissInterstitial(bool)
{
    m_calledWillDismissInterstitial = true;
    if (auto delegate = hvxmDelegate())
        delegate->hvxmWillDismissInterstitial();
}

void HVXMAdNetworkConnectorInterstitial::onDidDismissInterstitial(bool ownAdapter)
{
    if (!m_calledWillDismissInterstitial)
        onWillDismissInterstitial(ownAdapter);
    if (auto delegate = hvxmDelegate())
        delegate->hvxmDidDismissInterstitial();
}

void HVXMAdNetworkConnectorInterstitial::onWillLeaveApplication(bool)
{
    if (auto delegate = hvxmDelegate())
        delegate->hvxmWillLeaveApplication();
}
