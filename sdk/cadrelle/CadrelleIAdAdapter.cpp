#include "sdk/cadrelle/CadrelleIAdAdapter.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "sdk/cadrelle/CdAdapterManager.h"
#include "sdk/cadrelle/CdBundledImages.h"
#include "sdk/cadrelle/CdUtils.h"

#include <exception>

namespace {

bool iAdLandscape(int orientation)
{
    return orientation == UIKit::InterfaceOrientationLandscapeRight ||
           orientation == UIKit::InterfaceOrientationLandscapeLeft;
}

bool iAdOnTablet()
{
    return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
}

bool iAdStatusBarLandscape()
{
    return iAdLandscape(UIKit::Application::sharedApplication()->statusBarOrientation());
}

} // namespace

void CadrelleIAdAdapter::registerClasses()
{
    Runtime::registerClass<CadrelleIAdAdapter>({.factory = Runtime::factoryOf<CadrelleIAdAdapter>()});
}

void CadrelleIAdAdapter::unregisterClasses()
{
    Runtime::unregisterClass(staticClassName());
}

CadrelleIAdAdapter::CadrelleIAdAdapter() = default;

CadrelleIAdAdapter::~CadrelleIAdAdapter()
{
    if (m_interstitial)
        m_interstitial->setDelegate({});
    if (m_adView) {
        m_adView->setDelegate({});
        m_adView->removeFromSuperview();
    }
}

void CadrelleIAdAdapter::didCreate()
{
    Named::didCreate();
    m_rotationObserver = Foundation::NotificationCenter::defaultCenter().addObserver(
        UIKit::DeviceOrientationDidChangeNotification, {},
        [weak = weakSelf<CadrelleIAdAdapter>()](const Foundation::Notification&) {
            if (auto self = weak.lock())
                self->didRotate();
        });
}

CoreGraphics::Rect CadrelleIAdAdapter::setupAlignment(const CoreGraphics::Rect& container,
                                                      CoreGraphics::Size size) const
{
    // 1-3 along the top, 4-6 along the bottom, 7-9 across the middle; left, centre, right.
    const int index = m_align >= 1 && m_align <= 9 ? m_align - 1 : 0;
    static constexpr double Across[] = {0, 0.5, 1};
    static constexpr double Down[] = {0, 1, 0.5};
    return {(container.width() - size.width) * Across[index % 3],
            (container.height() - size.height) * Down[index / 3], size.width, size.height};
}

void CadrelleIAdAdapter::requestTextAd(const std::shared_ptr<UIKit::View>& rootView)
{
    m_rootView = rootView;
    if (auto manager = m_cdManager.lock())
        manager->reportFail();
}

void CadrelleIAdAdapter::requestBannerAd(const std::shared_ptr<UIKit::View>& rootView)
{
    requestBanner(rootView, iAd::AdType::Banner);
}

void CadrelleIAdAdapter::requestRectangleAd(const std::shared_ptr<UIKit::View>& rootView)
{
    requestBanner(rootView, CdUtils::iOSVersion() >= 6 && iAdOnTablet() ? iAd::AdType::MediumRectangle
                                                                        : iAd::AdType::Banner);
}

void CadrelleIAdAdapter::requestBanner(const std::shared_ptr<UIKit::View>& rootView, iAd::AdType type)
{
    Foundation::checkMainThread();
    m_stopRefreshBanner = false;
    m_rootView = rootView;
    if (m_adView) {
        if (m_adView->isHidden())
            m_adView->setHidden(false);
        return;
    }
    if (!Runtime::classNamed(iAd::BannerView::staticClassName())) {
        if (auto manager = m_cdManager.lock())
            manager->reportFail();
        return;
    }
    m_adView = Foundation::Object::create<iAd::BannerView>(type);
    m_adView->setBackgroundColor(UIKit::Color::clearColor());
    m_adView->setDelegate(weakSelf<CadrelleIAdAdapter>());
    if (type == iAd::AdType::MediumRectangle) {
        m_adView->setFrame(setupAlignment(rootView->bounds(), {300, 250}));
    } else {
        // The slot stays out of sight until the banner has an ad.
        rootView->setHidden(true);
        m_adView->setFrame(rootView->bounds());
    }
    rootView->addSubview(m_adView);
}

void CadrelleIAdAdapter::placeBanner()
{
    auto root = m_rootView.lock();
    if (!root || !m_adView)
        return;
    const CoreGraphics::Rect bounds = root->bounds();
    const int version = CdUtils::iOSVersion();
    if (version >= 6 && m_adView->adType() == iAd::AdType::MediumRectangle) {
        m_adView->setFrame(setupAlignment(bounds, {300, 250}));
        return;
    }
    const bool landscape = iAdStatusBarLandscape();
    CoreGraphics::Size size = iAdOnTablet() ? CoreGraphics::Size{landscape ? 1024.0 : 768.0, 66}
                              : landscape   ? CoreGraphics::Size{480, version >= 6 ? 32.0 : 50.0}
                                            : CoreGraphics::Size{320, 50};
    const CoreGraphics::Rect standard{bounds.origin, size};
    if (version >= 6) {
        m_adView->setFrame(standard);
        return;
    }
    CoreGraphics::Rect aligned = setupAlignment(standard, m_adView->frame().size);
    aligned.origin.x += standard.origin.x;
    aligned.origin.y += standard.origin.y;
    m_adView->setFrame(aligned);
}

void CadrelleIAdAdapter::requestInterstitialAd(const std::shared_ptr<UIKit::View>& rootView)
{
    m_rootView = rootView;
    if (CdUtils::iOSDoubleVersion() >= 4.3 && iAdOnTablet() &&
        Runtime::classNamed(iAd::InterstitialAd::staticClassName())) {
        m_interstitial = std::dynamic_pointer_cast<iAd::InterstitialAd>(
            Runtime::instantiate(iAd::InterstitialAd::staticClassName()));
        if (m_interstitial) {
            m_interstitial->setDelegate(weakSelf<CadrelleIAdAdapter>());
            return;
        }
    }
    if (auto manager = m_cdManager.lock())
        manager->reportFail();
}

void CadrelleIAdAdapter::bannerViewDidLoadAd(const std::shared_ptr<iAd::BannerView>& banner)
{
    auto manager = m_cdManager.lock();
    if (manager)
        manager->hideCadrelleAd();
    banner->setHidden(false);
    if (auto root = m_rootView.lock())
        root->setHidden(false);
    placeBanner();
    if (manager)
        manager->reportImpression(ReportValue, ReportEngine);
}

void CadrelleIAdAdapter::bannerViewDidFailToReceiveAdWithError(const std::shared_ptr<iAd::BannerView>& banner,
                                                               const Foundation::ErrorPtr&)
{
    // The network refreshes the banner while its ad is open: that failure is not the user's.
    if (m_stopRefreshBanner)
        return;
    banner->setHidden(true);
    if (auto manager = m_cdManager.lock()) {
        manager->showCadrelleAd();
        manager->reportFail();
    }
}

bool CadrelleIAdAdapter::bannerViewActionShouldBegin(const std::shared_ptr<iAd::BannerView>&, bool)
{
    m_stopRefreshBanner = true;
    if (auto manager = m_cdManager.lock())
        manager->reportClick(ReportValue, ReportEngine);
    return true;
}

void CadrelleIAdAdapter::bannerViewActionDidFinish(const std::shared_ptr<iAd::BannerView>&)
{
    if (auto manager = m_cdManager.lock())
        manager->reportAppShouldResume();
    m_stopRefreshBanner = false;
}

void CadrelleIAdAdapter::presentInterstitial(bool landscape)
{
    auto root = m_rootView.lock();
    if (!root || !m_interstitial)
        return;
    root->setFrame(landscape ? CoreGraphics::Rect{0, 0, 1024, 768} : CoreGraphics::Rect{0, 0, 768, 1024});
    m_interstitial->presentInView(root);
}

void CadrelleIAdAdapter::interstitialAdDidLoad(const std::shared_ptr<iAd::InterstitialAd>&)
{
    auto manager = m_cdManager.lock();
    try {
        presentInterstitial(iAdStatusBarLandscape());
        if (manager)
            manager->reportImpression(ReportValue, ReportEngine);
        auto root = m_rootView.lock();
        if (!root)
            return;
        auto close = UIKit::Button::buttonWithType(UIKit::ButtonType::Custom);
        close->setFrame({root->bounds().origin, {30, 30}});
        close->setImage(CdBundledImages::imageNamed("cd_x"), UIKit::ControlStateNormal);
        close->setAccessibilityLabel("Close");
        close->addTarget(
            weakSelf<CadrelleIAdAdapter>(),
            [](Foundation::Object& target, auto) {
                static_cast<CadrelleIAdAdapter&>(target).closeInterstitialAd();
            },
            UIKit::ControlEventTouchUpInside);
        close->setTag(CloseButtonTag);
        root->addSubview(close);
    } catch (const std::exception&) {
        if (manager)
            manager->reportFail();
    }
}

void CadrelleIAdAdapter::dropInterstitial()
{
    if (auto interstitial = std::exchange(m_interstitial, nullptr))
        interstitial->setDelegate({});
}

void CadrelleIAdAdapter::interstitialAdDidFailWithError(const std::shared_ptr<iAd::InterstitialAd>&,
                                                        const Foundation::ErrorPtr&)
{
    dropInterstitial();
    if (auto manager = m_cdManager.lock())
        manager->reportFail();
}

bool CadrelleIAdAdapter::interstitialAdActionShouldBegin(const std::shared_ptr<iAd::InterstitialAd>&, bool)
{
    if (auto manager = m_cdManager.lock())
        manager->reportClick(ReportValue, ReportEngine);
    return true;
}

void CadrelleIAdAdapter::interstitialAdActionDidFinish(const std::shared_ptr<iAd::InterstitialAd>&)
{
    closeInterstitialAd();
}

void CadrelleIAdAdapter::interstitialAdDidUnload(const std::shared_ptr<iAd::InterstitialAd>&)
{
    closeInterstitialAd();
}

void CadrelleIAdAdapter::closeInterstitialAd()
{
    // The action's end and the unloading that follows both close: the ad is told gone once.
    if (!m_interstitial)
        return;
    auto keep = self<CadrelleIAdAdapter>();
    dropInterstitial();
    if (auto manager = m_cdManager.lock()) {
        manager->reportAppShouldResume();
        manager->closeInterstitialAd();
        manager->reportAdDismissed();
    }
}

void CadrelleIAdAdapter::didRotate()
{
    const bool landscape = iAdLandscape(UIKit::Device::currentDevice()->orientation());
    auto root = m_rootView.lock();
    if (m_interstitial && m_interstitial->isLoaded()) {
        presentInterstitial(landscape);
        if (root)
            if (auto close = root->viewWithTag(CloseButtonTag))
                root->bringSubviewToFront(close);
        return;
    }
    if (!m_adView || !m_adView->isBannerLoaded() || !root)
        return;
    if (CdUtils::iOSVersion() >= 6 && m_adView->adType() == iAd::AdType::MediumRectangle) {
        CoreGraphics::Rect frame = root->frame();
        frame.size.width = landscape ? 1024 : 768;
        root->setFrame(frame);
    }
    placeBanner();
}
