#include "toolkit/ads/AdsView.h"

#include "toolkit/ads/AdSupport.h"

#include "app/AdPlacement.h"
#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CadrelleAd.h"
#include "sdk/hvx/HVXAdSize.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/tamblet/TambletAds.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/zorvel/Zorvel.h"

#include <optional>
#include <string>

namespace {

// What the rich-media kit is given for a banner: its reload interval and alignment.
constexpr int CadrelleReload = 20;
constexpr int64_t CadrelleAlignment = 8;

bool isTablet()
{
    return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
}

// The banner of the device family and the mode: its size and the Pexora unit shown in it.
struct BannerSize {
    HVXAdSize adSize;
    std::optional<std::string> (SettingsManager::*pexoraUnit)() const;

    double width() const { return adSize.size.width; }
    double height() const { return adSize.size.height; }
};

BannerSize bannerSize(bool clickMode)
{
    if (!isTablet())
        return {kHVXAdSizeBanner, &SettingsManager::pexora320BannerId};
    if (clickMode)
        return {kHVXAdSizeLeaderboard, &SettingsManager::pexora728BannerId};
    return {kHVXAdSizeFullBanner, &SettingsManager::pexora468BannerId};
}

} // namespace

AdsView::~AdsView()
{
    Foundation::checkMainThread();
    // The banners leave the view tree with the slot, their only superview; what an SDK still
    // holds (a click's content on screen) keeps its banner, which from now on tells no one.
    if (m_tambletBannerView)
        m_tambletBannerView->setDelegate(nullptr);
    if (m_pexoraBannerView)
        m_pexoraBannerView->setDelegate({});
    if (m_cadrelleBannerView)
        m_cadrelleBannerView->setDelegate({});
}

void AdsView::initAds()
{
    Foundation::checkMainThread();
    auto placement = AdPlacement::sharedManager();
    if (AppDelegate::sharedDelegate()->isAdsRemoved() || placement->adsTemporaryRemoved())
        return;
    initAdsForCurrentNetwork();
}

void AdsView::initAdsForUserClick()
{
    Foundation::checkMainThread();
    setIsUserClickMode(true);
    initAdsForCurrentNetwork();
}

void AdsView::initAdsForCurrentNetwork()
{
    switch (AdPlacement::sharedManager()->currentNetworkName()) {
    case ADSNetworkTamblet:
        initTambletAds();
        break;
    case ADSNetworkPexora:
        initPexoraAds();
        break;
    case ADSNetworkCadrelle:
        initCadrelleAds();
        break;
    case ADSNetworkNone:
        break;
    }
}

void AdsView::initCadrelleAds()
{
    Foundation::checkMainThread();
    BannerSize size = bannerSize(isUserClickMode());
    std::optional<std::string> appId =
        isTablet() ? AdSupport::settings()->cadrelleIdPad() : AdSupport::settings()->cadrelleIdPhone();
    auto params = std::make_shared<Foundation::Dictionary>(
        Foundation::Dictionary{{Key_RequiredAdWidth, std::to_string(int(size.width()))},
                               {Key_RequiredAdHeight, std::to_string(int(size.height()))},
                               {Key_Alignment, CadrelleAlignment}});
    // The kit refuses a missing identifier, no network or bad sizes with its line and nothing.
    m_cadrelleBannerView =
        CadrelleAd::initWithAppId(appId.value_or(""), CdAdTypeBanner, CadrelleReload, params);
    if (!m_cadrelleBannerView)
        return;
    m_cadrelleBannerView->setDelegate(weakSelf<AdsView>());
    setClipsToBounds(true);
    addSubview(m_cadrelleBannerView);
    m_cadrelleBannerView->setFrame({0, 0, bounds().size.width, bounds().size.height});
}

void AdsView::initTambletAds()
{
    Foundation::checkMainThread();
    BannerSize size = bannerSize(isUserClickMode());
    CoreGraphics::Rect frame{0, 0, size.width(), size.height()};
    TambletAds::startSessionWithAppID(AdSupport::settings()->tambletAppId());
    // Nothing (and the SDK's warning) when no session was started.
    auto session = TambletAds::session();
    if (!session)
        return;
    session->setTestingMode(0);
    m_tambletBannerView = session->bannerView();
    if (!m_tambletBannerView)
        return;
    m_tambletBannerView->setDelegate(self<AdsView>());
    addSubview(m_tambletBannerView);
    // The banner keeps its click block until it leaves the slot, and may outlive the slot while
    // it opens a click's content: the block holds the slot weakly.
    m_tambletBannerView->loadWithSuccessHandler(
        [frame](const std::shared_ptr<TambletBannerView>& banner) { banner->setFrame(frame); }, nullptr,
        [slot = weakSelf<AdsView>()](const std::shared_ptr<TambletBannerView>&) {
            if (auto self = slot.lock())
                self->userDidClickOnAds();
        });
}

void AdsView::initPexoraAds()
{
    Foundation::checkMainThread();
    BannerSize size = bannerSize(isUserClickMode());
    // Nothing (with the SDK's line) for an invalid size.
    m_pexoraBannerView = HVXBannerView::initWithAdSize(HVXAdSizeFromCGSize(CGSizeFromHVXAdSize(size.adSize)));
    if (!m_pexoraBannerView)
        return;
    m_pexoraBannerView->setAdUnitID((AdSupport::settings().get()->*size.pexoraUnit)().value_or(""));
    m_pexoraBannerView->setDelegate(weakSelf<AdsView>());
    m_pexoraBannerView->setRootViewController(AdSupport::windowRootViewController());
    addSubview(m_pexoraBannerView);
    m_pexoraBannerView->loadRequest(HVXRequest::request());
}

void AdsView::userDidClickOnAds()
{
    if (isUserClickMode())
        AdPlacement::sharedManager()->didClickedOnAds();
}

void AdsView::tambletAdDidReceive()
{
    AdSupport::logLoadResult(TambletReceived);
}

void AdsView::tambletAdDidFailWithError(const Foundation::ErrorPtr&)
{
    AdSupport::logLoadResult(TambletFailed);
}

void AdsView::adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>&)
{
    AdSupport::logLoadResult(PexoraReceived);
}

void AdsView::adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>&,
                                                const Foundation::ErrorPtr&)
{
    AdSupport::logLoadResult(PexoraFailed);
}

void AdsView::adViewWillPresentScreen(const std::shared_ptr<HVXBannerView>&)
{
    userDidClickOnAds();
}

void AdsView::adViewWillLeaveApplication(const std::shared_ptr<HVXBannerView>&)
{
    userDidClickOnAds();
}

void AdsView::CdAdReceived()
{
    AdSupport::logLoadResult(CadrelleReceived);
}

void AdsView::CdAdFailed()
{
    AdSupport::logLoadResult(CadrelleFailed);
}

void AdsView::CdDefaultAdReceived()
{
    AdSupport::logLoadResult(CadrelleDefaultReceived);
}

void AdsView::CdAdClicked()
{
    userDidClickOnAds();
}
