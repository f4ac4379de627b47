#include "screens/ads/ADSManager.h"

#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Window.h"
#include "screens/ads/AdsPopupVC.h"
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/MainContainerVC_iPad.h"
#include "screens/ipad/TabBarController_iPad.h"
#include "screens/iphone/TabBarController_iPhone.h"
#include "sdk/cadrelle/CadrelleAd.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/tamblet/TambletAds.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/zorvel/Zorvel.h"
#include "toolkit/AdSupport.h"
#include "toolkit/AdsView.h"

#include <mutex>

namespace {

using Foundation::Date;
using Foundation::UserDefaults;

constexpr int CadrelleReload = 20;
constexpr int CadrelleAlignment = 8;

std::shared_ptr<UserDefaults> defaults()
{
    return UserDefaults::standardUserDefaults();
}

void storeDate(const char* key, Date date)
{
    defaults()->setObject(Foundation::Value(date), key);
    defaults()->synchronize();
}

std::optional<Date> storedDate(const char* key)
{
    Foundation::Value value = defaults()->objectForKey(key);
    if (!value.isDate())
        return std::nullopt;
    return value.date();
}

bool isAdsRemoved()
{
    return AppDelegate::sharedDelegate()->isAdsRemoved();
}

bool isTablet()
{
    return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
}

std::shared_ptr<UIKit::View> tabletPlaceholder()
{
    auto family = DeviceFamily_iPad::current();
    auto container = family ? family->mainContainerVC_iPad() : nullptr;
    return container ? container->adsPlaceholderView() : nullptr;
}

std::shared_ptr<TabBarController_iPhone> phoneTabBarController()
{
    auto family = DeviceFamily_iPhone::current();
    return family ? family->tabBarController_iPhone() : nullptr;
}

// A banner of the rich-media network of that size; none when the kit refuses it.
std::shared_ptr<CadrelleAd> makeCadrelleBanner(const std::optional<std::string>& appId, int width, int height)
{
    auto params = std::make_shared<Foundation::Dictionary>(
        Foundation::Dictionary{{Key_RequiredAdWidth, std::to_string(width)},
                               {Key_RequiredAdHeight, std::to_string(height)},
                               {Key_Alignment, int64_t(CadrelleAlignment)}});
    return CadrelleAd::initWithAppId(appId.value_or(""), CdAdTypeBanner, CadrelleReload, params);
}

// The store-promotion session's new banner; none before a session (the SDK warns).
std::shared_ptr<TambletBannerView> makeTambletBanner(bool testingModeOff)
{
    TambletAds::startSessionWithAppID(AdSupport::settings()->tambletAppId());
    auto session = TambletAds::session();
    if (!session)
        return nullptr;
    if (testingModeOff)
        session->setTestingMode(0);
    return session->bannerView();
}

} // namespace

ADSManager::ADSManager()
    : m_currentNetwork(static_cast<ADSNetwork>(defaults()->integerForKey(NetworkNameKey)))
{
}

void ADSManager::install()
{
    static Foundation::NoDestructor<std::shared_ptr<ADSManager>> s_manager;
    static std::once_flag once;
    std::call_once(once, [] { *s_manager = std::make_shared<ADSManager>(); });
    AdPlacement::setSharedManager(*s_manager);
}

std::shared_ptr<ADSManager> ADSManager::sharedManager()
{
    return std::dynamic_pointer_cast<ADSManager>(AdPlacement::sharedManager());
}

void ADSManager::saveCurrentNetwork(ADSNetwork network)
{
    m_currentNetwork = network;
    defaults()->setInteger(network, NetworkNameKey);
    defaults()->synchronize();
}

void ADSManager::updateADSforName(const std::optional<std::string>& name)
{
    Foundation::checkMainThread();
    ADSNetwork network = ADSNetworkPexora;
    if (name == "pexora") {
        Foundation::log("Update to Pexora");
    } else if (name == "tamblet") {
        network = ADSNetworkTamblet;
        Foundation::log("Update to Tamblet");
    } else if (name == "cadrelle") {
        network = ADSNetworkCadrelle;
        Foundation::log("Update to Cadrelle");
    }
    saveCurrentNetwork(network);
    if (isTablet())
        setupADSforIPad();
    else
        setupADSforIPhone();
}

void ADSManager::setupADSforIPad()
{
    auto placeholder = tabletPlaceholder();
    if (isAdsRemoved()) {
        if (placeholder)
            placeholder->setHidden(true);
        return;
    }
    removeBanners();
    if (adsTemporaryRemoved())
        return;
    // A refused banner is nothing: what is done to it does nothing, the rest is done.
    auto place = [&](const std::shared_ptr<UIKit::View>& banner) {
        if (!placeholder)
            return;
        if (banner)
            placeholder->addSubview(banner);
        placeholder->setHidden(false);
    };
    switch (m_currentNetwork) {
    case ADSNetworkCadrelle:
        m_cadrelleBannerView = makeCadrelleBanner(AdSupport::settings()->cadrelleIdPad(), 728, 90);
        if (m_cadrelleBannerView)
            m_cadrelleBannerView->setDelegate(self<ADSManager>());
        // The placeholder is the banner's size and does not cut what it holds, so an ad that
        // resizes out of it is seen whole.
        place(m_cadrelleBannerView);
        if (placeholder && m_cadrelleBannerView)
            m_cadrelleBannerView->setFrame(CoreGraphics::Rect{{0, 0}, placeholder->frame().size});
        break;
    case ADSNetworkPexora: {
        auto family = DeviceFamily_iPad::current();
        placePexoraBanner(kHVXAdSizeLeaderboard, AdSupport::settings()->pexora728BannerId(),
                          family ? family->mainContainerVC_iPad() : nullptr, place);
        break;
    }
    case ADSNetworkTamblet:
        placeTambletBanner(false, {0, 0, 728, 90}, place);
        break;
    case ADSNetworkNone:
        break;
    }
}

void ADSManager::setupADSforIPhone()
{
    if (isAdsRemoved())
        return;
    removeBanners();
    if (adsTemporaryRemoved())
        return;
    auto tabs = phoneTabBarController();
    std::shared_ptr<UIKit::View> container;
    if (tabs) {
        container = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 320, 50});
        container->setBackgroundColor(UIKit::Color::clearColor());
        container->setAutoresizesSubviews(true);
        container->setTag(kAdsBannerContainerTag);
        container->setUserInteractionEnabled(true);
        tabs->view()->addSubview(container);
        double barY = tabs->contentMainView() ? tabs->contentMainView()->frame().origin.y : 0;
        container->setFrame({0, barY - 50, 320, 50});
        container->setClipsToBounds(true);
    }
    auto place = [&](const std::shared_ptr<UIKit::View>& banner) {
        if (container && banner)
            container->addSubview(banner);
    };
    switch (m_currentNetwork) {
    case ADSNetworkTamblet:
        placeTambletBanner(true, {0, 0, 320, 50}, place);
        break;
    case ADSNetworkPexora:
        placePexoraBanner(kHVXAdSizeBanner, AdSupport::settings()->pexora320BannerId(),
                          AdSupport::windowRootViewController(), place);
        break;
    case ADSNetworkCadrelle:
        m_cadrelleBannerView = makeCadrelleBanner(AdSupport::settings()->cadrelleIdPhone(), 320, 50);
        if (!m_cadrelleBannerView)
            break;
        m_cadrelleBannerView->setDelegate(self<ADSManager>());
        place(m_cadrelleBannerView);
        m_cadrelleBannerView->setFrame({0, 0, 320, 50});
        break;
    case ADSNetworkNone:
        break;
    }
}

void ADSManager::placePexoraBanner(HVXAdSize size, const std::optional<std::string>& unit,
                                   const std::shared_ptr<UIKit::ViewController>& root, const Place& place)
{
    m_pexoraBannerView = HVXBannerView::initWithAdSize(HVXAdSizeFromCGSize(CGSizeFromHVXAdSize(size)));
    if (!m_pexoraBannerView)
        return;
    m_pexoraBannerView->setAdUnitID(unit.value_or(""));
    m_pexoraBannerView->setDelegate(self<ADSManager>());
    m_pexoraBannerView->setRootViewController(root);
    place(m_pexoraBannerView);
    m_pexoraBannerView->loadRequest(HVXRequest::request());
}

void ADSManager::placeTambletBanner(bool testingModeOff, CoreGraphics::Rect frame, const Place& place)
{
    m_tambletBannerView = makeTambletBanner(testingModeOff);
    place(m_tambletBannerView);
    if (!m_tambletBannerView)
        return;
    m_tambletBannerView->setDelegate(self<ADSManager>());
    m_tambletBannerView->loadWithSuccessHandler(
        [frame](const std::shared_ptr<TambletBannerView>& banner) { banner->setFrame(frame); }, nullptr,
        nullptr);
}

void ADSManager::removeBanners()
{
    if (auto banner = std::exchange(m_tambletBannerView, nullptr)) {
        banner->setDelegate(nullptr);
        banner->removeFromSuperview();
    }
    if (auto banner = std::exchange(m_pexoraBannerView, nullptr)) {
        banner->setDelegate({});
        banner->removeFromSuperview();
    }
    if (auto banner = std::exchange(m_cadrelleBannerView, nullptr)) {
        banner->removeFromSuperview();
        banner->setDelegate({});
    }
    if (auto tabs = phoneTabBarController())
        if (auto container = tabs->view()->viewWithTag(kAdsBannerContainerTag))
            container->removeFromSuperview();
}

bool ADSManager::adsTemporaryRemoved()
{
    std::optional<Date> click = storedDate(ClickDateKey);
    if (!click || click->timeIntervalSince1970() == Date::distantPast().timeIntervalSince1970())
        return false;
    if (click->timeIntervalSince1970() + PauseSeconds > Date::now().timeIntervalSince1970())
        return true;
    storeDate(ClickDateKey, Date::distantPast());
    return false;
}

void ADSManager::updateAsdPopupShowPermissions(bool canShow)
{
    defaults()->setBool(canShow, CanShowAdsPopupKey);
    defaults()->synchronize();
}

void ADSManager::presentAdsPopoverIfNeeded()
{
    Foundation::checkMainThread();
    if (!isAdsRemoved() && adsPromotionToShow())
        showAdsPopup();
}

bool ADSManager::adsPromotionToShow()
{
    if (adsTemporaryRemoved())
        return false;
    std::optional<Date> shown = storedDate(PopupDateKey);
    Date now = Date::now();
    if (!shown) {
        storeDate(PopupDateKey, now);
        return false;
    }
    double since = shown->timeIntervalSince1970();
    if (now.timeIntervalSince1970() > since + PopupIntervalSeconds || since > now.timeIntervalSince1970())
        return defaults()->boolForKey(CanShowAdsPopupKey);
    return false;
}

void ADSManager::showAdsPopup()
{
    if (m_adsPopupVC.lock())
        return;
    auto family = DeviceFamily_iPad::current();
    auto tabs = family ? family->tabBarController_iPad() : nullptr;
    if (tabs && tabs->presentedViewController())
        tabs->dismissViewControllerAnimated(false);
    m_adsPopupVC = AdsPopupVC::show();
    storeDate(PopupDateKey, Date::now());
}

void ADSManager::didClickedOnAds()
{
    Foundation::checkMainThread();
    if (auto popup = m_adsPopupVC.lock())
        popup->hidePopup(true);
    removeBanners();
    storeDate(ClickDateKey, Date::now());
}

void ADSManager::showFullScreenBanner()
{
    Foundation::checkMainThread();
    if (isAdsRemoved() || adsTemporaryRemoved())
        return;
    auto settings = AdSupport::settings();
    if (!settings->isFullScreenBannerEnabled()) {
        Foundation::log("Full Screen Disabled");
        return;
    }
    std::optional<std::string> name = settings->fullScreenNetworkName();
    ADSNetwork network = name == "tamblet"    ? ADSNetworkTamblet
                         : name == "cadrelle" ? ADSNetworkCadrelle
                                              : ADSNetworkNone;
    if (std::optional<Date> last = storedDate(FullScreenDateShowKey))
        if (!(last->timeIntervalSince1970() + double(settings->fullScreenInterval()) * 60 <
              Date::now().timeIntervalSince1970()))
            return;
    storeDate(FullScreenDateShowKey, Date::now());
    if (network == ADSNetworkCadrelle) {
        auto root = AdSupport::windowRootViewController();
        std::optional<std::string> appId =
            isTablet() ? settings->cadrelleIdPad() : settings->cadrelleIdPhone();
        CadrelleAd::DisplayAd(appId.value_or(""), CdAdTypeFullScreen, root ? root->view() : nullptr,
                              CadrelleReload);
    } else if (network == ADSNetworkTamblet) {
        TambletAds::startSessionWithAppID(settings->tambletAppId());
        if (auto session = TambletAds::session())
            session->showFullscreen();
    }
}

void ADSManager::tambletAdDidReceive()
{
    AdSupport::logLoadResult(AdsView::TambletReceived);
}

void ADSManager::tambletAdDidFailWithError(const Foundation::ErrorPtr&)
{
    AdSupport::logLoadResult(AdsView::TambletFailed);
}

void ADSManager::adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>&)
{
    AdSupport::logLoadResult(AdsView::PexoraReceived);
}

void ADSManager::adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>&,
                                                   const Foundation::ErrorPtr&)
{
    AdSupport::logLoadResult(AdsView::PexoraFailed);
}

void ADSManager::CdAdReceived()
{
    AdSupport::logLoadResult(AdsView::CadrelleReceived);
}

void ADSManager::CdAdFailed()
{
    AdSupport::logLoadResult(AdsView::CadrelleFailed);
}

void ADSManager::CdDefaultAdReceived()
{
    AdSupport::logLoadResult(AdsView::CadrelleDefaultReceived);
}
