// The ad view's rich-media states: expand (in place or the expanded copy), resize, hide, show and
// close, with the close controls the kit draws and the orientation the ad asks for. Every text
// the page receives inside a script call is written as a script literal, so an apostrophe in a
// message reaches the page as given. An expansion, and a resize past the ad's slot, cover the
// application: each takes the user's touch of the ad first.
#include "sdk/cadrelle/CdAdView.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CadrelleAd.h"
#include "sdk/cadrelle/CdAdViewController.h"
#include "sdk/cadrelle/CdBundledImages.h"
#include "sdk/cadrelle/UIExpandedViewControler.h"
#include "sdk/cadrelle/detail/CdPageRefusals.h"
#include "sdk/cadrelle/detail/CdScreen.h"

#include <algorithm>

namespace {

using namespace CdScreen;

constexpr double CloseButtonSide = 30;
constexpr double CloseRegionSide = 50;
constexpr double ReloadAfterExpansion = 1.0;
// All four margins flexible: the button keeps its corner as the container turns.
constexpr UIKit::ViewAutoresizing ExpansionButtonMargins =
    UIKit::ViewAutoresizingFlexibleLeftMargin | UIKit::ViewAutoresizingFlexibleRightMargin |
    UIKit::ViewAutoresizingFlexibleTopMargin | UIKit::ViewAutoresizingFlexibleBottomMargin;

using CdPageRefusals::firePageError;
using CdPageRefusals::PageBridge;
using CdPageRefusals::takeUsersTouch;

void setWebScrolling(UIKit::WebView& webView, bool enabled)
{
    if (const auto& scroll = webView.scrollView())
        scroll->setScrollEnabled(enabled);
}

// The largest size an ad may grow to in place, whatever the orientation.
CoreGraphics::Size resizeLimit(const CdAdViewController* controller)
{
    return deviceScreenSize(controller && controller->iPad());
}

bool overResizeLimit(const CdAdViewController* controller, double width, double height)
{
    const CoreGraphics::Size limit = resizeLimit(controller);
    return width > limit.width || height > limit.height;
}

// A resize that keeps the ad within its slot (the frame it has in the default state) covers
// nothing of the application's; one that grows past it is the user's to ask for.
bool withinSlot(const CoreGraphics::Rect& slot, const CoreGraphics::Rect& resized)
{
    return resized.origin.x >= slot.origin.x && resized.origin.y >= slot.origin.y &&
           resized.origin.x + resized.width() <= slot.origin.x + slot.width() &&
           resized.origin.y + resized.height() <= slot.origin.y + slot.height();
}

} // namespace

std::shared_ptr<CdAdView> CdAdView::initExpanded(const Foundation::URL& url, bool withAdButton)
{
    Foundation::checkMainThread();
    // The copy covers the screen so its page and its close button take touches.
    auto view = Foundation::Object::create<CdAdView>(mainScreenBounds());
    // It follows the device's rotation only: the application's notifications are the banner's.
    view->m_observers.clear();
    auto controller = view->cdAdViewController();
    const double bar = controller ? controller->getStatusBarHeight() : 0;
    CoreGraphics::Rect area = mainScreenBounds();
    area.origin.y += bar;
    area.size.height -= bar;
    UIKit::WebView& webView = *view->m_cdWebView;
    webView.setFrame(area);
    webView.setBackgroundColor(UIKit::Color::whiteColor());
    webView.setHidden(false);
    setWebScrolling(webView, true);
    view->m_wvFrame = webView.frame();
    view->setCdTimer(nullptr);
    view->m_isExpanded = true;
    view->m_currentState = 2;
    if (!withAdButton)
        view->addExpansionCloseButton(*view, area.width() - CloseButtonSide);
    if (auto key = UIKit::Application::sharedApplication()->keyWindow())
        key->addSubview(view);
    view->loadUrl(url);
    return view;
}

void CdAdView::expandedCopyReady(UIKit::WebView& webView)
{
    // The page's web view was made anew at assembly: it shows, scrolls, and lies under the button.
    webView.setBackgroundColor(UIKit::Color::whiteColor());
    webView.setHidden(false);
    setWebScrolling(webView, true);
    const auto children = subviews();
    for (const auto& child : children)
        if (child->tag() == UIExpandedViewControler::CloseButtonTag)
            bringSubviewToFront(child);
    webView.stringByEvaluatingJavaScriptFromString(
        "window.ormmaview.fireChangeEvent( { state: 'expanded' } );");
    webView.stringByEvaluatingJavaScriptFromString(
        "window.mraidbridge.fireChangeEvent({ state: 'expanded' });");
    tell(&CadrelleAdDelegate::CdAdDidExpand);
}

void CdAdView::addExpansionCloseButton(UIKit::View& parent, double x)
{
    auto button = UIKit::Button::buttonWithType(UIKit::ButtonType::Custom);
    button->setFrame({x, 0, CloseButtonSide, CloseButtonSide});
    button->setAutoresizingMask(ExpansionButtonMargins);
    button->setTag(UIExpandedViewControler::CloseButtonTag);
    button->setAccessibilityLabel("Close");
    // The kit carries its close image: nothing waits on the network for it.
    button->setImage(CdBundledImages::imageNamed("cd_x"), UIKit::ControlStateNormal);
    button->addTarget(weakSelf<CdAdView>(),
                      Runtime::actionOf<CdAdView>([](CdAdView& view, auto) { view.closeExpanded(); }),
                      UIKit::ControlEventTouchUpInside);
    parent.addSubview(button);
}

void CdAdView::expandTo(const std::optional<Foundation::URL>& url, bool withAdButton, UIKit::WebView& webView)
{
    Foundation::checkMainThread();
    auto keep = self<CdAdView>();
    // Refused for want of a touch, the ad stays as it was, its reload timer running.
    if (m_currentState == 0 && !takeUsersTouch(webView, "expand", "expanding the ad"))
        return;
    setCdTimer(nullptr);
    if (m_currentState != 0) {
        firePageError(webView, PageBridge::Ormma, "Can only expand from the default state.", "expand");
        return;
    }
    tell(&CadrelleAdDelegate::CdAdWillExpand);
    tell(&CadrelleAdDelegate::CdAppShouldSuspend);
    auto application = UIKit::Application::sharedApplication();
    m_statusBarHidden = application->isStatusBarHidden();
    application->setStatusBarHidden(true);

    if (url && !url->absoluteString().empty()) {
        // The banner stays in its slot; the copy carries the expansion.
        if (auto controller = cdAdViewController())
            controller->initExpandedAdView(*url, withAdButton);
        return;
    }

    auto web = webView.self<UIKit::WebView>();
    m_expandedWebView = web;
    m_containerController = Foundation::Object::create<UIExpandedViewControler>();
    auto container = m_containerController->view();
    container->addSubview(web);
    if (auto key = application->keyWindow())
        key->addSubview(container);
    web->setFrame(mainScreenBounds());
    m_containerController->setWebView(web);

    setWebScrolling(*web, true);
    container->setBackgroundColor(UIKit::Color::whiteColor());
    web->setBackgroundColor(UIKit::Color::whiteColor());
    web->setOpaque(true);
    m_currentState = 2;

    const CoreGraphics::Rect frame = web->frame();
    web->stringByEvaluatingJavaScriptFromString("window.ormmaview.fireChangeEvent( { state: 'expanded' } );");
    web->stringByEvaluatingJavaScriptFromString("window.mraidbridge.fireChangeEvent({ state: 'expanded' });");
    web->stringByEvaluatingJavaScriptFromString(
        Foundation::format("window.ormmaview.fireChangeEvent( { size: { width: %f, height: %f } } );",
                           frame.width(), frame.height()));
    web->stringByEvaluatingJavaScriptFromString(
        Foundation::format("window.mraidbridge.fireChangeEvent( { size: { width: %f, height: %f } } );",
                           frame.width(), frame.height()));
    observeMovies();
    if (!withAdButton)
        addExpansionCloseButton(*container, frame.width() - CloseButtonSide);
    tell(&CadrelleAdDelegate::CdAdDidExpand);
}

void CdAdView::closeAd(UIKit::WebView& webView)
{
    Foundation::checkMainThread();
    auto keep = self<CdAdView>();
    auto controller = cdAdViewController();
    if (controller && controller->cdAdType() == CdAdTypeFullScreen) {
        m_currentState = -1;
        webView.stringByEvaluatingJavaScriptFromString(
            "window.ormmaview.fireChangeEvent( { state: 'hidden' } );");
        webView.stringByEvaluatingJavaScriptFromString(
            "window.mraidbridge.fireChangeEvent({ state: 'hidden' });");
        return;
    }
    if (m_currentState == 0 || m_currentState == -1)
        return;
    tell(&CadrelleAdDelegate::CdAdWillClose);

    if (m_currentState == 1) {
        tell(&CadrelleAdDelegate::CdAdWillResize);
        m_currentState = 0;
        removeCloseRegion();
        webView.setFrame({0, 0, m_adWidth, m_adHeight});
        setFrame({frame().origin.x, frame().origin.y, m_adWidth, m_adHeight});
        tell(&CadrelleAdDelegate::CdAdDidResize);
        tell(&CadrelleAdDelegate::CdAdDidClose);
        const CoreGraphics::Rect size = webView.frame();
        for (const char* bridge : {"window.ormmaview", "window.mraidbridge"})
            webView.stringByEvaluatingJavaScriptFromString(Foundation::format(
                "%s.fireChangeEvent( { state: 'default', size: { width: %f, height: %f } } );", bridge,
                size.width(), size.height()));
        m_loadBalance = 0;
        return;
    }

    // Expanded.
    tell(&CadrelleAdDelegate::CdAppShouldResume);
    if (!m_isExpanded) {
        if (m_containerController) {
            m_containerController->view()->removeFromSuperview();
            m_containerController = nullptr;
        }
        m_currentState = 0;
        webView.setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth);
        webView.setTransform(CoreGraphics::AffineTransform::identity());
        webView.setFrame({0, 0, m_adWidth, m_adHeight});
        CoreGraphics::Rect placed =
            setupAlignment(CdScreen::realignmentContainer(superview()), m_wvFrame.size);
        placed.origin.x = std::max<double>(placed.origin.x, 0);
        placed.origin.y = std::max<double>(placed.origin.y, 0);
        setFrame(placed);
        addSubview(webView.self<UIKit::WebView>());
        m_movieObservers.clear();
        if (m_expandedWebView)
            setWebScrolling(*m_expandedWebView, false);
        m_expandedWebView = nullptr;
    }
    webView.stringByEvaluatingJavaScriptFromString(
        "window.ormmaview.fireChangeEvent( { state: 'default' } );");
    webView.stringByEvaluatingJavaScriptFromString(
        "window.mraidbridge.fireChangeEvent({ state: 'default' });");
    const auto children = webView.subviews();
    for (const auto& child : children)
        if (std::dynamic_pointer_cast<UIKit::Button>(child))
            child->removeFromSuperview();
    tell(&CadrelleAdDelegate::CdAdDidClose);
    if (m_isExpanded) {
        if (controller)
            controller->closeExpandedAdView();
    } else {
        setJavascriptDefaultFrame(webView.frame());
        webView.stringByEvaluatingJavaScriptFromString(
            Foundation::format("window.ormmaview.fireChangeEvent( { size: { width: %f, height: %f } } );",
                               frame().width(), frame().height()));
    }
    if (!controller || !controller->isAdapterEnabled()) {
        m_loadBalance = 0;
        startReloadTimer(ReloadAfterExpansion);
    }
    // The copy saved none: closing it shows the status bar.
    UIKit::Application::sharedApplication()->setStatusBarHidden(m_statusBarHidden);
}

void CdAdView::showAd(UIKit::WebView& webView)
{
    Foundation::checkMainThread();
    auto keep = self<CdAdView>();
    tell(&CadrelleAdDelegate::CdAdWillShow);
    setHidden(false);
    m_currentState = 0;
    removeCloseRegion();
    tell(&CadrelleAdDelegate::CdAdDidShow);
    webView.stringByEvaluatingJavaScriptFromString(
        "window.ormmaview.fireChangeEvent( { state: 'default' } );");
}

void CdAdView::hideAd(UIKit::WebView& webView)
{
    Foundation::checkMainThread();
    auto keep = self<CdAdView>();
    if (m_currentState == -1) {
        firePageError(webView, PageBridge::Ormma, "Cannot hide if we're already hidden.", "hide");
        return;
    }
    tell(&CadrelleAdDelegate::CdAdWillHide);
    closeAd(webView);
    setHidden(true);
    m_currentState = -1;
    tell(&CadrelleAdDelegate::CdAdDidHide);
    webView.stringByEvaluatingJavaScriptFromString(
        "window.ormmaview.fireChangeEvent( { state: 'hidden', size: { width: 0, height: 0 } } );");
}

void CdAdView::resizeToWidth(float width, float height, UIKit::WebView& webView)
{
    Foundation::checkMainThread();
    auto keep = self<CdAdView>();
    if (m_currentState != 0) {
        firePageError(webView, PageBridge::Ormma, "Cannot resize an ad that is not in the default state.",
                      "resize");
        return;
    }
    if (overResizeLimit(cdAdViewController().get(), width, height)) {
        firePageError(webView, PageBridge::Ormma, "Cannot resize an ad larger than allowed.", "resize");
        return;
    }
    const CoreGraphics::Rect resized{frame().origin.x, frame().origin.y, width, height};
    if (!withinSlot(frame(), resized) && !takeUsersTouch(webView, "resize", "growing the ad past its slot"))
        return;
    tell(&CadrelleAdDelegate::CdAdWillResize);
    setFrame(resized);
    webView.setFrame({0, 0, width, height});
    if (auto parent = superview())
        parent->bringSubviewToFront(self<CdAdView>());
    tell(&CadrelleAdDelegate::CdAdDidResize);
    m_currentState = 1;
    webView.stringByEvaluatingJavaScriptFromString(Foundation::format(
        "window.ormmaview.fireChangeEvent( { state: 'resized', size: { width: %f, height: %f } } );", width,
        height));
}

bool CdAdView::mraidResizeToWidth(float width, float height, const std::string& customPosition, float xOffset,
                                  float yOffset, bool allowOffscreen, UIKit::WebView& webView)
{
    Foundation::checkMainThread();
    auto keep = self<CdAdView>();
    if (m_currentState != 0) {
        firePageError(webView, PageBridge::Mraid, "Cannot resize an ad that is not in the default state.",
                      "resize");
        return false;
    }
    m_originalFrameForResize = frame();
    if (overResizeLimit(cdAdViewController().get(), width, height)) {
        firePageError(webView, PageBridge::Mraid, "Cannot resize an ad larger than allowed.", "resize");
        return false;
    }
    double x = frame().origin.x + xOffset, y = frame().origin.y + yOffset;
    if (!allowOffscreen) {
        x = std::max(x, 0.0);
        y = std::max(y, 0.0);
    }
    const CoreGraphics::Rect resized{x, y, width, height};
    if (!withinSlot(frame(), resized) && !takeUsersTouch(webView, "resize", "growing the ad past its slot"))
        return false;
    tell(&CadrelleAdDelegate::CdAdWillResize);
    setFrame(resized);
    webView.setFrame({0, 0, width, height});
    if (auto parent = superview())
        parent->bringSubviewToFront(self<CdAdView>());
    addCloseRegionButton(customPosition);
    tell(&CadrelleAdDelegate::CdAdDidResize);
    m_currentState = 1;
    webView.stringByEvaluatingJavaScriptFromString(Foundation::format(
        "window.mraidbridge.fireChangeEvent( { state: 'resized', size: { width: %f, height: %f } } );", width,
        height));
    return true;
}

void CdAdView::addCloseRegionButton(const std::string& position)
{
    const double W = bounds().width(), H = bounds().height();
    const double centreX = (W - CloseRegionSide) / 2, right = W - CloseRegionSide;
    const double middle = (H - CloseRegionSide) / 2, bottom = H - CloseRegionSide;
    struct Place {
        std::string_view name;
        double x, y;
    };
    const Place places[] = {{"top-left", 0, 0},
                            {"top-center", centreX, 0},
                            {"top-right", right, 0},
                            {"center", centreX, middle},
                            {"bottom-left", 0, bottom},
                            {"bottom-center", centreX, bottom},
                            {"bottom-right", right, bottom}};
    CoreGraphics::Point at{0, 0};
    for (const Place& place : places)
        if (place.name == position)
            at = {place.x, place.y};
    removeCloseRegion();
    m_closeRegion = UIKit::Button::buttonWithType(UIKit::ButtonType::Custom);
    m_closeRegion->setFrame({at.x, at.y, CloseRegionSide, CloseRegionSide});
    m_closeRegion->setAccessibilityLabel("Close");
    m_closeRegion->addTarget(weakSelf<CdAdView>(),
                             Runtime::actionOf<CdAdView>([](CdAdView& view, auto) { view.closeResized(); }),
                             UIKit::ControlEventTouchUpInside);
    addSubview(m_closeRegion);
    bringSubviewToFront(m_closeRegion);
}

void CdAdView::removeCloseRegion()
{
    // An invisible region left behind would take the ad's taps and close it again.
    if (auto region = std::exchange(m_closeRegion, nullptr))
        region->removeFromSuperview();
}

void CdAdView::closeResized()
{
    Foundation::checkMainThread();
    auto keep = self<CdAdView>();
    tell(&CadrelleAdDelegate::CdAdWillResize);
    m_currentState = 0;
    removeCloseRegion();
    m_cdWebView->setFrame({0, 0, m_adWidth, m_adHeight});
    setFrame(m_originalFrameForResize);
    tell(&CadrelleAdDelegate::CdAdDidResize);
    const CoreGraphics::Rect size = m_cdWebView->frame();
    m_cdWebView->stringByEvaluatingJavaScriptFromString(
        Foundation::format("window.mraid.sendChangeSizeEvent(%f, %f);", size.width(), size.height()));
    m_cdWebView->stringByEvaluatingJavaScriptFromString(
        "window.mraidbridge.fireChangeEvent({ state: 'default' });");
    auto controller = cdAdViewController();
    if (controller && !controller->isAdapterEnabled())
        startReloadTimer(controller->cdReload());
}

void CdAdView::closeExpanded()
{
    auto keep = self<CdAdView>();
    if (m_isExpanded) {
        if (auto controller = cdAdViewController())
            controller->closeExpandedAdView();
        return;
    }
    if (m_cdWebView)
        closeAd(*m_cdWebView);
}

void CdAdView::closeFullScreen()
{
    m_movieObservers.clear();
    if (auto controller = cdAdViewController())
        controller->closeFullScreen();
}

CoreGraphics::Rect CdAdView::defaultAdSize() const
{
    auto controller = cdAdViewController();
    CoreGraphics::Point origin{0, 0};
    if (controller && controller->cdAdType() != CdAdTypeFullScreen)
        if (auto root = controller->rootView())
            // Where the slot's own origin lies in the window (its frame's origin is in its
            // superview's coordinates, so converting that by the slot would count it twice).
            origin = root->convertPointToView(root->bounds().origin, window());
    return {origin.x, origin.y, m_adWidth, m_adHeight};
}

void CdAdView::changeOrientation(bool allow, const std::string& force)
{
    if (auto controller = cdAdViewController()) {
        controller->setAllowOrienationChange(allow);
        controller->setForceOrientation(force);
    }
}

void CdAdView::videofullScreen(const Foundation::Notification&)
{
    auto controller = cdAdViewController();
    if (controller && controller->cdAdType() == CdAdTypeFullScreen) {
        if (m_cdWebView)
            m_cdWebView->setHidden(true);
    } else if (m_currentState == 2 && m_containerController) {
        m_containerController->view()->setHidden(true);
        if (m_videoWebView)
            m_videoWebView->setHidden(true);
    }
}

// The video's own web view leaves the window once its movie has left full screen, in every
// state: it is a black page as big as the ad's, laid over the application's window at its top
// left corner, where it would hide the application and take its taps until the next video. It
// is kept (not released) here, since its own movie's ending may be what posted this.
void CdAdView::videoExit(const Foundation::Notification&)
{
    auto controller = cdAdViewController();
    if (controller && controller->cdAdType() == CdAdTypeFullScreen) {
        if (m_cdWebView)
            m_cdWebView->setHidden(false);
    } else if (m_currentState == 2 && m_containerController) {
        m_containerController->view()->setHidden(false);
    }
    if (m_videoWebView)
        m_videoWebView->removeFromSuperview();
}
