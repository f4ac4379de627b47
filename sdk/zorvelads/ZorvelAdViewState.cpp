#include "sdk/zorvelads/ZorvelAdViewState.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/detail/UnusedTag.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <numbers>

using CoreGraphics::AffineTransform;
using CoreGraphics::Point;
using CoreGraphics::Rect;
using CoreGraphics::Size;

namespace {

constexpr double AnimationSeconds = 0.5;
constexpr const char* ExpandAnimation = "zorvelExpand";
constexpr const char* CollapseAnimation = "zorvelCloseExpanded";
// The expanded web view's window sits above the status bar, as the full-screen ads' windows do.
constexpr UIKit::WindowLevel ExpandedWindowLevel = UIKit::WindowLevelStatusBar + 2;

UIKit::InterfaceOrientation statusBarOrientation()
{
    return UIKit::Application::sharedApplication()->statusBarOrientation();
}

std::shared_ptr<UIKit::Window> keyWindow()
{
    return UIKit::Application::sharedApplication()->keyWindow();
}

Size keyWindowSize()
{
    auto window = keyWindow();
    return window ? window->frame().size : Size{};
}

} // namespace

std::shared_ptr<ZorvelAdViewState> ZorvelAdViewState::initWithAd(const std::shared_ptr<ZorvelAd>& ad)
{
    auto state = Foundation::Object::create<ZorvelAdViewState>();
    state->m_ad = ad;
    return state;
}

bool ZorvelAdViewState::processExpandAction(const Foundation::Dictionary& params)
{
    Rect place;
    if (auto ad = flAdDelegate(); ad && ad->superview())
        place = rectAccordingToOrientation(ad->superview()->convertRectToView(ad->frame(), nullptr));
    const Size window = keyWindowSize();
    const Rect rect(
        floatFromDictionary(params, "x", place.origin.x), floatFromDictionary(params, "y", place.origin.y),
        floatFromDictionary(params, "w", window.width), floatFromDictionary(params, "h", window.height));
    const Foundation::Value* url = params.find("url");
    const std::optional<std::string> shown = url ? std::optional(url->stringValue()) : std::nullopt;
    ZorvelAdsLog::always("Expanding to ( %f, %f ) ( %f x %f ) showing %@", rect.origin.x, rect.origin.y,
                         rect.size.width, rect.size.height,
                         shown ? Foundation::Value(*shown) : Foundation::Value());
    expandTo(rect, shown, UIKit::Color::blackColor(), 0.2, false);
    return true;
}

void ZorvelAdViewState::expandTo(const Rect& rect, const std::optional<std::string>& url,
                                 const UIKit::Color& blockingColor, double blockingOpacity,
                                 bool lockOrientation)
{
    (void)url;
    (void)lockOrientation;
    Foundation::checkMainThread();
    auto ad = flAdDelegate();
    auto web = ad ? ad->webView() : nullptr;
    auto window = keyWindow();
    auto superview = web ? web->superview() : nullptr;
    // One expansion at a time: while one grows, the state is still default but the web view
    // is already away from its place.
    if (m_currentViewState != Default || m_expandedWindow || !web || !window || !superview)
        return;
    if (auto delegate = ZorvelAds::getAdDelegate())
        delegate->spaceWillExpand(ad->adSpace());
    m_defaultFrame = web->frame();
    m_expandedFrame = rect;
    const UIKit::InterfaceOrientation orientation = statusBarOrientation();
    const Rect converted = convertedRectAccordingToOrientation(rect);

    if (m_blockingView)
        m_blockingView->removeFromSuperview();
    m_blockingView = std::make_shared<UIKit::View>(window->frame());
    m_blockingView->setBackgroundColor(blockingColor);
    m_blockingView->setAlpha(blockingOpacity);

    m_originalTransform = web->transform();
    m_originalCenter = web->center();
    m_originalFrame = ad->frame();
    rotateExpandedWindowsToOrientation(orientation, ad);
    window->addSubview(m_blockingView);

    m_originalTag = int32_t(superview->tag());
    m_parentTag = ZorvelAdTags::unusedTag(window);
    superview->setTag(m_parentTag);
    m_translatedFrame = superview->convertRectToView(m_defaultFrame, window);
    m_translatedCenter = superview->convertPointToView(m_originalCenter, window);
    web->removeFromSuperview();

    // The expanded web view shows in a window of its own above the application, where it
    // starts at its old place and grows.
    m_expandedWindow = Foundation::Object::create<UIKit::Window>(window->frame());
    m_expandedWindow->setWindowLevel(ExpandedWindowLevel);
    m_expandedWindow->addSubview(web);
    m_expandedWindow->setHidden(false);
    web->setFrame(m_translatedFrame);

    UIKit::View::beginAnimations(ExpandAnimation);
    UIKit::View::setAnimationDuration(AnimationSeconds);
    UIKit::View::setAnimationDelegate(weak_from_this());
    UIKit::View::setAnimationDidStopSelector(
        [weak = weakSelf<ZorvelAdViewState>()](const std::string& id, bool, const Foundation::Value&) {
            if (auto self = weak.lock())
                self->animationDidStop(id);
        });
    // The size only: an origin in the bounds would shift the page inside the web view.
    web->setBounds(Rect(Point{}, webFrameAccordingToOrientation(converted).size));
    web->setCenter(window->center());
    if (orientation != UIKit::InterfaceOrientationPortraitUpsideDown)
        web->setTransform(window->transform());
    UIKit::View::commitAnimations();
}

bool ZorvelAdViewState::processCollapseAction()
{
    Foundation::checkMainThread();
    auto ad = flAdDelegate();
    auto web = ad ? ad->webView() : nullptr;
    auto window = keyWindow();
    if (m_currentViewState != Expanded || !web || !window)
        return true;
    if (auto delegate = ZorvelAds::getAdDelegate())
        delegate->spaceWillCollapse(ad->adSpace());
    // Touches stay blocked while the ad shrinks.
    if (m_blockingView) {
        m_blockingView->removeFromSuperview();
        m_blockingView->setBackgroundColor(UIKit::Color());
        window->addSubview(m_blockingView);
    }
    UIKit::View::beginAnimations(CollapseAnimation);
    UIKit::View::setAnimationDuration(AnimationSeconds);
    UIKit::View::setAnimationDelegate(weak_from_this());
    UIKit::View::setAnimationDidStopSelector(
        [weak = weakSelf<ZorvelAdViewState>()](const std::string& id, bool, const Foundation::Value&) {
            if (auto self = weak.lock())
                self->animationDidStop(id);
        });
    if (statusBarOrientation() != UIKit::InterfaceOrientationPortraitUpsideDown)
        web->setTransform(expandedWindowsToOrientation());
    web->setFrame(ad->convertRectToView(m_defaultFrame, window));
    web->setCenter(ad->convertPointToView(m_originalCenter, window));
    UIKit::View::commitAnimations();
    return true;
}

void ZorvelAdViewState::animationDidStop(const std::string& animationID)
{
    if (animationID == CollapseAnimation)
        collapseAnimationDidStop();
    else
        expandAnimationDidStop();
}

void ZorvelAdViewState::expandAnimationDidStop()
{
    m_currentViewState = Expanded;
    if (auto ad = flAdDelegate())
        ad->reportCurrentViewStateToAd();
}

void ZorvelAdViewState::collapseAnimationDidStop()
{
    auto ad = flAdDelegate();
    if (m_expandedWindow) {
        m_expandedWindow->setHidden(true);
        m_expandedWindow.reset();
    }
    auto web = ad ? ad->webView() : nullptr;
    auto window = keyWindow();
    if (auto superview = window ? window->viewWithTag(m_parentTag) : nullptr) {
        superview->setTag(m_originalTag);
        if (web)
            superview->addSubview(web);
    }
    if (m_blockingView) {
        m_blockingView->removeFromSuperview();
        m_blockingView.reset();
    }
    m_currentViewState = Default;
    if (!ad)
        return;
    ad->reportCurrentViewStateToAd();
    if (auto delegate = ZorvelAds::getAdDelegate())
        delegate->spaceDidCollapse(ad->adSpace());
    if (web)
        web->setTransform(m_originalTransform);
    ad->setFrame(m_originalFrame);
    if (web)
        web->setFrame(Rect(Point{}, m_originalFrame.size));
}

Rect ZorvelAdViewState::rectAccordingToOrientation(const Rect& r)
{
    const Size k = keyWindowSize();
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    switch (statusBarOrientation()) {
    case UIKit::InterfaceOrientationLandscapeLeft:
        return {k.height - y - h, x, h, w};
    case UIKit::InterfaceOrientationLandscapeRight:
        return {y, k.width - x - w, h, w};
    case UIKit::InterfaceOrientationPortraitUpsideDown:
        return {k.width - x - w, k.height - y - h, w, h};
    default:
        return r;
    }
}

Rect ZorvelAdViewState::convertedRectAccordingToOrientation(const Rect& r)
{
    const Size k = keyWindowSize();
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    switch (statusBarOrientation()) {
    case UIKit::InterfaceOrientationLandscapeLeft:
        return {y, k.height - x - w, h, w};
    case UIKit::InterfaceOrientationLandscapeRight:
        return {k.width - y - h, x, h, w};
    case UIKit::InterfaceOrientationPortraitUpsideDown:
        return {k.width - x - w, k.height - y - h, w, h};
    default:
        return r;
    }
}

Rect ZorvelAdViewState::webFrameAccordingToOrientation(const Rect& r)
{
    const UIKit::InterfaceOrientation orientation = statusBarOrientation();
    if (orientation == UIKit::InterfaceOrientationPortrait ||
        orientation == UIKit::InterfaceOrientationPortraitUpsideDown)
        return r;
    return {r.origin.y, r.origin.x, r.size.height, r.size.width};
}

void ZorvelAdViewState::rotateExpandedWindowsToOrientation(UIKit::InterfaceOrientation orientation,
                                                           const std::shared_ptr<ZorvelAd>& ad)
{
    auto web = ad ? ad->webView() : nullptr;
    if (!web)
        return;
    double angle = 0;
    if (orientation == UIKit::InterfaceOrientationPortraitUpsideDown)
        angle = std::numbers::pi;
    else if (orientation == UIKit::InterfaceOrientationLandscapeRight)
        angle = std::numbers::pi / 2;
    else if (orientation == UIKit::InterfaceOrientationLandscapeLeft)
        angle = -std::numbers::pi / 2;
    web->setTransform(AffineTransform::rotation(angle));
}

AffineTransform ZorvelAdViewState::expandedWindowsToOrientation()
{
    if (ZorvelUtil::canvasInLandscapeRight())
        return AffineTransform::rotation(std::numbers::pi / 2);
    if (ZorvelUtil::canvasInLandscapeLeft())
        return AffineTransform::rotation(-std::numbers::pi / 2);
    if (ZorvelUtil::canvasInPortraitUpsideDown())
        return AffineTransform::rotation(std::numbers::pi);
    return AffineTransform::identity();
}

Size ZorvelAdViewState::statusBarSize(Size size, UIKit::InterfaceOrientation orientation)
{
    if (orientation == UIKit::InterfaceOrientationLandscapeRight ||
        orientation == UIKit::InterfaceOrientationLandscapeLeft)
        return {size.height, size.width};
    return size;
}

double ZorvelAdViewState::floatFromDictionary(const Foundation::Dictionary& params, std::string_view key,
                                              double fallback)
{
    const Foundation::Value* value = params.find(key);
    return value ? value->floatValue() : fallback;
}
