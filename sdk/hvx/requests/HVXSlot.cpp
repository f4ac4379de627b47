#include "sdk/hvx/requests/HVXSlot.h"

#include "platform/foundation/BoxedRecord.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ScrollView.h"
#include "sdk/hvx/HVXAdSizeDelegate.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/XWJSwipeableBannerView.h"
#include "sdk/hvx/bridge/HVXBannerWebViewDelegate.h"
#include "sdk/hvx/bridge/HVXMRAIDInterceptor.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/bridge/HVXWebViewDelegate.h"
#include "sdk/hvx/mediation/HVXMediationGlue.h"
#include "sdk/hvx/requests/HVXAdType.h"
#include "sdk/hvx/requests/HVXRequestPrivate.h"
#include "sdk/hvx/requests/detail/HVXAd.h"
#include "sdk/hvx/requests/detail/HVXAdBanner.h"
#include "sdk/hvx/requests/detail/HVXAdInterstitial.h"
#include "sdk/hvx/requests/detail/HVXURL.h"
#include "sdk/hvx/statistics/HVXSharedStatistics.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"
#include "sdk/hvx/statistics/HVXTiming.h"
#include "sdk/hvx/support/HVXDelegateManager.h"
#include "sdk/hvx/support/HVXDevice.h"
#include "sdk/hvx/support/HVXMacros.h"
#include "sdk/hvx/support/HVXSession.h"
#include "sdk/hvx/support/HVXViewUtilities.h"
#include "sdk/hvx/views/HVXActivationView.h"
#include "sdk/hvx/views/HVXPublisherToolbarCredentials.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* WillPresentFullScreenNotification = "kAdModalViewControllerWillPresentFullScreen";
constexpr const char* DidDismissFullScreenNotification = "kAdModalViewControllerDidDismissFullScreen";

Foundation::Value rectParameter(const CoreGraphics::Rect& rect)
{
    Foundation::Dictionary out;
    out.set("x", Foundation::Value(float(rect.origin.x)));
    out.set("y", Foundation::Value(float(rect.origin.y)));
    out.set("w", Foundation::Value(float(rect.size.width)));
    out.set("h", Foundation::Value(float(rect.size.height)));
    return Foundation::Value(out);
}

bool isZero(CGSize size)
{
    return size.width == 0 && size.height == 0;
}

void addURLs(std::vector<Foundation::URL>& into, const std::optional<std::vector<Foundation::URL>>& urls)
{
    if (!urls)
        return;
    for (const auto& url : *urls)
        if (std::none_of(into.begin(), into.end(), [&](const Foundation::URL& kept) {
                return kept.absoluteString() == url.absoluteString();
            }))
            into.push_back(url);
}

// A URL the publisher passes in the extras: a URL text that reads as one.
std::optional<Foundation::URL> extrasURL(const Foundation::Value& value)
{
    if (!value.isString())
        return std::nullopt;
    return HVXURL::URLWithString(value.string());
}

// The fetcher's delegate: passes everything on to the slot, whose own failure callback is the
// application's.
class FetcherForwarder : public HVXAdFetcherDelegate {
public:
    explicit FetcherForwarder(std::weak_ptr<HVXSlot> slot) : m_slot(std::move(slot)) {}

    void addClickTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls) override
    {
        if (auto slot = m_slot.lock())
            slot->addClickTrackingURLs(urls);
    }
    void addTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls) override
    {
        if (auto slot = m_slot.lock())
            slot->addTrackingURLs(urls);
    }
    void addManualTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls) override
    {
        if (auto slot = m_slot.lock())
            slot->addManualTrackingURLs(urls);
    }
    void setRequestedOrientation(int32_t orientation) override
    {
        if (auto slot = m_slot.lock())
            slot->setRequestedOrientation(orientation);
    }
    void setRefreshInterval(double seconds) override
    {
        if (auto slot = m_slot.lock())
            slot->setRefreshInterval(seconds);
    }
    void setIsMediating(bool mediating) override
    {
        if (auto slot = m_slot.lock())
            slot->setIsMediating(mediating);
    }
    bool isMediating() const override
    {
        auto slot = m_slot.lock();
        return slot && slot->isMediating();
    }
    void setAdDebugDialog(const std::optional<std::string>& text) override
    {
        if (auto slot = m_slot.lock())
            slot->setAdDebugDialog(text);
    }
    void setNewAdSize(CGSize size) override
    {
        if (auto slot = m_slot.lock())
            slot->setNewAdSize(size);
    }
    void handleAdResponse(const std::string& html, const std::optional<Foundation::URL>& baseURL) override
    {
        if (auto slot = m_slot.lock())
            slot->handleAdResponse(html, baseURL);
    }
    void handleActivationOverlayResponse(const std::string& html,
                                         const std::optional<Foundation::URL>& baseURL) override
    {
        if (auto slot = m_slot.lock())
            slot->handleActivationOverlayResponse(html, baseURL);
    }
    void didFailToReceiveAdWithError(const Foundation::ErrorPtr& error) override
    {
        if (auto slot = m_slot.lock())
            slot->fetchDidFailWithError(error);
    }
    void didDisableScrollingAndActivationOverlay(bool disabled) override
    {
        if (auto slot = m_slot.lock())
            slot->didDisableScrollingAndActivationOverlay(disabled);
    }

private:
    std::weak_ptr<HVXSlot> m_slot;
};

} // namespace

HVXSlot::HVXSlot(const CoreGraphics::Rect& frame) : m_frame(frame)
{
    requireCreate();
}

HVXSlot::~HVXSlot()
{
    if (m_webView)
        m_webView->setDelegate({});
    if (m_adFetcher)
        m_adFetcher->cancel();
    if (m_reloadTimer)
        m_reloadTimer->invalidate();
    if (m_scriptTimer)
        m_scriptTimer->invalidate();
    if (m_holdsMRAIDClaim)
        HVXMRAIDInterceptor::disableCanInitWithRequest();
}

void HVXSlot::didCreate()
{
    Named::didCreate();
    HVXSession::sharedInstance()->runEarlyActivities();
    m_state = StateIdle;
    m_supportedOrientations = 1;
    m_delegateManager = std::make_shared<HVXDelegateManager>();
    m_webView = Foundation::Object::create<HVXWebView>(m_frame);
    m_webView->setScalesPageToFit(false);
    m_webView->setMediaPlaybackRequiresUserAction(true);
    m_webView->setHidden(true);
    m_webViewDelegate =
        std::make_shared<HVXBannerWebViewDelegate>(std::weak_ptr<HVXSlotInterface>(weakSelf<HVXSlot>()));
    m_webView->setDelegate(m_webViewDelegate);

    auto weak = weakSelf<HVXSlot>();
    auto& center = Foundation::NotificationCenter::defaultCenter();
    auto observe = [&](const char* name, void (HVXSlot::*handler)()) {
        m_observers.push_back(center.addObserver(name, Foundation::Value(), [weak, handler](const auto&) {
            if (auto self = weak.lock())
                ((*self).*handler)();
        }));
    };
    observe(UIKit::ApplicationWillResignActiveNotification, &HVXSlot::appDidBecomeInactive);
    observe(UIKit::ApplicationDidBecomeActiveNotification, &HVXSlot::appDidBecomeActive);
    observe(UIKit::ApplicationDidEnterBackgroundNotification, &HVXSlot::appDidBecomeInactive);
    observe(UIKit::ApplicationWillEnterForegroundNotification, &HVXSlot::appDidBecomeActive);
    // Any SDK full screen stops the refresh while it is up.
    observe(WillPresentFullScreenNotification, &HVXSlot::deactivateReloadTimer);
    observe(DidDismissFullScreenNotification, &HVXSlot::activateReloadTimer);

    m_adType = HVXAdType::interstitialAdType();
    m_adFetcher = std::make_shared<HVXAdFetcher>();
    m_fetcherDelegate = std::make_shared<FetcherForwarder>(weakSelf<HVXSlot>());
    m_slotStats = std::make_shared<HVXSlotStatistics>();
    m_adMediationGlue = HVXMediationGlue::make(self<HVXSlot>());
    m_adTimer = std::make_shared<HVXTiming>(
        Foundation::format("%@ (%p): Ad Timer", std::string(className()), static_cast<const void*>(this)));
}

std::shared_ptr<HVXSlot> HVXSlot::initWithFrame(const CoreGraphics::Rect& frame)
{
    return Foundation::Object::create<HVXSlot>(frame);
}

std::shared_ptr<HVXSlot> HVXSlot::initWithView(const std::shared_ptr<HVXBannerView>& view)
{
    auto slot = Foundation::Object::create<HVXSlot>(view ? view->bounds() : CoreGraphics::Rect{});
    slot->attachToView(view);
    return slot;
}

std::shared_ptr<HVXSlot> HVXSlot::initSwipeableWithView(const std::shared_ptr<HVXBannerView>& view)
{
    auto slot = initWithView(view);
    slot->m_shouldShowActivationOverlay = true;
    HVXActivationView::attachToSlot(slot);
    return slot;
}

void HVXSlot::attachToView(const std::shared_ptr<HVXBannerView>& view)
{
    if (!view)
        return;
    m_adView = view;
    view->setBackgroundColor(UIKit::Color::clearColor());
    view->setClipsToBounds(true);
    view->addSubview(m_webView);
}

void HVXSlot::setActivationView(std::shared_ptr<UIKit::View> view,
                                std::shared_ptr<Foundation::Object> delegate)
{
    if (m_activationView && m_activationView != view)
        m_activationView->removeFromSuperview();
    m_activationView = std::move(view);
    m_activationViewDelegate = std::move(delegate);
    if (auto banner = adView(); banner && m_activationView) {
        m_activationView->setFrame(banner->bounds());
        banner->addSubview(m_activationView);
    }
}

// MARK: State

bool HVXSlot::isMakingRequest() const
{
    return m_state >= StateStarted && m_state <= StateRendering;
}

void HVXSlot::setState(int32_t state)
{
    if (state == m_state)
        return;
    bool underWay = state >= StateStarted && state <= StateRendering;
    // One claim per request: taken when a request gets under way, given back once when it ends,
    // however it ends, so the next request (a refresh) takes its own.
    if (underWay && !m_holdsMRAIDClaim)
        notifyAdRequestHasStarted();
    else if (!underWay && m_holdsMRAIDClaim)
        notifyAdRequestHasCompleted();
    m_state = state;
    if (state == StateReady) {
        if (m_webView)
            m_webView->clearTransientActivation();
        m_timeLastLoaded = HVXTiming::counter();
    } else if (state == StateRendering) {
        m_slotStats->endTimingNamed("prnl");
    }
}

void HVXSlot::notifyAdRequestHasStarted()
{
    m_holdsMRAIDClaim = true;
    m_adTimer->start();
    HVXMRAIDInterceptor::enableCanInitWithRequest();
}

void HVXSlot::notifyAdRequestHasCompleted()
{
    m_holdsMRAIDClaim = false;
    m_adTimer->end();
    HVXMRAIDInterceptor::disableCanInitWithRequest();
}

bool HVXSlot::canMakeRequest(const std::shared_ptr<HVXRequestPrivate>&) const
{
    if (m_state == StateShutDown || isMakingRequest())
        return false;
    return HVXSession::sharedInstance()->isAppActive() && HVXDevice::osIsSupported();
}

void HVXSlot::failWithCode(int32_t code)
{
    setState(StateFailed);
    m_delegateManager->didFailToReceiveAdWithError(HVXRequestError::errorWithCode(code, m_requestPrivate));
}

// MARK: Requests

void HVXSlot::loadRequest(const std::shared_ptr<HVXRequest>& request)
{
    loadPrivateRequest(HVXRequestPrivate::requestPrivateWithRequest(request), false);
}

void HVXSlot::loadPrivateRequest(std::shared_ptr<HVXRequestPrivate> request, bool autoRefresh)
{
    auto keep = self<HVXSlot>();
    if (!request)
        request = std::make_shared<HVXRequestPrivate>();
    if (!canMakeRequest(request))
        return;
    if (request != m_requestPrivate)
        m_requestPrivate = std::make_shared<HVXRequestPrivate>(*request);
    m_hasAutoRefreshed = autoRefresh;
    auto shared = HVXSharedStatistics::sharedInstance();
    if (!shared->timingNamed("ptime"))
        shared->startTimingNamed("ptime", false);
    shared->incrementAdRequestCount();
    setState(StateStarted);

    std::optional<Foundation::URL> requestURL;
    std::optional<Foundation::URL> overlayURL;
    if (std::optional<Foundation::Dictionary> extras = m_requestPrivate->additionalParameters()) {
        const Foundation::Value& orientation = (*extras)["_orientation"];
        if (orientation.isString() && orientation.string() == "p")
            m_supportedOrientations = 2;
        else if (orientation.isString() && orientation.string() == "l")
            m_supportedOrientations = 3;
        const Foundation::Value& adDictionary = (*extras)["_ad"];
        if (adDictionary.isDictionary()) {
            if (m_adType->isInterstitial())
                loadAd(HVXAdInterstitial::adWithDictionary(adDictionary.dictionary()));
            else
                loadAd(HVXAdBanner::adWithDictionary(adDictionary.dictionary()));
            return;
        }
        requestURL = extrasURL((*extras)["_requestUrl"]);
        if (requestURL)
            HVXMRAIDInterceptor::allow();
        overlayURL = extrasURL((*extras)["_activationOverlayUrl"]);
    }
    if (requestURL) {
        loadAdHTMLFromURL(requestURL, overlayURL);
        return;
    }
    // The answer must come within the time-out; the slot waits at the controller until then.
    m_waitingForScript = true;
    if (m_scriptTimer)
        m_scriptTimer->invalidate();
    m_scriptTimer =
        Foundation::Timer::scheduled(ScriptAnswerTimeout, false, [weak = weakSelf<HVXSlot>()](auto&) {
            if (auto self = weak.lock())
                self->scriptAnswerTimedOut();
        });
    HVXJavaScriptController::sharedInstance()->executeJavaScriptFileFromURL(jsBuildAdURL(), keep);
}

void HVXSlot::leaveScriptQueue()
{
    if (m_scriptTimer) {
        m_scriptTimer->invalidate();
        m_scriptTimer.reset();
    }
    if (!m_waitingForScript)
        return;
    m_waitingForScript = false;
    auto controller = HVXJavaScriptController::sharedInstance();
    controller->removePendingDelegate(self<HVXSlot>());
    if (m_requestId)
        controller->removeDelegateWithRequestId(*m_requestId);
}

void HVXSlot::scriptAnswerTimedOut()
{
    m_scriptTimer.reset();
    if (m_state != StateStarted)
        return;
    auto keep = self<HVXSlot>();
    leaveScriptQueue();
    failWithCode(kHVXErrorTimeout);
    scheduleReloadTimer(m_reloadInterval);
}

void HVXSlot::setAdType(const std::shared_ptr<HVXAdType>& type, bool reloadRequest)
{
    if (!type || (m_adType && m_adType->isEqual(*type)))
        return;
    auto keep = self<HVXSlot>();
    m_adType = type;
    if (reloadRequest && isZero(m_newAdSize) && m_webView)
        m_webView->setHidden(true);
    if (m_isMediating) {
        if (m_adMediationGlue && m_adMediationGlue->changeAdTypeTo(type))
            return;
        if (auto mediated = mediatedAdView())
            mediated->removeFromSuperview();
    }
    if (!reloadRequest)
        return;
    if (isMakingRequest())
        cancelPendingActions();
    if (m_requestPrivate)
        loadPrivateRequest(m_requestPrivate, false);
}

void HVXSlot::cancelPendingActions()
{
    auto keep = self<HVXSlot>();
    deactivateReloadTimer();
    leaveScriptQueue();
    m_adFetcher->cancel();
    if (m_adMediationGlue)
        m_adMediationGlue->cancel();
    setState(StateIdle);
}

void HVXSlot::cancelPendingAndFutureActions()
{
    auto keep = self<HVXSlot>();
    cancelPendingActions();
    m_adView.reset();
    setState(StateShutDown);
}

// MARK: The core script

std::string HVXSlot::jsBuildAdURL()
{
    return HVXHosts::current().scriptOrigin + ScriptURLPath;
}

void HVXSlot::setRequestId(const std::string& requestId)
{
    m_requestId = requestId;
}

std::optional<Foundation::Array> HVXSlot::validAdSizes() const
{
    auto view = adView();
    return view ? view->validAdSizes() : std::nullopt;
}

Foundation::Value HVXSlot::requestParameters()
{
    Foundation::Dictionary parameters =
        m_requestPrivate ? m_requestPrivate->parameters() : Foundation::Dictionary();
    if (!m_adUnitID.empty())
        parameters.set("slotname", Foundation::Value(m_adUnitID));
    auto view = adView();
    if (m_adType->isInterstitial()) {
        parameters.set("format", Foundation::Value("interstitial_mb"));
    } else {
        if (std::optional<Foundation::Array> sizes = validAdSizes()) {
            std::string text = multipleAdSizeParameterFromSizes(*sizes);
            if (!text.empty())
                parameters.set("sz", Foundation::Value(text));
        }
        CoreGraphics::Rect frame{}, bounds{};
        if (view) {
            frame = view->frame();
            bounds = view->bounds();
        } else if (m_webView) {
            frame = m_webView->frame();
            bounds = m_webView->bounds();
        }
        parameters.set("ad_frame", rectParameter(frame));
        parameters.set("ad_bounds", rectParameter(bounds));
    }
    if (HVXAdSizeIsFullWidth(m_adType->adSize())) {
        parameters.set("smart_w", Foundation::Value("full"));
        if (HVXAdSizeIsAutoHeight(m_adType->adSize()))
            parameters.set("smart_h", Foundation::Value("auto"));
    }
    if (m_requestId)
        parameters.set("request_id", Foundation::Value(*m_requestId));
    if (view)
        if (std::optional<Foundation::Dictionary> position =
                HVXViewUtilities::positionOf(view, UIKit::Screen::mainScreen()))
            parameters.set("ad_pos", Foundation::Value(*position));
    if (std::dynamic_pointer_cast<XWJSwipeableBannerView>(view))
        parameters.set("swipeable", Foundation::Value("1"));
    if (HVXPublisherToolbarCredentials::hasToolbarCredentials())
        parameters.set("dpt", Foundation::Value("1"));
    if (std::optional<Foundation::Dictionary> statistics = m_slotStats->parameters())
        for (const auto& [key, value] : *statistics)
            parameters.set(key, value);
    if (HVXPublisherToolbarCredentials::hasToolbarCredentials())
        parameters.set("dpt", Foundation::Value("1"));
    if (m_calledLoadAndDisplayRequest) {
        parameters.set("cladr", Foundation::Value("1"));
        m_calledLoadAndDisplayRequest = false;
    }
    if (m_manualImpressionsEnabled)
        parameters.set("d_imp_hdr", Foundation::Value("1"));
    return Foundation::Value(parameters);
}

std::string HVXSlot::multipleAdSizeParameterFromSizes(const Foundation::Array& sizes)
{
    std::string out;
    for (const auto& element : sizes) {
        std::optional<HVXAdSize> size =
            Foundation::BoxedRecord::recordOf<HVXAdSize>(element, HVXAdSizeTypeEncoding);
        if (!size)
            continue;
        CGSize points = CGSizeFromHVXAdSize(*size);
        if (!out.empty())
            out += '|';
        // Truncated to unsigned integers, as "%lu" of the widths does.
        auto whole = [](double value) { return value > 0 ? static_cast<unsigned long>(value) : 0UL; };
        out += std::to_string(whole(points.width)) + "x" + std::to_string(whole(points.height));
    }
    return out;
}

bool HVXSlot::validateAdResponseWithAdSize(HVXAdSize size, const Foundation::Array& validAdSizes)
{
    return std::any_of(validAdSizes.begin(), validAdSizes.end(), [&](const Foundation::Value& element) {
        std::optional<HVXAdSize> allowed =
            Foundation::BoxedRecord::recordOf<HVXAdSize>(element, HVXAdSizeTypeEncoding);
        return allowed && HVXAdSizeEqualToSize(*allowed, size);
    });
}

void HVXSlot::loadAdURL(const Foundation::Notification& notification)
{
    const Foundation::Dictionary& answer = notification.userInfo;
    // Only the request that waits for this very answer takes it: a cancelled, shut-down or
    // newer request does not.
    std::optional<std::string> answeredId = answer["request_id"].optionalString();
    if (!m_waitingForScript || (m_state != StateStarted && m_state != StateAborted) ||
        answeredId != m_requestId)
        return;
    auto keep = self<HVXSlot>();
    leaveScriptQueue();
    setState(StateReadingAnswer);
    if (!answer["errors"].isNull()) {
        failWithCode(kHVXErrorInvalidRequest);
        return;
    }
    auto shared = HVXSharedStatistics::sharedInstance();
    std::optional<std::string> scenario = answer["request_scenario"].optionalString();
    if (scenario == "offline_empty") {
        shared->incrementParameterCount("oar");
    } else if (scenario == "offline_buffer") {
        shared->incrementParameterCount("bas_off");
        shared->incrementParameterCount("oar");
    } else if (scenario == "online_buffer") {
        shared->incrementParameterCount("bas_on");
    } else if (scenario == "online_request") {
        shared->resetParameterCount("oar");
        shared->resetParameterCount("bas_on");
        shared->resetParameterCount("bas_off");
    }
    std::optional<Foundation::URL> overlayURL =
        HVXURL::URLWithString(answer["activation_overlay_url"].optionalString());
    std::optional<Foundation::URL> adURL = HVXURL::URLWithString(answer["url"].optionalString());
    setState(StateFetching);
    m_slotStats->startTimingNamed("prl", true);
    m_slotStats->startTimingNamed("prnl", true);
    loadAdHTMLFromURL(adURL, overlayURL);
}

void HVXSlot::invalidJavaScriptRequest()
{
    auto keep = self<HVXSlot>();
    // The controller has let go of this request already.
    m_waitingForScript = false;
    leaveScriptQueue();
    failWithCode(kHVXErrorInvalidRequest);
}

void HVXSlot::failedJavaScriptFile()
{
    auto keep = self<HVXSlot>();
    // The slot stays queued: a script that arrives later still answers this request.
    if (m_scriptTimer) {
        m_scriptTimer->invalidate();
        m_scriptTimer.reset();
    }
    setState(StateAborted);
    m_delegateManager->didFailToReceiveAdWithError(HVXRequestError::errorWithCode(kHVXErrorNetworkError));
}

// MARK: Fetching

void HVXSlot::resetRequestState()
{
    m_pendingClickURLs.clear();
    m_pendingTrackingURLs.clear();
    m_pendingManualTrackingURLs.clear();
    m_adDebugDialog.reset();
    m_isMRAID = false;
}

void HVXSlot::loadAdHTMLFromURL(const std::optional<Foundation::URL>& adURL,
                                const std::optional<Foundation::URL>& activationOverlayURL)
{
    auto keep = self<HVXSlot>();
    resetRequestState();
    if (!activationOverlayURL && std::dynamic_pointer_cast<XWJSwipeableBannerView>(adView())) {
        setState(StateAborted);
        m_delegateManager->didFailToReceiveAdWithError(
            HVXRequestError::errorWithCode(kHVXErrorServerError, "No Activation Overlay URL"));
        return;
    }
    auto ad = std::make_shared<HVXAd>();
    ad->setAdURL(adURL);
    ad->setActivationOverlayURL(activationOverlayURL);
    fetchAd(ad);
}

void HVXSlot::loadAd(const std::shared_ptr<HVXAd>& ad)
{
    if (!ad)
        return;
    auto keep = self<HVXSlot>();
    resetRequestState();
    addClickTrackingURLs(ad->clickURLs());
    addTrackingURLs(ad->impressionURLs());
    addManualTrackingURLs(ad->manualImpressionURLs());
    m_supportedOrientations = ad->supportedOrientations();
    m_adDebugDialog = ad->debugDialog();
    if (!m_adType->isInterstitial())
        if (auto banner = std::dynamic_pointer_cast<HVXAdBanner>(ad)) {
            m_newAdSize = banner->size().size;
            m_reloadInterval = banner->refreshInterval();
        }
    fetchAd(ad);
}

void HVXSlot::fetchAd(const std::shared_ptr<HVXAd>& ad)
{
    Foundation::ErrorPtr error;
    if (m_adFetcher->fetchRemainingContentForAd(ad, m_fetcherDelegate, m_requestPrivate, &error))
        return;
    // A refused fetch ends the request (unless the fetcher reported it already).
    if (isMakingRequest()) {
        setState(StateFailed);
        m_delegateManager->didFailToReceiveAdWithError(
            error ? error : HVXRequestError::errorWithCode(kHVXErrorNetworkError, m_requestPrivate));
    }
}

void HVXSlot::addClickTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls)
{
    addURLs(m_pendingClickURLs, urls);
}

void HVXSlot::addTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls)
{
    addURLs(m_pendingTrackingURLs, urls);
}

void HVXSlot::addManualTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls)
{
    addURLs(m_pendingManualTrackingURLs, urls);
}

std::vector<Foundation::URL> HVXSlot::pendingClickURLs() const
{
    return m_pendingClickURLs;
}

Foundation::Array HVXSlot::pendingTrackingURLs() const
{
    Foundation::Array out;
    for (const auto& url : m_pendingTrackingURLs)
        out.push_back(Foundation::Value(url.absoluteString()));
    return out;
}

bool HVXSlot::isInterstitial() const
{
    return m_adType && m_adType->isInterstitial();
}

std::shared_ptr<HVXRequest> HVXSlot::request() const
{
    return m_requestPrivate;
}

void HVXSlot::didReceiveAd()
{
    m_delegateManager->didReceiveAd();
}

void HVXSlot::didFailToReceiveAdWithError(const Foundation::ErrorPtr& error)
{
    m_delegateManager->didFailToReceiveAdWithError(error);
}

void HVXSlot::didReceiveAppEvent(const std::string& name, const std::optional<std::string>& info)
{
    if (auto interstitial = m_interstitial.lock())
        m_delegateManager->interstitialDidReceiveAppEvent(interstitial, name, info);
    else
        m_delegateManager->adViewDidReceiveAppEvent(adView(), name, info);
}

std::vector<Foundation::URL> HVXSlot::pendingManualTrackingURLs() const
{
    return m_pendingManualTrackingURLs;
}

void HVXSlot::setRequestedOrientation(int32_t orientation)
{
    if (orientation != 0)
        m_supportedOrientations = orientation;
}

void HVXSlot::setRefreshInterval(double seconds)
{
    m_reloadInterval = seconds;
}

void HVXSlot::setNewAdSize(CGSize size)
{
    m_newAdSize = m_adType->isInterstitial() ? CGSize{0, 0} : size;
}

void HVXSlot::handleAdResponse(const std::string& html, const std::optional<Foundation::URL>& baseURL)
{
    if (m_isMediating)
        processMediationResponse(html);
    else
        showAd(html, baseURL);
}

void HVXSlot::handleActivationOverlayResponse(const std::string& html,
                                              const std::optional<Foundation::URL>& baseURL)
{
    if (auto overlay = std::dynamic_pointer_cast<UIKit::WebView>(m_activationView))
        overlay->loadHTMLString(html, baseURL);
}

void HVXSlot::fetchDidFailWithError(const Foundation::ErrorPtr& error)
{
    auto keep = self<HVXSlot>();
    setState(StateFailed);
    scheduleReloadTimer(m_reloadInterval);
    m_delegateManager->didFailToReceiveAdWithError(error);
}

void HVXSlot::didDisableScrollingAndActivationOverlay(bool disabled)
{
    if (m_webView && m_webView->scrollView())
        m_webView->scrollView()->setScrollEnabled(!disabled);
    if (disabled) {
        if (m_activationView)
            m_activationView->removeFromSuperview();
        m_shouldShowActivationOverlay = false;
    } else {
        m_shouldShowActivationOverlay = true;
    }
}

void HVXSlot::showAd(const std::string& html, const std::optional<Foundation::URL>& baseURL)
{
    auto keep = self<HVXSlot>();
    std::string text = Foundation::trim(html);
    scheduleReloadTimer(m_reloadInterval);
    if (text.empty()) {
        failWithCode(kHVXErrorNoFill);
        return;
    }
    if (!m_webView) {
        failWithCode(kHVXErrorNetworkError);
        return;
    }
    m_webView->setAdDebugDialog(m_adDebugDialog);
    setState(StateRendering);
    m_webView->loadHTMLString(text, baseURL);
    setViewForAdUsingView(m_webView);
}

void HVXSlot::processMediationResponse(const std::string& response)
{
    auto keep = self<HVXSlot>();
    setState(StateFetching);
    if (!m_adMediationGlue) {
        failWithCode(kHVXErrorMediationDataError);
        return;
    }
    std::shared_ptr<HVXAdType> type = m_adType;
    if (!type->isInterstitial() && !isZero(m_newAdSize))
        type = HVXAdType::bannerAdTypeForSize(HVXAdSizeFromCGSize(m_newAdSize));
    HVXMediationGlue::Answer answer =
        m_adMediationGlue->requestAdWithType(type, HVXMacros::readJsonIntoDictionary(response), m_adUnitID);
    if (answer.error) {
        setState(StateFailed);
        m_delegateManager->didFailToReceiveAdWithError(answer.error);
        return;
    }
    if (!type->isInterstitial())
        scheduleReloadTimer(answer.refreshInterval);
}

void HVXSlot::setViewForAdUsingView(const std::shared_ptr<UIKit::View>& view)
{
    auto banner = adView();
    if (!banner || !view)
        return;
    std::vector<std::shared_ptr<UIKit::View>> subviews = banner->subviews();
    for (const auto& subview : subviews)
        if (!(subview == m_webView && view == m_webView))
            subview->removeFromSuperview();
    // A network's ad in place of the slot's own: the page the web view showed ends for good (the
    // slot's next ad of its own loads afresh).
    if (m_webView && view != m_webView)
        m_webView->closePage();
    banner->addSubview(view);
    if (!isZero(m_newAdSize)) {
        HVXAdSize size = HVXAdSizeFromCGSize(m_newAdSize);
        std::optional<Foundation::Array> allowed = banner->validAdSizes();
        if (allowed && validateAdResponseWithAdSize(size, *allowed)) {
            CGSize current = CGSizeFromHVXAdSize(m_adType->adSize());
            if (m_newAdSize.width != current.width || m_newAdSize.height != current.height)
                if (auto delegate = adSizeDelegate())
                    delegate->adViewWillChangeAdSizeTo(banner, size);
            banner->setAdSize(size, false);
            if (view == m_webView)
                m_webView->setFrame(banner->bounds());
        }
        m_newAdSize = CGSize{0, 0};
    }
    if (m_shouldShowActivationOverlay && m_activationView) {
        m_activationView->setFrame(banner->bounds());
        banner->addSubview(m_activationView);
    }
}

// MARK: Reload timer

void HVXSlot::scheduleReloadTimer(double seconds)
{
    if (m_reloadTimer) {
        m_reloadTimer->invalidate();
        m_reloadTimer.reset();
    }
    if (seconds > 0)
        seconds = std::max(seconds, MinimumReloadInterval);
    if (seconds > 0)
        m_reloadTimer = Foundation::Timer::scheduled(seconds, false, [weak = weakSelf<HVXSlot>()](auto&) {
            if (auto self = weak.lock())
                self->reloadCurrentRequest();
        });
    m_reloadInterval = seconds > 0 ? seconds : 0;
}

void HVXSlot::deactivateReloadTimer()
{
    if (m_reloadTimer) {
        m_reloadTimer->invalidate();
        m_reloadTimer.reset();
    }
}

void HVXSlot::reloadCurrentRequest()
{
    m_reloadTimer.reset();
    if (m_adType->isInterstitial())
        return;
    auto banner = adView();
    if (banner && !banner->isHidden() && banner->superview())
        loadPrivateRequest(m_requestPrivate, true);
}

void HVXSlot::appDidBecomeInactive()
{
    deactivateReloadTimer();
}

void HVXSlot::appDidBecomeActive()
{
    activateReloadTimer();
}

// MARK: Mediation and properties

std::optional<std::string> HVXSlot::adNetworkClassName() const
{
    if (m_state != StateReady)
        return std::nullopt;
    if (!m_isMediating)
        return std::string("HVXMAdapterHarlundPexoraAds");
    return m_adMediationGlue ? m_adMediationGlue->receivedAdapterClassName() : std::nullopt;
}

std::shared_ptr<UIKit::View> HVXSlot::mediatedAdView() const
{
    if (!m_isMediating)
        return nullptr;
    auto banner = adView();
    return banner && !banner->subviews().empty() ? banner->subviews().back() : nullptr;
}

std::shared_ptr<Foundation::Object> HVXSlot::mediatedInterstitial() const
{
    return m_adMediationGlue ? m_adMediationGlue->mediatedInterstitial() : nullptr;
}

void HVXSlot::presentMediatedInterstitialFromRootViewController(
    const std::shared_ptr<UIKit::ViewController>& root)
{
    if (m_isMediating && m_adType->isInterstitial() && m_adMediationGlue)
        m_adMediationGlue->presentInterstitialFromRootViewController(root);
}

void HVXSlot::setAdUnitID(const std::string& adUnitID)
{
    m_adUnitID = adUnitID;
    m_slotStats->setIdentifier(adUnitID);
}

void HVXSlot::setRootViewController(const std::shared_ptr<UIKit::ViewController>& controller)
{
    m_rootViewController = controller;
    if (auto mediated = std::dynamic_pointer_cast<HVXBannerView>(mediatedAdView()))
        mediated->setRootViewController(controller);
}
