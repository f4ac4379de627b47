#include "sdk/zorvelads/takeover/ZorvelAdWindowBasedViewController.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/takeover/detail/TakeoverContent.h"
#include "sdk/zorvelads/takeover/detail/TakeoverWindowSlot.h"

#include <cmath>
#include <numbers>

namespace {

ZorvelTakeover::TakeoverWindowSlot& plainWindowSlot()
{
    static Foundation::NoDestructor<ZorvelTakeover::TakeoverWindowSlot> s_slot;
    return *s_slot;
}

} // namespace

std::shared_ptr<ZorvelAdWindowBasedViewController>
ZorvelAdWindowBasedViewController::initWithAd(const std::shared_ptr<ZorvelAd>& ad)
{
    Foundation::checkMainThread();
    auto controller = Foundation::Object::create<ZorvelAdWindowBasedViewController>();
    controller->take(ad);
    controller->createWindow();
    controller->loadAd();
    UIKit::Device::currentDevice()->beginGeneratingDeviceOrientationNotifications();
    controller->m_generatingOrientation = true;
    controller->m_rotationObserver = Foundation::NotificationCenter::defaultCenter().addObserver(
        UIKit::DeviceOrientationDidChangeNotification, {},
        [weak = controller->weakSelf<ZorvelAdWindowBasedViewController>()](const Foundation::Notification&) {
            if (auto self = weak.lock())
                self->didRotateToInterfaceOrientation();
        });
    return controller;
}

ZorvelAdWindowBasedViewController::~ZorvelAdWindowBasedViewController()
{
    m_rotationObserver.remove();
    if (m_generatingOrientation)
        UIKit::Device::currentDevice()->endGeneratingDeviceOrientationNotifications();
    plainWindowSlot().remove();
}

std::shared_ptr<TapDetectingWindow> ZorvelAdWindowBasedViewController::window()
{
    return plainWindowSlot().window;
}

void ZorvelAdWindowBasedViewController::take(const std::shared_ptr<ZorvelAd>& ad)
{
    m_adFrame = ZorvelTakeover::currentFrameOf(ad);
    m_adView = ZorvelTakeover::contentViewOf(ad);
}

void ZorvelAdWindowBasedViewController::createWindow()
{
    ZorvelTakeover::TakeoverWindowSlot& shared = plainWindowSlot();
    if (shared.window)
        return;
    shared.rememberKeyWindow();
    shared.window = Foundation::Object::create<TapDetectingWindow>(UIKit::Screen::mainScreen()->bounds());
    shared.window->setWindowLevel(UIKit::WindowLevelStatusBar + 1);
    view()->setAutoresizesSubviews(true);
    view()->setFrame(ZorvelUtil::screenBounds());
    shared.window->setAutoresizingMask(UIKit::ViewAutoresizingNone);
    shared.window->addSubview(view());
}

void ZorvelAdWindowBasedViewController::loadAd()
{
    Foundation::checkMainThread();
    std::shared_ptr<TapDetectingWindow> shown = window();
    if (!shown || !m_adView)
        return;
    shown->setViewToObserve(m_adView);
    shown->setControllerThatObserves(m_adView);
    shown->addSubview(m_adView);
    adjustForLoading();
    shown->makeKeyAndVisible();
    m_previousOrientation = ZorvelUtil::getCanvasOrientation();
}

void ZorvelAdWindowBasedViewController::loadAd(const std::shared_ptr<ZorvelAd>& ad)
{
    Foundation::checkMainThread();
    if (m_adView)
        m_adView->removeFromSuperview();
    m_adView.reset();
    m_adFrame.reset();
    take(ad);
    loadAd();
}

void ZorvelAdWindowBasedViewController::adjustForLoading()
{
    if (!ZorvelTakeover::isVideo(m_adFrame) || ZorvelUtil::isIPad())
        adjustToCurrentStatusBarOrientation();
    else
        adjustToOrientation(ZorvelUtil::canvasInLandscapeRight() ? UIKit::InterfaceOrientationLandscapeRight
                                                                 : UIKit::InterfaceOrientationLandscapeLeft);
}

void ZorvelAdWindowBasedViewController::adjustToCurrentStatusBarOrientation()
{
    adjustToOrientation(UIKit::Application::sharedApplication()->statusBarOrientation());
}

void ZorvelAdWindowBasedViewController::adjustToOrientation(UIKit::InterfaceOrientation orientation)
{
    std::shared_ptr<TapDetectingWindow> shown = window();
    if (!shown || !m_adView)
        return;
    using CoreGraphics::AffineTransform;
    m_adView->setTransform(AffineTransform::identity());
    const CoreGraphics::Rect screen = UIKit::Screen::mainScreen()->bounds();
    const double f = std::floor((screen.height() - screen.width()) * 0.5);
    switch (orientation) {
    case UIKit::InterfaceOrientationPortraitUpsideDown:
        m_adView->setTransform(AffineTransform::rotation(std::numbers::pi));
        break;
    case UIKit::InterfaceOrientationLandscapeLeft:
        m_adView->setTransform(AffineTransform::rotation(-std::numbers::pi / 2).translated(-f, -f));
        break;
    case UIKit::InterfaceOrientationLandscapeRight:
        m_adView->setTransform(AffineTransform::rotation(std::numbers::pi / 2).translated(f, f));
        break;
    default:
        break;
    }
    shown->setNeedsLayout();
    shown->setNeedsDisplay();
    shown->layoutIfNeeded();
    m_adView->setFrame(screen);
    m_previousOrientation = ZorvelUtil::getCanvasOrientation();
}

void ZorvelAdWindowBasedViewController::didRotateToInterfaceOrientation()
{
    if (!ZorvelTakeover::isVideo(m_adFrame)) {
        adjustToCurrentStatusBarOrientation();
        return;
    }
    if (ZorvelUtil::isIPad())
        return;
    if (ZorvelUtil::canvasInLandscape())
        adjustToCurrentStatusBarOrientation();
}

void ZorvelAdWindowBasedViewController::removeWindow()
{
    Foundation::checkMainThread();
    plainWindowSlot().remove();
}
