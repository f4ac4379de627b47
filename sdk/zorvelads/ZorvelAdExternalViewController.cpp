#include "sdk/zorvelads/ZorvelAdExternalViewController.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "sdk/zorvel/ZorvelUtil.h"

namespace ExternalBrowserWindows {

// The one browser window of every controller, and the window that was key before it opened
// (not kept alive by the browser).
struct Windows {
    std::shared_ptr<UIKit::Window> browser;
    std::weak_ptr<UIKit::Window> previousKey;
};

Windows& windows()
{
    static Foundation::NoDestructor<Windows> s_windows;
    return *s_windows;
}

} // namespace ExternalBrowserWindows

using ExternalBrowserWindows::Windows;
using ExternalBrowserWindows::windows;

std::shared_ptr<ZorvelAdExternalViewController>
ZorvelAdExternalViewController::initWithAd(const std::shared_ptr<ZorvelAd>& ad,
                                           const Foundation::URLRequestPtr& request)
{
    Foundation::checkMainThread();
    auto controller = std::make_shared<ZorvelAdExternalViewController>();
    controller->m_ad = ad;
    controller->m_currentRequest = request;
    controller->createWindow();
    controller->loadAd(ad, request);
    UIKit::Device::currentDevice()->beginGeneratingDeviceOrientationNotifications();
    controller->m_generatingOrientation = true;
    controller->m_rotationObserver = Foundation::NotificationCenter::defaultCenter().addObserver(
        UIKit::DeviceOrientationDidChangeNotification, {},
        [weak = controller->weakSelf<ZorvelAdExternalViewController>()](const Foundation::Notification&) {
            if (auto self = weak.lock())
                self->didRotateToInterfaceOrientation();
        });
    return controller;
}

ZorvelAdExternalViewController::~ZorvelAdExternalViewController()
{
    removeWindow();
    m_rotationObserver.remove();
    if (m_generatingOrientation)
        UIKit::Device::currentDevice()->endGeneratingDeviceOrientationNotifications();
}

void ZorvelAdExternalViewController::createWindow()
{
    Windows& shared = windows();
    if (shared.browser)
        return;
    if (!shared.previousKey.lock())
        shared.previousKey = UIKit::Application::sharedApplication()->keyWindow();
    shared.browser = Foundation::Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    shared.browser->setRootViewController(self<ZorvelAdExternalViewController>());
    shared.browser->setWindowLevel(UIKit::WindowLevelStatusBar + 2);
    shared.browser->addSubview(view());
}

void ZorvelAdExternalViewController::loadView()
{
    m_extAdView = ZorvelAdExternalWebView::initWithAd(m_ad);
    m_extAdView->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth |
                                     UIKit::ViewAutoresizingFlexibleHeight);
    m_extAdView->setAutoresizesSubviews(true);
    setView(m_extAdView);
}

void ZorvelAdExternalViewController::loadAd(const std::shared_ptr<ZorvelAd>& ad,
                                            const Foundation::URLRequestPtr& request)
{
    Foundation::checkMainThread();
    view();
    m_extAdView->webView()->stopLoading();
    if (m_extAdView->superview())
        m_extAdView->removeFromSuperview();
    m_ad = ad;
    m_extAdView->setAd(ad);
    m_currentRequest = request;
    std::shared_ptr<UIKit::Window> window = windows().browser;
    if (window) {
        window->addSubview(m_extAdView);
        window->makeKeyAndVisible();
    }
    // The browser opens for the user who tapped the ad: the address it was given may be handed
    // on to the store as a tap on a page would.
    m_extAdView->webView()->notifyUserActivation();
    m_extAdView->webView()->loadRequest(request);
}

void ZorvelAdExternalViewController::removeWindow()
{
    Foundation::checkMainThread();
    Windows& shared = windows();
    if (auto previous = shared.previousKey.lock()) {
        previous->makeKeyAndVisible();
        previous->setNeedsLayout();
        previous->setNeedsDisplay();
        previous->layoutIfNeeded();
    }
    shared.previousKey.reset();
    // Let go of the window only after the slot is empty: its controller, released with it,
    // calls this again.
    if (auto window = std::exchange(shared.browser, nullptr))
        window->setHidden(true);
}

std::shared_ptr<UIKit::Window> ZorvelAdExternalViewController::window()
{
    return windows().browser;
}

void ZorvelAdExternalViewController::viewDidAppear(bool animated)
{
    Named::viewDidAppear(animated);
    didRotateToInterfaceOrientation();
}

void ZorvelAdExternalViewController::didRotateToInterfaceOrientation()
{
    if (m_extAdView)
        m_extAdView->setFrame(UIKit::Screen::mainScreen()->bounds());
}

bool ZorvelAdExternalViewController::shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation) const
{
    return true;
}

UIKit::InterfaceOrientationMask ZorvelAdExternalViewController::supportedInterfaceOrientations() const
{
    std::shared_ptr<ZorvelAdFrame> frame =
        m_ad && m_ad->activeAdUnit() ? m_ad->activeAdUnit()->curAdFrame() : nullptr;
    if (frame && frame->binding() == 3 && !ZorvelUtil::isIPad())
        return UIKit::InterfaceOrientationMaskLandscape;
    return UIKit::InterfaceOrientationMaskAll;
}
