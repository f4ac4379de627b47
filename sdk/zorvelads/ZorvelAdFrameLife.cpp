// The ad view's frame life: creation, preparing and loading a frame by its binding, where it
// sits, timed frame changes and their pausing off screen, refresh eligibility and removal.
#include "sdk/zorvelads/ZorvelAd.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Window.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelHeartBeater.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdAction.h"
#include "sdk/zorvelads/ZorvelAdAlignment.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdError.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAdViewState.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/ZorvelEventController.h"
#include "sdk/zorvelads/ZorvelVideoPlayer.h"
#include "sdk/zorvelads/detail/StoreLinks.h"
#include "sdk/zorvelads/detail/UnusedTag.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"

#include <limits>
#include <mutex>
#include <utility>

namespace {

constexpr int32_t Expanded = 2;
constexpr int32_t Hidden = -1;
constexpr int32_t Default = 0;

// Autoresizing masks by the layout's fix, for the web view and the ad: none, flexible left and
// right margins, flexible top and bottom margins, or (web view) everything but the sides.
constexpr UIKit::ViewAutoresizing LeftRight = 1 | 4;
constexpr UIKit::ViewAutoresizing TopBottom = 8 | 32;
constexpr UIKit::ViewAutoresizing AllButSides = 2 | 8 | 16 | 32;

std::string frameId(const std::shared_ptr<ZorvelAdUnit>& unit)
{
    std::shared_ptr<ZorvelAdFrame> frame = unit ? unit->curAdFrame() : nullptr;
    if (!frame)
        return {};
    return Foundation::format("%@_%d", frame->adLogGUID().value_or(""), unit->curAdFrameIndex());
}

std::mutex& lastURLLock()
{
    static std::mutex lock;
    return lock;
}

std::optional<std::string>& lastURL()
{
    static Foundation::NoDestructor<std::optional<std::string>> url;
    return *url;
}

bool isInlineType(int32_t type)
{
    return type == 1 || type == 4 || type == 6;
}

// A page the ad no longer shows ends for good: nothing it asks reaches the ad again, and it
// stops with its frames (scripts, timers, loads).
void closePage(const std::shared_ptr<UIKit::WebView>& webView)
{
    if (!webView)
        return;
    webView->setDelegate({});
    webView->closePage();
}

// The same, and its view leaves the screen.
void endPage(const std::shared_ptr<UIKit::WebView>& webView)
{
    closePage(webView);
    if (webView)
        webView->removeFromSuperview();
}

} // namespace

std::shared_ptr<ZorvelAd> ZorvelAd::initWithViewContainer(const std::shared_ptr<UIKit::View>& container,
                                                          const std::string& space)
{
    auto ad = Foundation::Object::create<ZorvelAd>();
    std::weak_ptr<ZorvelAd> weak = ad;
    auto& center = Foundation::NotificationCenter::defaultCenter();
    center.addObserver(ad.get(), UIKit::ApplicationWillResignActiveNotification, {},
                       [weak](const Foundation::Notification&) {
                           if (auto self = weak.lock())
                               self->removeTakeoverWindows();
                       });
    center.addObserver(ad.get(), ZorvelHeartBeatNotification, {}, [weak](const Foundation::Notification&) {
        if (auto self = weak.lock())
            self->checkAdLocation();
    });
    ad->setAdSpace(space);
    ad->updateViewContainer(container);
    ad->setAutoresizesSubviews(true);
    auto keyWindow = UIKit::Application::sharedApplication()->keyWindow();
    ad->setTag(ZorvelAdTags::unusedTag(keyWindow));
    ad->m_currentOrientation = ZorvelUtil::getCanvasOrientation();
    UIKit::Device::currentDevice()->beginGeneratingDeviceOrientationNotifications();
    center.addObserver(ad.get(), UIKit::DeviceOrientationDidChangeNotification, {},
                       [weak](const Foundation::Notification&) {
                           if (auto self = weak.lock())
                               ZorvelUtil::guard([&] { self->checkAdLocation(); });
                       });
    return ad;
}

ZorvelAd::~ZorvelAd()
{
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
    // Whoever may still hold the web views (a takeover's window on its way out), their pages end
    // with the ad.
    closePage(m_webView);
    closePage(m_previousWebView);
    if (m_nextAdFrameTimer)
        m_nextAdFrameTimer->invalidate();
    if (m_mraidLoadTimeoutTimer)
        m_mraidLoadTimeoutTimer->invalidate();
    if (m_hoganRetryTimer)
        m_hoganRetryTimer->invalidate();
    if (m_alertView)
        m_alertView->dismissWithClickedButtonIndex(0, false);
}

bool ZorvelAd::prepareAdForDisplay(Foundation::ErrorPtr* error)
{
    ZorvelAdsLog::debug("ZorvelAds: PrepareAdForDisplay called");
    std::shared_ptr<ZorvelAdUnit> unit = activeAdUnit();
    if (!unit) {
        if (error)
            *error = ZorvelAdError::adErrorWithCode(ZorvelAdError::AdUnitNotActive,
                                                    ZorvelAdError::AdUnitNotActiveText);
        return false;
    }
    if (unit->adFrames().empty())
        return false;
    std::shared_ptr<ZorvelAdFrame> frame = unit->curAdFrame();
    auto self = this->self<ZorvelAd>();
    Foundation::Dictionary params;
    std::optional<bool> verification;
    ZorvelEventController::fireEvent("filled", self, frame, params, [&](int32_t result) {
        if (result != ZorvelAdAction::VerifyUrl)
            return true;
        if (params.get("status").string() == "ok") {
            Foundation::Dictionary verified;
            ZorvelEventController::fireEvent("urlVerified", self, frame, verified);
            return true;
        }
        verification = processVerificationFailure(frame);
        return false;
    });
    if (verification) {
        if (!*verification && error)
            *error = ZorvelAdError::adErrorWithCode(ZorvelAdError::CouldNotVerify,
                                                    ZorvelAdError::CouldNotVerifyText);
        return *verification;
    }
    return loadAdFrame(frame, error);
}

bool ZorvelAd::processVerificationFailure(const std::shared_ptr<ZorvelAdFrame>& frame)
{
    auto self = this->self<ZorvelAd>();
    Foundation::Dictionary params{{"maxAds", ZorvelAdManager::instance()->adUnitCountForSpace(m_adSpace)}};
    bool answer = false;
    ZorvelEventController::fireEvent("urlNotVerified", self, frame, params, [&](int32_t result) {
        switch (result) {
        case ZorvelAdAction::NotifyUser:
        case ZorvelAdAction::ProcessRedirect:
        case ZorvelAdAction::NextFrame:
        case ZorvelAdAction::DirectOpen:
            answer = true;
            break;
        case ZorvelAdAction::NextAdUnit:
            answer = params.get("status").string() == "ok";
            if (answer) {
                Foundation::Dictionary verified;
                ZorvelEventController::fireEvent("urlVerified", self, frame, verified);
            }
            ZorvelAdManager::instance()->removePendingAd(self);
            break;
        default:
            break;
        }
        return true;
    });
    return answer;
}

bool ZorvelAd::loadAdFrame(const std::shared_ptr<ZorvelAdFrame>& frame, Foundation::ErrorPtr* error)
{
    if (!frame) {
        if (error)
            *error = ZorvelAdError::adErrorWithCode(ZorvelAdError::AdFrameNotActive,
                                                    ZorvelAdError::AdFrameNotActiveText);
        return false;
    }
    frame->setFrameClosed(false);
    m_adFrame = frame;
    {
        std::lock_guard lock(lastURLLock());
        lastURL().reset();
    }
    m_mraidAdLoaded = false;
    m_mraidStatusChecked = false;
    m_webViewPrepared = false;
    m_windowOnLoadCalled = false;
    if (m_webView) {
        cleanPreviousView();
        m_previousWebView = m_webView;
    }
    m_webView = Foundation::Object::create<UIKit::WebView>();
    m_webView->setDelegate(std::weak_ptr<UIKit::WebViewDelegate>(self<ZorvelAd>()));
    m_webViewLoading = 0;
    m_pageHandled = false;
    m_renderingBody = false;
    m_loadFailureReported = false;
    // The timers of the frame shown before must not make this one ready.
    setMraidLoadTimeoutTimer(nullptr);
    if (m_hoganRetryTimer)
        m_hoganRetryTimer->invalidate();
    m_webView->setAllowsInlineMediaPlayback(true);
    m_webView->setClipsToBounds(true);
    m_webView->setAutoresizesSubviews(true);
    if (isInlineType(getAdType(frame)))
        for (const auto& subview : m_webView->subviews())
            if (auto scroller = std::dynamic_pointer_cast<UIKit::ScrollView>(subview)) {
                scroller->setScrollEnabled(false);
                scroller->setBounces(false);
            }
    return displayAdFrame(error);
}

bool ZorvelAd::displayAdFrame(Foundation::ErrorPtr* error)
{
    std::shared_ptr<ZorvelAdFrame> frame = m_adFrame;
    placeFrame(frame);
    switch (frame->binding()) {
    case 1:
    case 2:
    case 3:
        return displayContentFrame(error);
    case 4:
        return displayNetworkFrame(error);
    case 5: {
        Foundation::Dictionary params;
        int32_t result = 0;
        ZorvelAdAction::executeAction(frame->display(), nullptr, self<ZorvelAd>(), result, params);
        return true;
    }
    default:
        ZorvelAdsLog::debug("Action %d is not a known type", frame->binding());
        removeTakeoverWindows();
        if (error)
            *error = ZorvelAdError::adErrorWithCode(ZorvelAdError::UnsupportedBinding,
                                                    ZorvelAdError::UnsupportedBindingText);
        return false;
    }
}

std::optional<std::string> ZorvelAd::lastBindingOneURL()
{
    std::lock_guard lock(lastURLLock());
    return lastURL();
}

bool ZorvelAd::displayContentFrame(Foundation::ErrorPtr* error)
{
    (void)error;
    const std::string display = m_adFrame->display().value_or("");
    switch (m_adFrame->binding()) {
    case 1: {
        {
            std::lock_guard lock(lastURLLock());
            lastURL() = display;
        }
        // Only web addresses load; another scheme fails as an unloadable page does.
        std::optional<Foundation::URL> url = Foundation::URL::fromString(display);
        if (url && ZorvelStoreLinks::isWebAddress(display))
            m_webView->loadRequest(Foundation::MutableURLRequest::create(*url));
        else
            m_webView->loadHTMLString("", std::nullopt);
        return true;
    }
    case 2:
        // The markup has no address of its own: the log names its page by the server it came from.
        m_webView->setMarkupSourceAddress(ZorvelNetworkUtil::adServerUrl());
        m_webView->loadHTMLString(display, std::nullopt);
        return true;
    default:
        prepareView();
        return true;
    }
}

void ZorvelAd::prepareView()
{
    if (m_adRendered)
        return renderView();
    const int32_t binding = m_adFrame ? m_adFrame->binding() : 0;
    if (binding == 3 || binding == 4) {
        m_webViewPrepared = true;
        return notifyReadyForDisplay();
    }
    if (binding == 1 || binding == 2)
        prepareWebView();
    else
        ZorvelAdsLog::debug("Binding %d is not a known type for preparing", binding);
}

void ZorvelAd::renderView()
{
    m_adRendered = true;
    // The frame shown before goes as this one shows (a rendered ad's later frames are not
    // prepared, which would let it go): its page ends, and nothing is left running under the new one.
    cleanPreviousView();
    const int32_t binding = m_adFrame ? m_adFrame->binding() : 0;
    switch (binding) {
    case 1:
    case 2:
        return renderWebView();
    case 3:
        return renderVideoView();
    case 4:
        return renderNetworkView();
    default:
        ZorvelAdsLog::debug("Binding %d is not a known type for rendering", binding);
    }
}

void ZorvelAd::renderWebView()
{
    // An inline frame shows in its own web view, a takeover in the takeover controller.
    if (activeFrameTakeover())
        showTakeover();
    else if (m_webView)
        addSubview(m_webView);
    Foundation::Dictionary params;
    ZorvelEventController::fireEvent("rendered", self<ZorvelAd>(), m_adFrame, params);
}

void ZorvelAd::renderVideoView()
{
    auto self = this->self<ZorvelAd>();
    const std::shared_ptr<ZorvelAdFrame> frame = m_adFrame;
    // Shown as a web frame is (a video takeover always goes into a window of its own), then played.
    renderWebView();
    // A "rendered" action may have moved the ad on or taken it down: only the frame still shown
    // plays.
    if (!frame || m_adFrame != frame || frame->frameClosed())
        return;
    // The player before, if any, stops and takes its controls with it as it goes.
    auto player = ZorvelVideoPlayer::init();
    m_videoPlayer = player;
    player->playVideo(frame->display().value_or(""), m_webView, self);
}

void ZorvelAd::resumeFrame()
{
    std::shared_ptr<ZorvelAdFrame> frame = m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr;
    if (frame && frame->binding() == 3 && m_videoPlayer)
        m_videoPlayer->resumeMovie();
}

CoreGraphics::Rect ZorvelAd::getFrameForAd(const std::shared_ptr<ZorvelAdFrame>& frame)
{
    std::shared_ptr<ZorvelAdSpaceLayout> layout = frame ? frame->adSpaceLayout() : nullptr;
    const double adWidth = layout ? layout->adWidth() : 0;
    const double adHeight = layout ? layout->adHeight() : 0;
    const std::string fix = layout ? layout->fix().value_or("") : std::string();
    auto masks = [&](UIKit::ViewAutoresizing web, UIKit::ViewAutoresizing own) {
        if (m_webView)
            m_webView->setAutoresizingMask(web);
        setAutoresizingMask(own);
    };
    if (fix == "both")
        masks(0, 0);
    else if (fix == "height")
        masks(LeftRight, LeftRight);
    else if (fix == "width")
        masks(TopBottom, TopBottom);
    else if (fix == "none")
        masks(AllButSides, TopBottom);
    if (layout && layout->isTakeover()) {
        CoreGraphics::Rect screen = ZorvelUtil::screenBounds();
        screen.size.width = std::max<double>(screen.size.width, adWidth);
        screen.size.height = std::max<double>(screen.size.height, adHeight);
        return screen;
    }
    std::optional<std::string> vertical, horizontal;
    if (layout && layout->alignment()) {
        std::vector<std::string> parts = Foundation::componentsSeparatedByString(*layout->alignment(), "-");
        if (parts.size() >= 2) {
            vertical = parts[0];
            horizontal = parts[1];
        }
    }
    auto parent = parentView();
    const CoreGraphics::Rect container = parent ? parent->bounds() : CoreGraphics::Rect();
    const CoreGraphics::Rect ad = fix == "width" || fix == "both"
                                      ? CoreGraphics::Rect(0, 0, adWidth, adHeight)
                                      : CoreGraphics::Rect(0, 0, container.size.width, adHeight);
    return ZorvelAdAlignment::getBoundsForAdVertical(vertical, horizontal, ad, container);
}

void ZorvelAd::willMoveToSuperview(const std::shared_ptr<UIKit::View>& newSuperview)
{
    if (!newSuperview || !m_adFrame || !isInlineType(getAdType(m_adFrame)))
        return;
    placeFrame(m_adFrame);
}

void ZorvelAd::placeFrame(const std::shared_ptr<ZorvelAdFrame>& frame)
{
    const CoreGraphics::Rect place = getFrameForAd(frame);
    setFrame(place);
    if (m_webView)
        m_webView->setFrame(CoreGraphics::Rect(0, 0, place.size.width, place.size.height));
}

void ZorvelAd::loadAdFrameWithDelay(int32_t delay, const std::string& frameOffset)
{
    Foundation::Dictionary params{{"adFrameId", frameId(activeAdUnit())}, {"offset", frameOffset}};
    m_nextAdFrameWithDelayParams = params;
    m_refreshTimerPaused = false;
    if (m_nextAdFrameTimer)
        m_nextAdFrameTimer->invalidate();
    std::weak_ptr<ZorvelAd> weak = self<ZorvelAd>();
    m_nextAdFrameTimer =
        Foundation::RunLoop::current().performAfterDelay(this, double(delay), [weak, params] {
            if (auto self = weak.lock())
                self->nextAdFrameWithDelay(params);
        });
}

void ZorvelAd::nextAdFrameWithDelay(const Foundation::Dictionary& params)
{
    m_refreshTimerPaused = true;
    m_nextAdFrameWithDelayParams.reset();
    const Foundation::Value& id = params.get("adFrameId");
    const Foundation::Value& offset = params.get("offset");
    std::shared_ptr<ZorvelAdUnit> unit = activeAdUnit();
    if (!id.isString() || !offset.isString() || !unit || id.string() != frameId(unit))
        return;
    const std::string& step = offset.string();
    std::shared_ptr<ZorvelAdFrame> next;
    if (step == "next") {
        next = unit->nextAdFrame();
    } else if (step == "current") {
        return resumeFrame();
    } else if (step == "previous") {
        next = unit->prevAdFrame();
    } else if (std::optional<int64_t> index = Foundation::exactIntegerValue(step)) {
        if (*index >= std::numeric_limits<int32_t>::min() && *index <= std::numeric_limits<int32_t>::max())
            next = unit->gotoAdFrame(int32_t(*index));
    }
    if (!next)
        return;
    Foundation::ErrorPtr error;
    if (!loadAdFrame(next, &error))
        ZorvelAdsLog::debug("Error loading ad frame on delay [%@]",
                            error ? error->localizedDescription() : std::string("(null)"));
}

void ZorvelAd::checkAdLocation()
{
    const bool takeover = activeFrameTakeover();
    ZorvelAdViewState& state = *adViewState();
    if (state.currentViewState() != Expanded && !takeover) {
        const std::string orientation = ZorvelUtil::getCanvasOrientation();
        if (orientation != m_currentOrientation) {
            m_currentOrientation = orientation;
            willMoveToSuperview(superview() ? superview() : parentView());
        }
    }
    if (!m_nextAdFrameWithDelayParams)
        return;
    const bool visible = m_webView && ZorvelUtil::viewIsVisible(m_webView);
    const bool shown = visible && state.currentViewState() != Expanded;
    const bool present = visible || state.currentViewState() == Expanded;
    if (!shown) {
        if (!present && !m_refreshTimerPaused) {
            state.setCurrentViewState(Hidden);
            reportCurrentViewStateToAd();
        }
        m_refreshTimerPaused = true;
        if (m_nextAdFrameTimer)
            m_nextAdFrameTimer->invalidate();
    } else if (m_refreshTimerPaused) {
        state.setCurrentViewState(Default);
        reportCurrentViewStateToAd();
        Foundation::Dictionary params = *m_nextAdFrameWithDelayParams;
        nextAdFrameWithDelay(params);
        m_refreshTimerPaused = false;
    }
}

bool ZorvelAd::canBeRefreshed()
{
    if (activeFrameTakeover() || !ZorvelUtil::theAppIsActive())
        return false;
    if (!m_readyForDisplay)
        return true;
    return m_webView && ZorvelUtil::viewIsVisible(m_webView) && adViewState()->currentViewState() != Expanded;
}

void ZorvelAd::cleanPreviousView()
{
    endPage(std::exchange(m_previousWebView, nullptr));
}

void ZorvelAd::removeTakeoverWindows()
{
    removeExtAdWindow();
    removeWindow();
    const int32_t type = getAdType(m_adFrame);
    if (type != 6 && type != 7)
        processCollapseAction();
    if (activeFrameTakeover()) {
        const std::string space = m_adSpace;
        auto manager = ZorvelAdManager::instance();
        manager->removePendingAd(self<ZorvelAd>());
        manager->deRegisterAdForSpace(space);
    }
}

void ZorvelAd::removeAd()
{
    std::shared_ptr<ZorvelAdFrame> frame = m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr;
    if (frame) {
        if (frame->frameClosed())
            return;
        frame->setFrameClosed(true);
        if (frame->binding() == 3) {
            // The player fires the video's own closing events ("adClosed" and the outcome once
            // it played) and, once stopped, has nothing more to show.
            if (auto player = std::exchange(m_videoPlayer, nullptr))
                player->stopMovie();
        } else {
            Foundation::Dictionary params;
            ZorvelEventController::fireEvent("adClosed", self<ZorvelAd>(), frame, params);
        }
    }
    auto keep = self<ZorvelAd>();
    if (m_networkPlugin)
        m_networkPlugin->cleanupAdView(m_adSpace);
    const std::string space = m_adSpace;
    const bool takeover = activeFrameTakeover();
    const bool told = m_notificationFlag != 3;
    if (auto delegate = ZorvelAds::getAdDelegate(); delegate && told)
        delegate->spaceWillDismiss(space, takeover);
    if (m_alertView) {
        m_alertView->dismissWithClickedButtonIndex(0, false);
        m_alertView.reset();
    }
    // The ad's pages end now, before its windows go (whatever their going tells a page would
    // wake it), and the ad, which its space may keep, lets their views go. So do the timers
    // that would show another frame or ready this one.
    closePage(m_webView);
    if (m_nextAdFrameTimer)
        m_nextAdFrameTimer->invalidate();
    m_nextAdFrameWithDelayParams.reset();
    setMraidLoadTimeoutTimer(nullptr);
    if (m_hoganRetryTimer)
        m_hoganRetryTimer->invalidate();
    removeTakeoverWindows();
    removeFromSuperview();
    cleanPreviousView();
    if (auto webView = std::exchange(m_webView, nullptr))
        webView->removeFromSuperview();
    if (auto delegate = ZorvelAds::getAdDelegate(); delegate && told)
        delegate->spaceDidDismiss(space, takeover);
}
