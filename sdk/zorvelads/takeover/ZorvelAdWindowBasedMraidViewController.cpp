#include "sdk/zorvelads/takeover/ZorvelAdWindowBasedMraidViewController.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Screen.h"
#include "sdk/zorvelads/takeover/detail/TakeoverContent.h"
#include "sdk/zorvelads/takeover/detail/TakeoverWindowSlot.h"

namespace {

ZorvelTakeover::TakeoverWindowSlot& mraidWindowSlot()
{
    static Foundation::NoDestructor<ZorvelTakeover::TakeoverWindowSlot> s_slot;
    return *s_slot;
}

} // namespace

std::shared_ptr<ZorvelAdWindowBasedMraidViewController>
ZorvelAdWindowBasedMraidViewController::initWithAd(const std::shared_ptr<ZorvelAd>& ad)
{
    Foundation::checkMainThread();
    auto controller = Foundation::Object::create<ZorvelAdWindowBasedMraidViewController>();
    controller->m_ad = ad;
    controller->m_adView = ZorvelTakeover::contentViewOf(ad);
    controller->createWindow();
    controller->loadAd();
    return controller;
}

ZorvelAdWindowBasedMraidViewController::~ZorvelAdWindowBasedMraidViewController()
{
    mraidWindowSlot().remove();
}

std::shared_ptr<TapDetectingWindow> ZorvelAdWindowBasedMraidViewController::window()
{
    return mraidWindowSlot().window;
}

void ZorvelAdWindowBasedMraidViewController::loadView()
{
    if (m_adView)
        setView(m_adView);
    else
        Named::loadView();
}

void ZorvelAdWindowBasedMraidViewController::createWindow()
{
    ZorvelTakeover::TakeoverWindowSlot& shared = mraidWindowSlot();
    if (shared.window)
        return;
    shared.rememberKeyWindow();
    shared.window = Foundation::Object::create<TapDetectingWindow>(UIKit::Screen::mainScreen()->bounds());
    shared.window->setRootViewController(self<ZorvelAdWindowBasedMraidViewController>());
    shared.window->setWindowLevel(UIKit::WindowLevelStatusBar + 2);
    shared.window->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth |
                                       UIKit::ViewAutoresizingFlexibleHeight);
    shared.window->setAutoresizesSubviews(true);
    shared.window->addSubview(view());
}

void ZorvelAdWindowBasedMraidViewController::loadAd()
{
    Foundation::checkMainThread();
    std::shared_ptr<TapDetectingWindow> shown = window();
    if (!shown)
        return;
    shown->setViewToObserve(m_adView);
    shown->setControllerThatObserves(m_adView);
    shown->makeKeyAndVisible();
    // The window asks its portrait-only root where to stand as it appears: the view fills the
    // main screen.
    fitToScreen();
}

void ZorvelAdWindowBasedMraidViewController::loadAd(const std::shared_ptr<ZorvelAd>& ad)
{
    Foundation::checkMainThread();
    m_ad.reset();
    m_adView.reset();
    if (isViewLoaded() && view()->superview())
        view()->removeFromSuperview();
    m_ad = ad;
    m_adView = ZorvelTakeover::contentViewOf(ad);
    // The controller's view is the ad's view: the new one takes the old one's place.
    if (m_adView)
        setView(m_adView);
    std::shared_ptr<TapDetectingWindow> shown = window();
    if (!shown)
        return;
    shown->setViewToObserve(m_adView);
    shown->setControllerThatObserves(m_adView);
    shown->addSubview(view());
    shown->makeKeyAndVisible();
    fitToScreen();
}

void ZorvelAdWindowBasedMraidViewController::removeWindow()
{
    Foundation::checkMainThread();
    mraidWindowSlot().remove();
}

bool ZorvelAdWindowBasedMraidViewController::shouldAutorotateToInterfaceOrientation(
    UIKit::InterfaceOrientation orientation) const
{
    return orientation == UIKit::InterfaceOrientationPortrait;
}

UIKit::InterfaceOrientationMask ZorvelAdWindowBasedMraidViewController::supportedInterfaceOrientations() const
{
    return UIKit::InterfaceOrientationMaskPortrait;
}

void ZorvelAdWindowBasedMraidViewController::didRotateFromInterfaceOrientation(
    UIKit::InterfaceOrientation fromInterfaceOrientation)
{
    Named::didRotateFromInterfaceOrientation(fromInterfaceOrientation);
    fitToScreen();
}

void ZorvelAdWindowBasedMraidViewController::fitToScreen()
{
    if (isViewLoaded())
        view()->setFrame(UIKit::Screen::mainScreen()->bounds());
}
