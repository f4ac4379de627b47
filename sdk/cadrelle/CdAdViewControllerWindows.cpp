// The controller's start step and its windows: the ad view in its slot or the full-screen window,
// the in-app browser, and giving the application's window back.
#include "sdk/cadrelle/CdAdViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "sdk/cadrelle/CdAdView.h"
#include "sdk/cadrelle/CdAdapterManager.h"
#include "sdk/cadrelle/CdUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// The kit's own window: over the whole screen, above the status bar.
std::shared_ptr<UIKit::Window> makeKitWindow()
{
    auto window = Foundation::Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    window->setWindowLevel(UIKit::WindowLevelStatusBar + 1);
    return window;
}

void dropWindow(std::shared_ptr<UIKit::Window>& window)
{
    if (!window)
        return;
    if (window->isKeyWindow())
        window->resignKeyWindow();
    window->setHidden(true);
    window = nullptr;
}

} // namespace

void CdAdViewController::initAd()
{
    Foundation::checkMainThread();
    auto keep = self<CdAdViewController>();
    if (m_isAdapterEnabled && !m_adapterAdFailed) {
        m_aUrl.reset();
        // Its full-screen ad lives until it is dismissed or fails, whoever else lets it go.
        if (m_cdAdType == CdAdTypeFullScreen)
            m_heldRootView = m_rootView.lock();
        switch (m_cdAdType) {
        case CdAdTypeBanner:
            m_cdAdapterManager->requestBannerAd();
            break;
        case CdAdTypeText:
            m_cdAdapterManager->requestTextAd();
            break;
        case CdAdTypeRectangle:
            m_cdAdapterManager->requestRectangleAd();
            break;
        default:
            m_cdAdapterManager->requestInterstitialAd();
            break;
        }
        // A request that failed at once has shown the web ad already.
        if (m_firstTimeWithAdapter && !m_adapterAdFailed) {
            m_firstTimeWithAdapter = false;
            Dispatch::Queue::main().async([weak = weakSelf<CdAdViewController>()] {
                if (auto controller = weak.lock())
                    controller->initAd();
            });
        }
        return;
    }
    std::optional<std::string> address = getRequestUrl();
    m_aUrl = address ? Foundation::URL::fromString(*address) : std::nullopt;
    auto application = UIKit::Application::sharedApplication();

    if (m_cdAdType == CdAdTypeFullScreen) {
        m_cdReload = 0;
        m_isStatusHidden = application->isStatusBarHidden();
        m_cdWindow = makeKitWindow();
        m_fsView = Foundation::Object::create<CdAdView>(m_cdWindow->frame());
        m_fsView->setCdAdViewController(weakSelf<CdAdViewController>());
        m_fsView->loadUrl(m_aUrl);
        m_cdWindow->addSubview(m_fsView);
        m_rootWindow = application->keyWindow();
        if (auto root = m_rootWindow.lock())
            root->setHidden(true);
        application->setStatusBarHidden(true);
        m_cdWindow->makeKeyAndVisible();
        // The ad lives until it closes, whoever else lets it go.
        m_heldRootView = m_rootView.lock();
        return;
    }

    // A view made here loads the address at once (unless a fallback banner is shown).
    const bool viewExisted = isViewLoaded();
    auto adView = std::dynamic_pointer_cast<CdAdView>(view());
    auto root = m_rootView.lock();
    if (!adView || !root)
        return;
    CoreGraphics::Rect frame = adView->frame();
    frame.size = {root->frame().width(), m_iPad ? 90.0 : 50.0};
    adView->setFrame(frame);
    adView->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth);
    root->setAutoresizesSubviews(true);
    root->setBackgroundColor(UIKit::Color::clearColor());
    root->addSubview(adView);

    // Here after the fallback network failed: the web ad loads again at most once a reload
    // interval, however often the fallback fails meanwhile.
    if (m_isAdapterEnabled && !m_iAdBannerDisplays) {
        const double now = std::floor(Foundation::Clock::now());
        // An ad the user has grown (resized or expanded), or left for the browser, is not
        // replaced under them; the next failure after it is back loads the next one.
        const bool inUse = m_browserView || adView->currentState() == 1 || adView->currentState() == 2;
        if (!inUse && (m_iAdTimeInterval == 0 || now - m_iAdTimeInterval > m_cdReload)) {
            if (viewExisted)
                adView->loadUrl(m_aUrl);
            m_iAdTimeInterval = now;
        }
    }
}

void CdAdViewController::cdAdapterEvent(int event)
{
    Foundation::checkMainThread();
    auto keep = self<CdAdViewController>();
    auto root = m_rootView.lock();
    switch (event) {
    case CdAdapterEventImpression:
        cpdRequest(false);
        if (root)
            root->tell(&CadrelleAdDelegate::CdAdReceived);
        m_adapterAdFailed = false;
        break;
    case CdAdapterEventFailed: {
        cpdRequest(false);
        m_adapterAdFailed = true;
        auto held = std::move(m_heldRootView);
        if (m_cdAdType == CdAdTypeFullScreen && root)
            root->removeFromSuperview();
        initAd();
        break;
    }
    case CdAdapterEventClick:
        if (root) {
            root->tell(&CadrelleAdDelegate::CdAdClicked);
            root->tell(&CadrelleAdDelegate::CdAppShouldSuspend);
        }
        break;
    case CdAdapterEventResume:
        if (root)
            root->tell(&CadrelleAdDelegate::CdAppShouldResume);
        break;
    case CdAdapterEventDismissed: {
        auto held = std::move(m_heldRootView);
        if (root)
            root->tell(&CadrelleAdDelegate::CdDismissScreen);
        break;
    }
    default:
        break;
    }
}

void CdAdViewController::hideCadrelleAd()
{
    m_iAdBannerDisplays = true;
    if (auto web = adView())
        web->setHidden(true);
}

void CdAdViewController::showCadrelleAd()
{
    if (auto root = m_rootView.lock())
        root->setHidden(false);
    m_iAdBannerDisplays = false;
    if (auto web = adView())
        web->setHidden(false);
}

void CdAdViewController::loadView()
{
    auto screen = UIKit::Screen::mainScreen()->bounds();
    if (m_cdAdType == CdAdTypeFullScreen) {
        auto adView = Foundation::Object::create<CdAdView>(screen);
        adView->setCdAdViewController(weakSelf<CdAdViewController>());
        setView(adView);
        return;
    }
    auto root = m_rootView.lock();
    const CoreGraphics::Rect frame =
        root ? CoreGraphics::Rect{0, root->frame().origin.y, root->frame().width(), 0} : CoreGraphics::Rect{};
    auto adView = Foundation::Object::create<CdAdView>(frame);
    adView->setCdAdViewController(weakSelf<CdAdViewController>());
    adView->setAlignment(m_align);
    setView(adView);
    if (!m_iAdBannerDisplays)
        adView->loadUrl(m_aUrl);
}

std::shared_ptr<CdAdView> CdAdViewController::adView() const
{
    if (!isViewLoaded())
        return nullptr;
    return std::dynamic_pointer_cast<CdAdView>(const_cast<CdAdViewController*>(this)->view());
}

CoreGraphics::Float CdAdViewController::getStatusBarHeight() const
{
    auto application = UIKit::Application::sharedApplication();
    const CoreGraphics::Rect bar = application->statusBarFrame();
    if (CdUtils::iOSDoubleVersion() >= 7.0)
        return bar.height();
    if (application->isStatusBarHidden())
        return 0;
    return std::min(bar.width(), bar.height());
}

void CdAdViewController::initExpandedAdView(const Foundation::URL& url, bool withAdButton)
{
    Foundation::checkMainThread();
    // One copy at a time: a second expansion replaces the first.
    closeExpandedAdView();
    m_cdExpanded = CdAdView::initExpanded(url, withAdButton);
    m_cdExpanded->setCdAdViewController(weakSelf<CdAdViewController>());
}

void CdAdViewController::closeExpandedAdView()
{
    if (!m_cdExpanded)
        return;
    auto copy = std::move(m_cdExpanded);
    copy->removeFromSuperview();
}

void CdAdViewController::closeFullScreen()
{
    Foundation::checkMainThread();
    // Only a full-screen ad that is up closes and tells so: a banner's page, or a failure of a
    // page already closed, finds nothing to close and tells no one the screen was dismissed.
    if (m_cdAdType != CdAdTypeFullScreen || (!m_fsView && !m_cdWindow))
        return;
    // The CadrelleAd let go at the end owns this controller.
    auto keep = self<CdAdViewController>();
    auto held = std::move(m_heldRootView);
    if (m_fsView) {
        m_fsView->clearWebView();
        m_fsView->removeFromSuperview();
        m_fsView = nullptr;
    }
    dropWindow(m_cdWindow);
    auto application = UIKit::Application::sharedApplication();
    application->setStatusBarHidden(m_isStatusHidden);
    returnUnderlyingWindow();
    auto root = m_rootView.lock();
    if (root) {
        root->tell(&CadrelleAdDelegate::CdAppShouldResume);
        root->tell(&CadrelleAdDelegate::CdDismissScreen);
        root->removeFromSuperview();
    }
}

void CdAdViewController::returnInterstitialWindow()
{
    if (!m_cdWindow || m_cdAdType != CdAdTypeFullScreen)
        return;
    if (auto root = m_rootWindow.lock())
        root->setHidden(true);
    m_cdWindow->makeKeyAndVisible();
}

void CdAdViewController::returnUnderlyingWindow()
{
    auto window = m_rootWindow.lock();
    if (!window)
        return;
    std::shared_ptr<UIKit::ViewController> presenter = window->rootViewController();
    std::shared_ptr<UIKit::ViewController> presented;
    if (presenter && UIKit::Device::currentDevice()->systemMajorVersion() >= 4)
        presented = presenter->presentedViewController();
    if (presented)
        presenter->dismissViewControllerAnimated(false);
    window->makeKeyWindow();
    if (presented) {
        std::weak_ptr<UIKit::Window> weak = window;
        presenter->presentViewController(presented, false, [weak] {
            if (auto shown = weak.lock())
                shown->makeKeyAndVisible();
        });
    } else {
        window->makeKeyAndVisible();
    }
}

void CdAdViewController::showBrowser(const Foundation::URL& url)
{
    Foundation::checkMainThread();
    if (m_browserView)
        return;
    // A browser that closes at once lets go of the ad that owns this controller.
    auto keep = self<CdAdViewController>();
    auto application = UIKit::Application::sharedApplication();
    if (m_cdWindow) {
        if (m_cdAdType == CdAdTypeFullScreen) {
            if (m_fsView) {
                m_fsView->clearWebView();
                m_fsView->removeFromSuperview();
            }
        } else if (isViewLoaded()) {
            view()->removeFromSuperview();
        }
    } else {
        m_cdWindow = makeKitWindow();
    }
    auto browser = Foundation::Object::create<CdBrowserView>(m_cdWindow->frame());
    m_browserView = browser;
    browser->setDelegate(weakSelf<CdAdViewController>());
    m_cdWindow->addSubview(browser);
    if (!m_rootWindow.lock())
        m_rootWindow = application->keyWindow();
    m_isStatusHidden = application->isStatusBarHidden();
    application->setStatusBarHidden(true);
    m_cdWindow->makeKeyAndVisible();
    // The ad (and so this controller) stays while its browser is in front, even when the
    // application drops it meanwhile.
    if (auto root = m_rootView.lock()) {
        m_heldRootView = root;
        if (m_cdAdType == CdAdTypeFullScreen)
            root->removeFromSuperview();
    }
    // Loaded last: an address the browser hands to the system at once (a store link) closes it
    // from inside this call, and the close finds everything in place to undo.
    browser->loadUrl(url);
}

void CdAdViewController::cdBrowserViewDidFinish(CdBrowserView&, bool dontRefresh)
{
    if (!m_browserView)
        return;
    auto keep = self<CdAdViewController>();
    auto held = std::move(m_heldRootView);
    m_browserView->removeFromSuperview();
    m_browserView = nullptr;
    dropWindow(m_cdWindow);
    // A full-screen ad ends with its browser.
    m_fsView = nullptr;
    auto application = UIKit::Application::sharedApplication();
    application->setStatusBarHidden(m_isStatusHidden);
    returnUnderlyingWindow();
    if (auto root = m_rootView.lock())
        root->tell(&CadrelleAdDelegate::CdAppShouldResume);
    if (!dontRefresh)
        if (auto banner = adView())
            banner->initReload();
}

bool CdAdViewController::shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const
{
    if (!m_allowOrienationChange)
        return false;
    if (m_forceOrientation == "portrait")
        return orientation == UIKit::InterfaceOrientationPortrait ||
               orientation == UIKit::InterfaceOrientationPortraitUpsideDown;
    if (m_forceOrientation == "landscape")
        return orientation == UIKit::InterfaceOrientationLandscapeRight ||
               orientation == UIKit::InterfaceOrientationLandscapeLeft;
    return true;
}
