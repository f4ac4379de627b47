// The transitions of the ad view's rich-media states. Every text the page receives inside a
// script call is written as a script literal, so an apostrophe in a message reaches the page as
// given.
#include "sdk/cadrelle/detail/CdAdStates.h"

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

constexpr double CloseButtonSide = CdAdStates::CloseButtonSide;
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

// A width or height of zero or less (or no number at all) is no size an ad can show at: the page
// asked wrongly, and "resizing" to it would make the ad vanish from its slot while counting as
// staying inside it.
constexpr std::string_view NoSizeMessage = "Cannot resize an ad to a width or height of 0 or less.";

bool isNoSize(double width, double height)
{
    return !(width > 0) || !(height > 0);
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

void CdAdStates::expandedCopyReady(UIKit::WebView& webView)
{
    // The page's web view was made anew at assembly: it shows, scrolls, and lies under the button.
    webView.setBackgroundColor(UIKit::Color::whiteColor());
    webView.setHidden(false);
    setWebScrolling(webView, true);
    const auto children = m_view.subviews();
    for (const auto& child : children)
        if (child->tag() == UIExpandedViewControler::CloseButtonTag)
            m_view.bringSubviewToFront(child);
    webView.stringByEvaluatingJavaScriptFromString(
        "window.ormmaview.fireChangeEvent( { state: 'expanded' } );");
    webView.stringByEvaluatingJavaScriptFromString(
        "window.mraidbridge.fireChangeEvent({ state: 'expanded' });");
    m_view.tell(&CadrelleAdDelegate::CdAdDidExpand);
}

void CdAdStates::addExpansionCloseButton(UIKit::View& parent, double x)
{
    auto button = UIKit::Button::buttonWithType(UIKit::ButtonType::Custom);
    button->setFrame({x, 0, CloseButtonSide, CloseButtonSide});
    button->setAutoresizingMask(ExpansionButtonMargins);
    button->setTag(UIExpandedViewControler::CloseButtonTag);
    button->setAccessibilityLabel("Close");
    // The kit carries its close image: nothing waits on the network for it.
    button->setImage(CdBundledImages::imageNamed("cd_x"), UIKit::ControlStateNormal);
    button->addTarget(m_view.weakSelf<CdAdView>(),
                      Runtime::actionOf<CdAdView>([](CdAdView& view, auto) { view.closeExpanded(); }),
                      UIKit::ControlEventTouchUpInside);
    parent.addSubview(button);
}

void CdAdStates::expandTo(const std::optional<Foundation::URL>& url, bool withAdButton,
                          UIKit::WebView& webView)
{
    Foundation::checkMainThread();
    auto keep = m_view.self<CdAdView>();
    // Refused for want of a touch, the ad stays as it was, its reload timer running.
    if (m_view.m_currentState == 0 && !takeUsersTouch(webView, "expand", "expanding the ad"))
        return;
    m_view.setCdTimer(nullptr);
    if (m_view.m_currentState != 0) {
        firePageError(webView, PageBridge::Ormma, "Can only expand from the default state.", "expand");
        return;
    }
    m_view.tell(&CadrelleAdDelegate::CdAdWillExpand);
    m_view.tell(&CadrelleAdDelegate::CdAppShouldSuspend);
    auto application = UIKit::Application::sharedApplication();
    m_statusBarHidden = application->isStatusBarHidden();
    application->setStatusBarHidden(true);

    if (url && !url->absoluteString().empty()) {
        // The banner stays in its slot; the copy carries the expansion.
        if (auto controller = m_view.cdAdViewController())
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
    m_view.m_currentState = 2;

    const CoreGraphics::Rect frame = web->frame();
    web->stringByEvaluatingJavaScriptFromString("window.ormmaview.fireChangeEvent( { state: 'expanded' } );");
    web->stringByEvaluatingJavaScriptFromString("window.mraidbridge.fireChangeEvent({ state: 'expanded' });");
    web->stringByEvaluatingJavaScriptFromString(
        Foundation::format("window.ormmaview.fireChangeEvent( { size: { width: %f, height: %f } } );",
                           frame.width(), frame.height()));
    web->stringByEvaluatingJavaScriptFromString(
        Foundation::format("window.mraidbridge.fireChangeEvent( { size: { width: %f, height: %f } } );",
                           frame.width(), frame.height()));
    m_view.observeMovies();
    if (!withAdButton)
        addExpansionCloseButton(*container, frame.width() - CloseButtonSide);
    m_view.tell(&CadrelleAdDelegate::CdAdDidExpand);
}

void CdAdStates::closeAd(UIKit::WebView& webView)
{
    Foundation::checkMainThread();
    auto keep = m_view.self<CdAdView>();
    auto controller = m_view.cdAdViewController();
    if (controller && controller->cdAdType() == CdAdTypeFullScreen) {
        // The navigation policy closes the full-screen ad once the command is through.
        m_view.m_currentState = -1;
        webView.stringByEvaluatingJavaScriptFromString(
            "window.ormmaview.fireChangeEvent( { state: 'hidden' } );");
        webView.stringByEvaluatingJavaScriptFromString(
            "window.mraidbridge.fireChangeEvent({ state: 'hidden' });");
        return;
    }
    if (m_view.m_currentState == 0 || m_view.m_currentState == -1)
        return;
    m_view.tell(&CadrelleAdDelegate::CdAdWillClose);
    if (m_view.m_currentState == 1)
        closeResize(webView);
    else
        closeExpansion(webView, controller.get());
}

// Back from an ORMMA or MRAID resize by the page's "close": the ad keeps its place, and the
// reload cycle stays paused until something restarts it.
void CdAdStates::closeResize(UIKit::WebView& webView)
{
    m_view.tell(&CadrelleAdDelegate::CdAdWillResize);
    m_view.m_currentState = 0;
    removeCloseRegion();
    webView.setFrame({0, 0, m_view.m_adWidth, m_view.m_adHeight});
    m_view.setFrame({m_view.frame().origin.x, m_view.frame().origin.y, m_view.m_adWidth, m_view.m_adHeight});
    m_view.tell(&CadrelleAdDelegate::CdAdDidResize);
    m_view.tell(&CadrelleAdDelegate::CdAdDidClose);
    const CoreGraphics::Rect size = webView.frame();
    for (const char* bridge : {"window.ormmaview", "window.mraidbridge"})
        webView.stringByEvaluatingJavaScriptFromString(
            Foundation::format("%s.fireChangeEvent( { state: 'default', size: { width: %f, height: %f } } );",
                               bridge, size.width(), size.height()));
    m_view.m_loadBalance = 0;
}

// Back from an expansion: in place, the web view returns to the slot; the copy is closed by the
// controller. Either way the reload cycle restarts after a second.
void CdAdStates::closeExpansion(UIKit::WebView& webView, CdAdViewController* controller)
{
    m_view.tell(&CadrelleAdDelegate::CdAppShouldResume);
    if (!m_view.m_isExpanded)
        returnToSlot(webView);
    webView.stringByEvaluatingJavaScriptFromString(
        "window.ormmaview.fireChangeEvent( { state: 'default' } );");
    webView.stringByEvaluatingJavaScriptFromString(
        "window.mraidbridge.fireChangeEvent({ state: 'default' });");
    const auto children = webView.subviews();
    for (const auto& child : children)
        if (std::dynamic_pointer_cast<UIKit::Button>(child))
            child->removeFromSuperview();
    m_view.tell(&CadrelleAdDelegate::CdAdDidClose);
    if (m_view.m_isExpanded) {
        if (controller)
            controller->closeExpandedAdView();
    } else {
        m_view.setJavascriptDefaultFrame(webView.frame());
        webView.stringByEvaluatingJavaScriptFromString(
            Foundation::format("window.ormmaview.fireChangeEvent( { size: { width: %f, height: %f } } );",
                               m_view.frame().width(), m_view.frame().height()));
    }
    if (!controller || !controller->isAdapterEnabled()) {
        m_view.m_loadBalance = 0;
        m_view.startReloadTimer(ReloadAfterExpansion);
    }
    // The copy saved none: closing it shows the status bar.
    UIKit::Application::sharedApplication()->setStatusBarHidden(m_statusBarHidden);
}

// The in-place expansion's web view leaves the container for the ad's slot, realigned across
// the screen's width as held.
void CdAdStates::returnToSlot(UIKit::WebView& webView)
{
    if (m_containerController) {
        m_containerController->view()->removeFromSuperview();
        m_containerController = nullptr;
    }
    m_view.m_currentState = 0;
    webView.setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth);
    webView.setTransform(CoreGraphics::AffineTransform::identity());
    webView.setFrame({0, 0, m_view.m_adWidth, m_view.m_adHeight});
    CoreGraphics::Rect placed =
        m_view.setupAlignment(CdScreen::realignmentContainer(m_view.superview()), m_view.m_wvFrame.size);
    placed.origin.x = std::max<double>(placed.origin.x, 0);
    placed.origin.y = std::max<double>(placed.origin.y, 0);
    m_view.setFrame(placed);
    m_view.addSubview(webView.self<UIKit::WebView>());
    m_view.m_movieObservers.clear();
    if (m_expandedWebView)
        setWebScrolling(*m_expandedWebView, false);
    m_expandedWebView = nullptr;
}

void CdAdStates::showAd(UIKit::WebView& webView)
{
    Foundation::checkMainThread();
    auto keep = m_view.self<CdAdView>();
    m_view.tell(&CadrelleAdDelegate::CdAdWillShow);
    m_view.setHidden(false);
    m_view.m_currentState = 0;
    removeCloseRegion();
    m_view.tell(&CadrelleAdDelegate::CdAdDidShow);
    webView.stringByEvaluatingJavaScriptFromString(
        "window.ormmaview.fireChangeEvent( { state: 'default' } );");
}

void CdAdStates::hideAd(UIKit::WebView& webView)
{
    Foundation::checkMainThread();
    auto keep = m_view.self<CdAdView>();
    if (m_view.m_currentState == -1) {
        firePageError(webView, PageBridge::Ormma, "Cannot hide if we're already hidden.", "hide");
        return;
    }
    m_view.tell(&CadrelleAdDelegate::CdAdWillHide);
    closeAd(webView);
    m_view.setHidden(true);
    m_view.m_currentState = -1;
    m_view.tell(&CadrelleAdDelegate::CdAdDidHide);
    webView.stringByEvaluatingJavaScriptFromString(
        "window.ormmaview.fireChangeEvent( { state: 'hidden', size: { width: 0, height: 0 } } );");
}

void CdAdStates::resizeToWidth(float width, float height, UIKit::WebView& webView)
{
    Foundation::checkMainThread();
    auto keep = m_view.self<CdAdView>();
    if (m_view.m_currentState != 0) {
        firePageError(webView, PageBridge::Ormma, "Cannot resize an ad that is not in the default state.",
                      "resize");
        return;
    }
    if (isNoSize(width, height)) {
        firePageError(webView, PageBridge::Ormma, NoSizeMessage, "resize");
        return;
    }
    if (overResizeLimit(m_view.cdAdViewController().get(), width, height)) {
        firePageError(webView, PageBridge::Ormma, "Cannot resize an ad larger than allowed.", "resize");
        return;
    }
    const CoreGraphics::Rect resized{m_view.frame().origin.x, m_view.frame().origin.y, width, height};
    if (!withinSlot(m_view.frame(), resized) &&
        !takeUsersTouch(webView, "resize", "growing the ad past its slot"))
        return;
    m_view.tell(&CadrelleAdDelegate::CdAdWillResize);
    m_view.setFrame(resized);
    webView.setFrame({0, 0, width, height});
    if (auto parent = m_view.superview())
        parent->bringSubviewToFront(m_view.self<CdAdView>());
    m_view.tell(&CadrelleAdDelegate::CdAdDidResize);
    m_view.m_currentState = 1;
    webView.stringByEvaluatingJavaScriptFromString(Foundation::format(
        "window.ormmaview.fireChangeEvent( { state: 'resized', size: { width: %f, height: %f } } );", width,
        height));
}

bool CdAdStates::mraidResizeToWidth(float width, float height, const std::string& customPosition,
                                    float xOffset, float yOffset, bool allowOffscreen,
                                    UIKit::WebView& webView)
{
    Foundation::checkMainThread();
    auto keep = m_view.self<CdAdView>();
    if (m_view.m_currentState != 0) {
        firePageError(webView, PageBridge::Mraid, "Cannot resize an ad that is not in the default state.",
                      "resize");
        return false;
    }
    m_originalFrameForResize = m_view.frame();
    if (isNoSize(width, height)) {
        firePageError(webView, PageBridge::Mraid, NoSizeMessage, "resize");
        return false;
    }
    if (overResizeLimit(m_view.cdAdViewController().get(), width, height)) {
        firePageError(webView, PageBridge::Mraid, "Cannot resize an ad larger than allowed.", "resize");
        return false;
    }
    double x = m_view.frame().origin.x + xOffset, y = m_view.frame().origin.y + yOffset;
    if (!allowOffscreen) {
        x = std::max(x, 0.0);
        y = std::max(y, 0.0);
    }
    const CoreGraphics::Rect resized{x, y, width, height};
    if (!withinSlot(m_view.frame(), resized) &&
        !takeUsersTouch(webView, "resize", "growing the ad past its slot"))
        return false;
    m_view.tell(&CadrelleAdDelegate::CdAdWillResize);
    m_view.setFrame(resized);
    webView.setFrame({0, 0, width, height});
    if (auto parent = m_view.superview())
        parent->bringSubviewToFront(m_view.self<CdAdView>());
    addCloseRegionButton(customPosition);
    m_view.tell(&CadrelleAdDelegate::CdAdDidResize);
    m_view.m_currentState = 1;
    webView.stringByEvaluatingJavaScriptFromString(Foundation::format(
        "window.mraidbridge.fireChangeEvent( { state: 'resized', size: { width: %f, height: %f } } );", width,
        height));
    return true;
}

void CdAdStates::addCloseRegionButton(const std::string& position)
{
    const double W = m_view.bounds().width(), H = m_view.bounds().height();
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
    m_closeRegion->addTarget(m_view.weakSelf<CdAdView>(),
                             Runtime::actionOf<CdAdView>([](CdAdView& view, auto) { view.closeResized(); }),
                             UIKit::ControlEventTouchUpInside);
    m_view.addSubview(m_closeRegion);
    m_view.bringSubviewToFront(m_closeRegion);
}

void CdAdStates::removeCloseRegion()
{
    // An invisible region left behind would take the ad's taps and close it again.
    if (auto region = std::exchange(m_closeRegion, nullptr))
        region->removeFromSuperview();
}

void CdAdStates::closeResized()
{
    Foundation::checkMainThread();
    auto keep = m_view.self<CdAdView>();
    m_view.tell(&CadrelleAdDelegate::CdAdWillResize);
    m_view.m_currentState = 0;
    removeCloseRegion();
    m_view.m_cdWebView->setFrame({0, 0, m_view.m_adWidth, m_view.m_adHeight});
    m_view.setFrame(m_originalFrameForResize);
    m_view.tell(&CadrelleAdDelegate::CdAdDidResize);
    const CoreGraphics::Rect size = m_view.m_cdWebView->frame();
    m_view.m_cdWebView->stringByEvaluatingJavaScriptFromString(
        Foundation::format("window.mraid.sendChangeSizeEvent(%f, %f);", size.width(), size.height()));
    m_view.m_cdWebView->stringByEvaluatingJavaScriptFromString(
        "window.mraidbridge.fireChangeEvent({ state: 'default' });");
    auto controller = m_view.cdAdViewController();
    if (controller && !controller->isAdapterEnabled())
        m_view.startReloadTimer(controller->cdReload());
}

void CdAdStates::closeExpanded()
{
    auto keep = m_view.self<CdAdView>();
    if (m_view.m_isExpanded) {
        if (auto controller = m_view.cdAdViewController())
            controller->closeExpandedAdView();
        return;
    }
    if (m_view.m_cdWebView)
        closeAd(*m_view.m_cdWebView);
}

void CdAdStates::videofullScreen(const Foundation::Notification&)
{
    auto controller = m_view.cdAdViewController();
    if (controller && controller->cdAdType() == CdAdTypeFullScreen) {
        if (m_view.m_cdWebView)
            m_view.m_cdWebView->setHidden(true);
    } else if (m_view.m_currentState == 2 && m_containerController) {
        m_containerController->view()->setHidden(true);
        if (const auto& video = m_view.videoWebView())
            video->setHidden(true);
    }
}

// The video's own web view leaves the window once its movie has left full screen, in every
// state: it is a black page as big as the ad's, laid over the application's window at its top
// left corner, where it would hide the application and take its taps until the next video. It
// is kept (not released) here, since its own movie's ending may be what posted this.
void CdAdStates::videoExit(const Foundation::Notification&)
{
    auto controller = m_view.cdAdViewController();
    if (controller && controller->cdAdType() == CdAdTypeFullScreen) {
        if (m_view.m_cdWebView)
            m_view.m_cdWebView->setHidden(false);
    } else if (m_view.m_currentState == 2 && m_containerController) {
        m_containerController->view()->setHidden(false);
    }
    if (const auto& video = m_view.videoWebView())
        video->removeFromSuperview();
}
