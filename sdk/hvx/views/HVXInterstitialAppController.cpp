#include "sdk/hvx/views/HVXInterstitialAppController.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"
#include "sdk/hvx/HVXInterstitial.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"
#include "sdk/hvx/support/HVXDelegateManager.h"
#include "sdk/hvx/support/HVXMacros.h"

namespace {

std::shared_ptr<HVXSlotStatistics> splashStatisticsOf(const std::shared_ptr<HVXInterstitial>& interstitial)
{
    auto slot = interstitial ? interstitial->slot() : nullptr;
    return slot ? slot->slotStats() : nullptr;
}

} // namespace

std::shared_ptr<HVXInterstitialAppController>
HVXInterstitialAppController::create(const std::shared_ptr<UIKit::Window>& window,
                                     std::shared_ptr<UIKit::Image> image, double timeoutSeconds,
                                     std::shared_ptr<HVXInterstitial> interstitial)
{
    auto splash = std::make_shared<HVXInterstitialAppController>();
    splash->m_interstitial = std::move(interstitial);
    // Alive until the window is given back.
    splash->m_hold = splash;
    splash->m_window = window;
    if (window)
        splash->m_originalRootViewController = window->rootViewController();
    if (window && !window->subviews().empty()) {
        splash->m_storedUserViews = window->subviews();
        for (const auto& view : *splash->m_storedUserViews)
            view->removeFromSuperview();
    }
    auto application = UIKit::Application::sharedApplication();
    splash->m_hideStatusBar = application->isStatusBarHidden();
    application->setStatusBarHidden(true);

    splash->m_timeout = Foundation::Timer::scheduled(
        timeoutSeconds, false,
        [weak = std::weak_ptr<HVXInterstitialAppController>(splash)](Foundation::Timer&) {
            if (auto self = weak.lock())
                self->timeout();
        });

    const auto size = window ? window->bounds().size : CoreGraphics::Size{};
    auto cover = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, size.width, size.height});
    splash->setView(cover);
    if (window)
        window->addSubview(cover);
    splash->m_imageView = std::make_shared<UIKit::ImageView>(std::move(image));
    cover->addSubview(splash->m_imageView);
    return splash;
}

HVXInterstitialAppController::~HVXInterstitialAppController()
{
    if (m_imageView)
        m_imageView->removeFromSuperview();
    if (m_timeout)
        m_timeout->invalidate();
}

void HVXInterstitialAppController::interstitialDidReceiveAd(const std::shared_ptr<HVXInterstitial>&)
{
    if (m_timeout)
        m_timeout->invalidate();
    // The ad's screen comes up over the splash.
    if (m_interstitial)
        m_interstitial->presentFromRootViewController(self<UIKit::ViewController>());
}

void HVXInterstitialAppController::interstitialDidFailToReceiveAdWithError(
    const std::shared_ptr<HVXInterstitial>&, const Foundation::ErrorPtr& error)
{
    auto keep = self<HVXInterstitialAppController>();
    if (m_timeout)
        m_timeout->invalidate();
    if (error && error->code() == 1) {
        if (auto stats = splashStatisticsOf(m_interstitial))
            stats->setAppOpenInterstitialNoFill();
    }
    removeSelfAsDelegate();
    restoreWindowAndRelease();
}

void HVXInterstitialAppController::interstitialWillDismissScreen(const std::shared_ptr<HVXInterstitial>&)
{
    auto keep = self<HVXInterstitialAppController>();
    removeSelfAsDelegate();
    restoreWindowAndRelease();
}

void HVXInterstitialAppController::timeout()
{
    auto keep = self<HVXInterstitialAppController>();
    if (m_timeout)
        m_timeout->invalidate();
    auto interstitial = m_interstitial;
    if (auto stats = splashStatisticsOf(interstitial))
        stats->setAppOpenInterstitialTimeOut();
    HVXMacros::pubLog("Interstitial request timed out.");
    interstitialWillDismissScreen(interstitial);
    if (!interstitial)
        return;
    // No longer the SDK's delegate: only the publisher's hears the time-out.
    auto slot = interstitial->slot();
    if (auto manager = slot ? slot->delegateManager() : nullptr)
        manager->didFailToReceiveAdWithError(HVXRequestError::errorWithCode(5, interstitial->request()));
    interstitial->cancel();
}

void HVXInterstitialAppController::removeSelfAsDelegate()
{
    auto slot = m_interstitial ? m_interstitial->slot() : nullptr;
    if (auto manager = slot ? slot->delegateManager() : nullptr)
        manager->setSdkInterstitialDelegate({});
}

void HVXInterstitialAppController::restoreWindowAndRelease()
{
    if (!m_hold)
        return;
    auto keep = std::move(m_hold);
    UIKit::Application::sharedApplication()->setStatusBarHidden(m_hideStatusBar);
    if (m_imageView)
        m_imageView->removeFromSuperview();
    if (isViewLoaded())
        view()->removeFromSuperview();
    if (auto window = m_window.lock()) {
        if (m_storedUserViews) {
            for (const auto& view : *m_storedUserViews)
                window->addSubview(view);
        }
        window->setRootViewController(m_originalRootViewController);
    }
}

bool HVXInterstitialAppController::shouldAutorotateToInterfaceOrientation(
    UIKit::InterfaceOrientation orientation) const
{
    return orientation == UIKit::InterfaceOrientationPortrait;
}

UIKit::InterfaceOrientationMask HVXInterstitialAppController::supportedInterfaceOrientations() const
{
    return UIKit::InterfaceOrientationMaskPortrait;
}
