// The request engine behind every banner view and interstitial: one slot per public ad object,
// owned through the private object table (HVXPrivateUtilities). It decides whether a request
// may start, builds the request parameters, has the core script (HVXJavaScriptController) turn
// them into an ad URL, fetches the ad (HVXAdFetcher), hands a mediation answer to the
// mediation glue or shows the ad's HTML in its ad web view, keeps the click and impression
// URLs of the current ad, reports every outcome through its delegate manager, takes a size
// the server asks for when the banner allows it, and refreshes a banner on a one-shot timer.
//
// States: 0 idle, 1 aborted before fetching, 2 started, 3 reading the script's answer,
// 4 fetching, 5 rendering, 6 ready, 7 failed, 8 shut down. A request is under way in 2 to 5.
//
// What is guarded here:
//   - each request holds one claim on the MRAID interceptor, taken when it starts and given
//     back once when it ends (ready, failed, aborted, cancelled, shut down), so a refreshed
//     banner's page still gets its "mraid.js";
//   - only a slot waiting for the script with the answer's "request_id" takes an answer; a
//     cancelled or shut-down slot leaves the script's queue;
//   - a script that does not answer within 60 seconds fails the request with code 5 (time-out)
//     and arms the reload timer; a fetch the fetcher refuses fails it with the fetcher's error;
//   - the reload timer never fires sooner than MinimumReloadInterval after it was armed,
//     whatever interval the ad server names: a server answering errors with a refresh rate of a
//     hundredth of a second would otherwise have the banner ask again a hundred times a second.
//
//     auto slot = HVXSlot::initWithView(bannerView);   // a banner's slot
//     slot->setAdUnitID("pexora-tablet-728x90");
//     slot->loadRequest(HVXRequest::request());
//
// Main-thread object: public calls, observers, the reload timer and every callback of the
// script controller, the fetcher and the web view arrive there.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "sdk/hvx/HVXAdSize.h"
#include "sdk/hvx/requests/HVXAdFetcher.h"
#include "sdk/hvx/requests/HVXSlotInterface.h"
#include "sdk/hvx/requests/detail/HVXJavaScriptController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVXAd;
class HVXAdSizeDelegate;
class HVXAdType;
class HVXBannerView;
class HVXDelegateManager;
class HVXInterstitial;
class HVXMediationGlue;
class HVXRequest;
class HVXRequestPrivate;
class HVXSlotStatistics;
class HVXTiming;
class HVXWebView;
class HVXWebViewDelegate;

namespace UIKit {
class View;
class ViewController;
} // namespace UIKit

class HVXSlot : public Foundation::Named<HVXSlot, "HVXSlot">,
                public HVXSlotInterface,
                public HVXJavaScriptControllerDelegate {
public:
    enum State : int32_t {
        StateIdle = 0,
        StateAborted = 1,
        StateStarted = 2,
        StateReadingAnswer = 3,
        StateFetching = 4,
        StateRendering = 5,
        StateReady = 6,
        StateFailed = 7,
        StateShutDown = 8,
    };
    static constexpr const char* ScriptURLPath = "/mads/static/sdk/native/sdk-core-v40.js";
    // How long a request waits for the core script's answer.
    static constexpr double ScriptAnswerTimeout = 60;
    // The shortest time between a banner's requests that its reload timer allows: an interval
    // above 0 and below it is raised to it (0 or less still means no timer).
    static constexpr double MinimumReloadInterval = 15;

    // Made with Object::create: the full set-up runs in didCreate.
    explicit HVXSlot(const CoreGraphics::Rect& frame);
    ~HVXSlot() override;

    // An interstitial's slot of that frame.
    static std::shared_ptr<HVXSlot> initWithFrame(const CoreGraphics::Rect& frame);
    // A banner's slot: the frame of the view's bounds, its web view inside the view.
    static std::shared_ptr<HVXSlot> initWithView(const std::shared_ptr<HVXBannerView>& view);
    // A swipeable banner's slot: as initWithView, with the activation overlay in front.
    static std::shared_ptr<HVXSlot> initSwipeableWithView(const std::shared_ptr<HVXBannerView>& view);
    // initWithView's part after creation (subclasses made with create call it).
    void attachToView(const std::shared_ptr<HVXBannerView>& view);

    int32_t state() const override { return m_state; }
    void setState(int32_t state) override;
    bool isInterstitial() const override;
    // States 2 to 5.
    bool isMakingRequest() const;
    bool canMakeRequest(const std::shared_ptr<HVXRequestPrivate>& request) const;

    // Requests.
    void loadRequest(const std::shared_ptr<HVXRequest>& request);
    void loadPrivateRequest(std::shared_ptr<HVXRequestPrivate> request, bool autoRefresh);
    void setAdType(const std::shared_ptr<HVXAdType>& type, bool reloadRequest);
    void setAdType(const std::shared_ptr<HVXAdType>& type) { setAdType(type, true); }
    const std::shared_ptr<HVXAdType>& adType() const { return m_adType; }
    void cancelPendingActions();
    void cancelPendingAndFutureActions();

    // Fetching and showing.
    void loadAdHTMLFromURL(const std::optional<Foundation::URL>& adURL,
                           const std::optional<Foundation::URL>& activationOverlayURL);
    void loadHTMLFromURL(const std::optional<Foundation::URL>& url) { loadAdHTMLFromURL(url, std::nullopt); }
    void loadAd(const std::shared_ptr<HVXAd>& ad);
    void showAd(const std::string& html, const std::optional<Foundation::URL>& baseURL);
    void processMediationResponse(const std::string& response);
    // Places the web view or a mediated network's view in the banner view, taking a pending
    // size the server asked for when the banner allows it; a network's view ends the page of the
    // web view it replaces.
    void setViewForAdUsingView(const std::shared_ptr<UIKit::View>& view);
    // "320x50|300x250": the boxed sizes among the values, others skipped.
    static std::string multipleAdSizeParameterFromSizes(const Foundation::Array& sizes);
    // The size is exactly one of the boxed sizes of the list.
    static bool validateAdResponseWithAdSize(HVXAdSize size, const Foundation::Array& validAdSizes);

    // Reload timer.
    void scheduleReloadTimer(double seconds);
    void activateReloadTimer() { scheduleReloadTimer(m_reloadInterval); }
    void deactivateReloadTimer();
    void reloadCurrentRequest();
    double reloadInterval() const { return m_reloadInterval; }
    bool hasReloadTimer() const { return static_cast<bool>(m_reloadTimer); }

    // Mediation.
    std::optional<std::string> adNetworkClassName() const;
    std::shared_ptr<UIKit::View> mediatedAdView() const;
    std::shared_ptr<Foundation::Object> mediatedInterstitial() const;
    void
    presentMediatedInterstitialFromRootViewController(const std::shared_ptr<UIKit::ViewController>& root);
    void mediatedAdNetworkAutoRefreshed() { m_hasAutoRefreshed = true; }
    const std::shared_ptr<HVXMediationGlue>& adMediationGlue() const { return m_adMediationGlue; }

    // Properties.
    const std::string& adUnitID() const override { return m_adUnitID; }
    void setAdUnitID(const std::string& adUnitID);
    std::shared_ptr<UIKit::ViewController> rootViewController() const { return m_rootViewController.lock(); }
    void setRootViewController(const std::shared_ptr<UIKit::ViewController>& controller);
    std::shared_ptr<HVXAdSizeDelegate> adSizeDelegate() const { return m_adSizeDelegate.lock(); }
    void setAdSizeDelegate(std::weak_ptr<HVXAdSizeDelegate> delegate)
    {
        m_adSizeDelegate = std::move(delegate);
    }
    std::shared_ptr<HVXDelegateManager> delegateManager() const override { return m_delegateManager; }
    const std::shared_ptr<HVXRequestPrivate>& requestPrivate() const { return m_requestPrivate; }
    std::shared_ptr<HVXRequest> request() const override;
    int32_t supportedOrientations() const override { return m_supportedOrientations; }
    void setSupportedOrientations(int32_t orientations) { m_supportedOrientations = orientations; }
    std::shared_ptr<HVXWebView> webView() const override { return m_webView; }
    // The interstitial hands its web view to its full-screen controller and clears it here.
    void setWebView(std::shared_ptr<HVXWebView> webView) { m_webView = std::move(webView); }
    std::shared_ptr<HVXSlotStatistics> slotStats() const override { return m_slotStats; }
    const std::shared_ptr<HVXWebViewDelegate>& webViewDelegate() const { return m_webViewDelegate; }
    const std::shared_ptr<HVXAdFetcher>& adFetcher() const { return m_adFetcher; }
    const std::optional<std::string>& requestId() const { return m_requestId; }
    std::shared_ptr<HVXBannerView> adView() const { return m_adView.lock(); }
    std::shared_ptr<HVXInterstitial> interstitial() const { return m_interstitial.lock(); }
    void setInterstitial(std::weak_ptr<HVXInterstitial> interstitial)
    {
        m_interstitial = std::move(interstitial);
    }
    const std::optional<std::string>& adDebugDialog() const { return m_adDebugDialog; }
    const std::shared_ptr<HVXTiming>& adTimer() const { return m_adTimer; }
    double timeLastLoaded() const override { return m_timeLastLoaded; }
    CGSize newAdSize() const { return m_newAdSize; }
    bool hasAutoRefreshed() const { return m_hasAutoRefreshed; }
    bool manualImpressionsEnabled() const { return m_manualImpressionsEnabled; }
    void setManualImpressionsEnabled(bool enabled) { m_manualImpressionsEnabled = enabled; }
    bool isMRAID() const override { return m_isMRAID; }
    void setIsMRAID(bool mraid) override { m_isMRAID = mraid; }
    bool calledLoadAndDisplayRequest() const { return m_calledLoadAndDisplayRequest; }
    void setCalledLoadAndDisplayRequest(bool called) { m_calledLoadAndDisplayRequest = called; }
    bool shouldShowActivationOverlay() const { return m_shouldShowActivationOverlay; }
    void setShouldShowActivationOverlay(bool show) { m_shouldShowActivationOverlay = show; }
    // Swipeable banners: the activation overlay and its delegate (kept by the slot).
    const std::shared_ptr<UIKit::View>& activationView() const { return m_activationView; }
    void setActivationView(std::shared_ptr<UIKit::View> view, std::shared_ptr<Foundation::Object> delegate);
    // Click, impression and manual-impression URLs of the current ad.
    std::vector<Foundation::URL> pendingClickURLs() const override;
    // The impression URLs as texts.
    Foundation::Array pendingTrackingURLs() const override;
    std::vector<Foundation::URL> pendingManualTrackingURLs() const;

    // HVXJavaScriptControllerDelegate.
    std::string jsBuildAdURL() override;
    Foundation::Value requestParameters() override;
    void loadAdURL(const Foundation::Notification& notification) override;
    void invalidJavaScriptRequest() override;
    void failedJavaScriptFile() override;
    void setRequestId(const std::string& requestId) override;

    // The application's callbacks, through the delegate manager.
    void didReceiveAd() override;
    void didFailToReceiveAdWithError(const Foundation::ErrorPtr& error) override;
    void didReceiveAppEvent(const std::string& name, const std::optional<std::string>& info) override;

    // What the fetcher tells (HVXAdFetcherDelegate, through a forwarder the slot keeps).
    void addClickTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls);
    void addTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls);
    void addManualTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls);
    void setRequestedOrientation(int32_t orientation);
    void setRefreshInterval(double seconds);
    void setIsMediating(bool mediating) { m_isMediating = mediating; }
    bool isMediating() const { return m_isMediating; }
    void setAdDebugDialog(const std::optional<std::string>& text) { m_adDebugDialog = text; }
    void setNewAdSize(CGSize size);
    void handleAdResponse(const std::string& html, const std::optional<Foundation::URL>& baseURL);
    void handleActivationOverlayResponse(const std::string& html,
                                         const std::optional<Foundation::URL>& baseURL);
    // A failed fetch: state 7, the reload timer armed, the delegates told.
    void fetchDidFailWithError(const Foundation::ErrorPtr& error);
    void didDisableScrollingAndActivationOverlay(bool disabled);

protected:
    void didCreate() override;

private:
    void resetRequestState();
    void fetchAd(const std::shared_ptr<HVXAd>& ad);
    // The banner view's allowed sizes, when it has them.
    std::optional<Foundation::Array> validAdSizes() const;
    void notifyAdRequestHasStarted();
    void notifyAdRequestHasCompleted();
    // Leaves the script controller's queue and stops waiting for its answer.
    void leaveScriptQueue();
    void scriptAnswerTimedOut();
    void appDidBecomeInactive();
    void appDidBecomeActive();
    void failWithCode(int32_t code);

    int32_t m_state = StateIdle;
    CoreGraphics::Rect m_frame;
    std::vector<Foundation::URL> m_pendingClickURLs;
    std::vector<Foundation::URL> m_pendingTrackingURLs;
    std::vector<Foundation::URL> m_pendingManualTrackingURLs;
    bool m_hasAutoRefreshed = false;
    bool m_manualImpressionsEnabled = false;
    bool m_isMRAID = false;
    bool m_isMediating = false;
    bool m_calledLoadAndDisplayRequest = false;
    bool m_shouldShowActivationOverlay = false;
    // This slot's request holds a claim on the MRAID interceptor.
    bool m_holdsMRAIDClaim = false;
    // Queued at the script controller (pending or issued).
    bool m_waitingForScript = false;
    std::string m_adUnitID;
    std::weak_ptr<UIKit::ViewController> m_rootViewController;
    std::weak_ptr<HVXAdSizeDelegate> m_adSizeDelegate;
    std::shared_ptr<HVXDelegateManager> m_delegateManager;
    std::shared_ptr<HVXAdType> m_adType;
    std::shared_ptr<HVXRequestPrivate> m_requestPrivate;
    int32_t m_supportedOrientations = 1;
    std::shared_ptr<HVXWebView> m_webView;
    std::shared_ptr<HVXSlotStatistics> m_slotStats;
    std::shared_ptr<HVXWebViewDelegate> m_webViewDelegate;
    std::shared_ptr<UIKit::View> m_activationView;
    std::shared_ptr<Foundation::Object> m_activationViewDelegate;
    std::shared_ptr<HVXAdFetcher> m_adFetcher;
    std::shared_ptr<HVXAdFetcherDelegate> m_fetcherDelegate;
    std::shared_ptr<Foundation::Timer> m_reloadTimer;
    std::shared_ptr<Foundation::Timer> m_scriptTimer;
    double m_reloadInterval = 0;
    std::optional<std::string> m_requestId;
    std::weak_ptr<HVXBannerView> m_adView;
    std::weak_ptr<HVXInterstitial> m_interstitial;
    std::shared_ptr<HVXMediationGlue> m_adMediationGlue;
    std::optional<std::string> m_adDebugDialog;
    std::shared_ptr<HVXTiming> m_adTimer;
    double m_timeLastLoaded = 0;
    CGSize m_newAdSize{0, 0};
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
};
