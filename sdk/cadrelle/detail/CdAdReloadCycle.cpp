#include "sdk/cadrelle/detail/CdAdReloadCycle.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CadrelleAd.h"
#include "sdk/cadrelle/CdAdView.h"
#include "sdk/cadrelle/CdAdViewController.h"
#include "sdk/cadrelle/detail/CdScreen.h"

#include <algorithm>

CdAdReloadCycle::~CdAdReloadCycle()
{
    stop();
}

void CdAdReloadCycle::setTimer(std::shared_ptr<Foundation::Timer> timer)
{
    if (m_timer && m_timer != timer)
        m_timer->invalidate();
    m_timer = std::move(timer);
}

void CdAdReloadCycle::startTimer(double seconds)
{
    auto weak = weakSelf<CdAdReloadCycle>();
    setTimer(Foundation::Timer::scheduled(seconds, false, [weak](Foundation::Timer&) {
        if (auto self = weak.lock())
            self->reload();
    }));
}

bool CdAdReloadCycle::reloadingIsOn() const
{
    auto view = m_view.lock();
    auto controller = view ? view->cdAdViewController() : nullptr;
    return controller && controller->cdReload() >= 1 && !controller->isAdapterEnabled();
}

void CdAdReloadCycle::stop()
{
    m_keyWindowObserver.reset();
    if (m_timer)
        m_timer->invalidate();
}

void CdAdReloadCycle::initReload()
{
    if (reloadingIsOn())
        startTimer(ReloadAfterActivation);
}

void CdAdReloadCycle::windowDidBecomeKey()
{
    initReload();
    m_keyWindowObserver.reset();
}

bool CdAdReloadCycle::isCovered(const CdAdView& view)
{
    // A view inside a CadrelleAd is tested through the CadrelleAd: the ad may hide its own view.
    std::shared_ptr<const UIKit::View> tested = view.self<CdAdView>();
    if (auto parent = view.superview(); parent && std::dynamic_pointer_cast<CadrelleAd>(parent))
        tested = parent;
    bool covered = tested->isHidden();
    auto parent = tested->superview();
    if (!parent || (tested->isHidden() && tested->alpha() == 0))
        return covered;
    // The tested view's vertical band, in each ancestor's coordinates.
    const double height = tested->frame().height();
    std::shared_ptr<const UIKit::View> child = tested;
    for (; parent && !covered; child = parent, parent = parent->superview()) {
        if (parent->isHidden() || parent->alpha() == 0)
            return true;
        const auto& subviews = parent->subviews();
        auto at = std::find_if(subviews.begin(), subviews.end(),
                               [&](const auto& subview) { return subview.get() == child.get(); });
        if (at == subviews.end() || std::next(at) == subviews.end())
            continue;
        const double top = tested->convertPointToView({0, 0}, std::const_pointer_cast<UIKit::View>(parent)).y;
        for (auto later = std::next(at); later != subviews.end(); ++later) {
            const CoreGraphics::Rect frame = (*later)->frame();
            if (frame.height() > 0 && frame.origin.y + frame.height() > top &&
                frame.origin.y < top + height && !(*later)->isHidden()) {
                covered = true;
                break;
            }
        }
    }
    return covered;
}

void CdAdReloadCycle::reload()
{
    auto view = m_view.lock();
    if (!view)
        return;
    setTimer(nullptr);
    auto controller = view->cdAdViewController();
    if (!controller)
        return;
    controller->cpdRequest(false);
    if (view->currentState() == 1 || view->currentState() == 2)
        return;
    if (!CdScreen::isInSuperview(*view) || !m_screenActive)
        return;
    std::shared_ptr<UIKit::Window> home = view->window();
    if (home != UIKit::Application::sharedApplication()->keyWindow()) {
        awaitKeyWindow(home);
        return;
    }
    const bool visible = !isCovered(*view) && home && !home->isHidden() && home->alpha() != 0;
    if (visible) {
        std::optional<std::string> address = controller->getRequestUrl();
        view->loadUrl(address ? Foundation::URL::fromString(*address) : std::nullopt);
    } else if (reloadingIsOn()) {
        // A zero interval (reloading off after an activation) would try again at once, forever.
        startTimer(controller->cdReload());
    }
}

void CdAdReloadCycle::awaitKeyWindow(const std::shared_ptr<UIKit::Window>& home)
{
    auto weak = weakSelf<CdAdReloadCycle>();
    // The window is compared, not kept: the wait holds nothing of it.
    std::weak_ptr<UIKit::Window> awaited = home;
    m_keyWindowObserver = Foundation::NotificationCenter::defaultCenter().addObserver(
        UIKit::WindowDidBecomeKeyNotification, {},
        [weak, awaited, anyWindow = !home](const Foundation::Notification& notification) {
            if (!anyWindow && notification.object.object() != awaited.lock())
                return;
            if (auto self = weak.lock())
                self->windowDidBecomeKey();
        });
}

void CdAdReloadCycle::applicationDidBecomeActive()
{
    if (m_screenActive)
        return;
    m_screenActive = true;
    auto view = m_view.lock();
    auto controller = view ? view->cdAdViewController() : nullptr;
    if (controller && controller->cdAdType() == CdAdTypeFullScreen) {
        controller->returnInterstitialWindow();
        return;
    }
    if (view)
        view->setLoadBalance(0);
    startTimer(ReloadAfterActivation);
}
