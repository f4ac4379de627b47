// The ad view's reload cycle (a new ad every cdReload seconds while the user can see it: active
// application, key window, in its slot, nothing hiding or covering its band) and how it follows
// the device's and the status bar's rotations.
#include "sdk/cadrelle/CdAdView.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CadrelleAd.h"
#include "sdk/cadrelle/CdAdViewController.h"
#include "sdk/cadrelle/detail/CdScreen.h"

namespace {

constexpr double ReloadAfterActivation = 1.0;

} // namespace

void CdAdView::initReload()
{
    if (reloadingIsOn())
        startReloadTimer(ReloadAfterActivation);
}

void CdAdView::windowDidBecomeKey()
{
    initReload();
    m_keyWindowObserver.reset();
}

bool CdAdView::isCovered() const
{
    // A view inside a CadrelleAd is tested through the CadrelleAd: the ad may hide its own view.
    std::shared_ptr<const UIKit::View> tested = self<CdAdView>();
    if (auto parent = superview(); parent && std::dynamic_pointer_cast<CadrelleAd>(parent))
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

void CdAdView::reload()
{
    auto keep = self<CdAdView>();
    setCdTimer(nullptr);
    auto controller = cdAdViewController();
    if (!controller)
        return;
    controller->cpdRequest(false);
    if (m_currentState == 1 || m_currentState == 2)
        return;
    if (!CdScreen::isInSuperview(*this) || !m_screenActive)
        return;
    std::shared_ptr<UIKit::Window> home = window();
    if (home != UIKit::Application::sharedApplication()->keyWindow()) {
        auto weak = weakSelf<CdAdView>();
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
        return;
    }
    const bool visible = !isCovered() && home && !home->isHidden() && home->alpha() != 0;
    if (visible) {
        std::optional<std::string> address = controller->getRequestUrl();
        loadUrl(address ? Foundation::URL::fromString(*address) : std::nullopt);
    } else if (reloadingIsOn()) {
        // A zero interval (reloading off after an activation) would try again at once, forever.
        startReloadTimer(controller->cdReload());
    }
}

void CdAdView::applicationDidBecomeActive()
{
    if (m_screenActive)
        return;
    m_screenActive = true;
    auto controller = cdAdViewController();
    if (controller && controller->cdAdType() == CdAdTypeFullScreen) {
        controller->returnInterstitialWindow();
        return;
    }
    m_loadBalance = 0;
    startReloadTimer(ReloadAfterActivation);
}

void CdAdView::applicationWillResignActive()
{
    m_screenActive = false;
}

void CdAdView::didRotate()
{
    auto controller = cdAdViewController();
    if (!controller ||
        !controller->shouldAutorotateToInterfaceOrientation(UIKit::Device::currentDevice()->orientation()))
        return;
    m_wvFrame.origin = {0, 0};
    if (controller->cdAdType() == CdAdTypeFullScreen) {
        m_wvFrame.size = frame().size;
        setFrame(m_wvFrame);
        if (m_cdWebView && m_cdWebView->scrollView())
            m_cdWebView->scrollView()->setScrollEnabled(CdScreen::isLandscape());
        return;
    }
    CoreGraphics::Rect placed = setupAlignment(CdScreen::realignmentContainer(superview()), m_wvFrame.size);
    placed.origin.x = std::max<double>(placed.origin.x, 0);
    placed.origin.y = std::max<double>(placed.origin.y, 0);
    if (m_currentState == 1)
        UIKit::View::setFrame(placed);
    else
        setFrame(placed);
}

void CdAdView::didChangeStatusBarOrientation()
{
    auto controller = cdAdViewController();
    if (!controller || controller->cdAdType() != CdAdTypeFullScreen)
        return;
    std::shared_ptr<UIKit::Window> host = CdScreen::hostWindow(*this);
    if (!host)
        return;
    const CdScreen::StatusBarLayout layout = CdScreen::underStatusBar(host->bounds());
    // The rotation first, then the frame.
    setTransform(CoreGraphics::AffineTransform::rotation(layout.rotation));
    setFrame(layout.area);
}
