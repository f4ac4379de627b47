// The view that shows the ad of one space, as the ad manager and the event and action engine
// see it: its units (the active one and every unit it shows together), its space and parent
// view, the flags the manager and the actions read (notificationFlag, displayWhenReady,
// readyForDisplay, adRendered, the script's and the components' loading), its frame life as
// the manager drives it (prepare, ready, render, refresh eligibility, removal) and the
// operations actions ask of it (frames, expand and collapse, the native browser, the store
// sheet, the alert, appended units). The operations are virtual with bodies that do what an ad
// that cannot yet draw does: the drawn view overrides them; tests override them with a double.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/network/URLRequest.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/uikit/AlertViewDelegate.h"
#include "platform/uikit/View.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/zorvelads/ZorvelActionDelegate.h"
#include "sdk/zorvelads/ZorvelAdUnit.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace UIKit {
class AlertView;
class ViewController;
class WebView;
} // namespace UIKit
class IZorvelAdViewController;
class ZorvelAdNetworkBasePlugin;
class ZorvelVideoPlayer;
class ZorvelAdViewState;
struct ZorvelBridgeCall;

class ZorvelAd : public Foundation::Named<ZorvelAd, "ZorvelAd", UIKit::View>,
                 public ZorvelActionDelegate,
                 public UIKit::AlertViewDelegate,
                 public StoreKit::StoreProductViewControllerDelegate,
                 public UIKit::WebViewDelegate {
public:
    // A new ad for the space shown in the container (mode -1 until the manager sets one).
    static std::shared_ptr<ZorvelAd> initWithViewContainer(const std::shared_ptr<UIKit::View>& container,
                                                           const std::string& space);
    // The ad type of a frame: 1 web, 4 video, 6 network inline; 2, 3, 7 as takeovers; 4 or 5
    // for other bindings.
    static int32_t getAdType(const std::shared_ptr<ZorvelAdFrame>& frame);

    // The space's name and the view the ad is shown in.
    const std::string& adSpace() const { return m_adSpace; }
    void setAdSpace(std::string space) { m_adSpace = std::move(space); }
    std::shared_ptr<UIKit::View> parentView() const { return m_parentView.lock(); }
    void setParentView(const std::shared_ptr<UIKit::View>& view) { m_parentView = view; }
    // Where a display operation shows the ad: a view, or over a view controller (its view until
    // the drawn ad presents modally).
    virtual void updateViewContainer(const std::shared_ptr<UIKit::View>& view)
    {
        m_parentViewController.reset();
        setParentView(view);
    }
    virtual void updateViewContainer(const std::shared_ptr<UIKit::ViewController>& viewController);

    // Units: every unit added, in order, and the one showing.
    const std::vector<std::shared_ptr<ZorvelAdUnit>>& allAdUnitsList() const { return m_adUnits; }
    // Appends the unit (nothing for none); the first unit added becomes the active one.
    void addAdUnit(const std::shared_ptr<ZorvelAdUnit>& unit);
    const std::shared_ptr<ZorvelAdUnit>& activeAdUnit() const { return m_activeAdUnit; }
    void setActiveAdUnit(std::shared_ptr<ZorvelAdUnit> unit) { m_activeAdUnit = std::move(unit); }
    // Whether the GUID is the ad-log GUID of the current frame of any of its units.
    bool isGuidActive(const std::optional<std::string>& guid) const;

    int32_t notificationFlag() const { return m_notificationFlag; }
    void setNotificationFlag(int32_t flag) { m_notificationFlag = flag; }
    bool displayWhenReady() const { return m_displayWhenReady; }
    void setDisplayWhenReady(bool display) { m_displayWhenReady = display; }
    bool readyForDisplay() const { return m_readyForDisplay; }
    void setReadyForDisplay(bool ready) { m_readyForDisplay = ready; }
    bool adRendered() const { return m_adRendered; }
    void setAdRendered(bool rendered) { m_adRendered = rendered; }
    bool mraidAdLoaded() const { return m_mraidAdLoaded; }
    void setMraidAdLoaded(bool loaded) { m_mraidAdLoaded = loaded; }
    bool isLoadingAdComponents() const { return m_isLoadingAdComponents; }
    void setIsLoadingAdComponents(bool loading) { m_isLoadingAdComponents = loading; }

    // Frame life as the manager drives it. Preparing starts the first frame; a prepared ad
    // tells the manager it is ready (notifyReadyForDisplay); rendering shows it. A takeover or
    // an ad of an inactive application cannot be refreshed. Removal closes the frame once and,
    // unless the mode is 3 (an ad replaced in its space), tells the delegate of the dismissal;
    // the ad's pages end for good (WebView::closePage) and it lets their web views go, and no
    // timed frame change or full-load timer of it runs any more.
    virtual bool prepareAdForDisplay(Foundation::ErrorPtr* error);
    virtual void notifyReadyForDisplay();
    virtual void renderView();
    virtual bool canBeRefreshed();
    virtual void removeAd();
    // Whether the active unit's current frame is a full-screen takeover.
    bool activeFrameTakeover() const;

    // The frame shown, as the frame life runs it. Preparing fires "filled" (a "verifyUrl" that
    // fails goes to processVerificationFailure) and loads the current frame; loading makes a
    // new web view (the previous one stays until the new one is prepared) and shows the frame
    // by its binding: 1 an address, 2 markup, 3 video, 4 an ad network, 5 a server action.
    ~ZorvelAd() override;
    const std::shared_ptr<ZorvelAdFrame>& adFrame() const { return m_adFrame; }
    const std::shared_ptr<UIKit::WebView>& webView() const { return m_webView; }
    const std::shared_ptr<UIKit::WebView>& previousWebView() const { return m_previousWebView; }
    bool displayAdFrame(Foundation::ErrorPtr* error);
    // The last address a binding-1 frame loaded (any ad), cleared when any ad loads a frame.
    static std::optional<std::string> lastBindingOneURL();
    bool processVerificationFailure(const std::shared_ptr<ZorvelAdFrame>& frame);
    virtual void prepareView();
    // Where a frame sits: a takeover covers the screen (at least the ad's size); an inline ad is
    // placed in its container by the layout's alignment, its own width kept when fix is "width"
    // or "both". Sets the autoresizing masks that fix asks for.
    CoreGraphics::Rect getFrameForAd(const std::shared_ptr<ZorvelAdFrame>& frame);
    void willMoveToSuperview(const std::shared_ptr<UIKit::View>& newSuperview) override;
    // The expand state the page is told (-1 hidden, 0 default, 2 expanded), made on first use.
    const std::shared_ptr<ZorvelAdViewState>& adViewState();
    const std::string& currentOrientation() const { return m_currentOrientation; }
    // A timed frame change: the frame's id ("<GUID>_<index>") and the offset ("next",
    // "current", "previous" or a frame number); paused while the ad is off screen.
    const std::optional<Foundation::Dictionary>& nextAdFrameWithDelayParams() const
    {
        return m_nextAdFrameWithDelayParams;
    }
    bool refreshTimerPaused() const { return m_refreshTimerPaused; }
    void nextAdFrameWithDelay(const Foundation::Dictionary& params);
    // On the heartbeat and on rotation: the inline frame follows the canvas orientation, and a
    // pending timed change pauses while the ad is not shown and runs at once when it is again.
    void checkAdLocation();
    // Full-screen windows go; an inline ad collapses; a takeover leaves the manager.
    virtual void removeTakeoverWindows();
    // The previous frame's web view leaves the screen and is let go, its page ended for good.
    void cleanPreviousView();
    // The alert a server action opened, if any.
    const std::shared_ptr<UIKit::AlertView>& alertView() const { return m_alertView; }

    // Leaving for a browser, the system or the store, and the link actions' outcomes. Whatever
    // leaves the application takes the touch the page was given (the web view's transient
    // activation): one touch, one opening. A touched click whose redirect was followed carries
    // that touch to where the redirect ends, so the store or browser it reaches still opens.
    // The load-failure alert says "Could not load page. Please try again." over the status bar.
    void linkProcessed(const std::string& url, const std::string& adAction) override;
    void linkNotProcessed(const Foundation::ErrorPtr& error, const std::string& adAction) override;
    void alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex) override;
    void productViewControllerDidFinish(
        const std::shared_ptr<StoreKit::StoreProductViewController>& controller) override;
    // A dimmed cover with a spinner over the view, and its removal.
    void showLoadingView(const std::shared_ptr<UIKit::View>& view);
    void removeLoadingView();
    const std::shared_ptr<UIKit::View>& loadingView() const { return m_loadingView; }

    // What actions ask of the view.
    // A system alert with an empty title, the message and the two buttons; the ad keeps it and
    // answers its buttons with "userConfirmed" (first) and "userCanceled" (second).
    virtual void showAlert(const std::string& message, const std::string& cancelButtonTitle,
                           const std::string& confirmButtonTitle);
    virtual bool openUrlInNativeBrowser(const std::string& url);
    virtual void loadAdFrameWithDelay(int32_t delay, const std::string& frameOffset);
    // A video frame plays its movie on (after the close control paused it); other frames have
    // nothing to resume.
    virtual void resumeFrame();
    virtual bool loadAdFrame(const std::shared_ptr<ZorvelAdFrame>& frame, Foundation::ErrorPtr* error);
    // Units taken from the cache and added to this ad for an offer wall; none when too few.
    virtual std::vector<std::shared_ptr<ZorvelAdUnit>> appendAdUnits(int32_t minimum, int32_t maximum);
    // Forwarded to the view state; collapsing first stops the full-load timer.
    virtual void processExpandAction(const Foundation::Dictionary& params);
    virtual void processCollapseAction();
    // The page is fully loaded (its onload, or the full-load timer): the ready check runs.
    virtual void windowOnLoadCalledAction();
    virtual void openSKAppstore(int64_t appId);

    // What the ad's page may have done for the person who touched it. Whatever a page asks for
    // that a person would see or that leaves a trace (an opening, a click-through, an expansion,
    // a message box, the store, another application) needs the touch the web view was given.
    // Inside a bridge call of the page the call's touch decides: it is taken from the web view
    // once, on the first thing the call needs it for, so that what one tap asks for and the
    // click it makes are one action; a call without a touch gets none of it (the refusal is
    // logged once for the page) and its next call finds the touch gone. Outside a page's call
    // (the SDK's own events running the server's rules, which no page asked for) nothing is
    // refused here.
    bool mayActForPage(std::string_view what);
    // The touch for leaving the application (the system, the store): inside a page's call the
    // call's touch, otherwise the web view's own activation, used up.
    bool takeTouch(std::string_view what);

    // Video frames: the player of the frame shown, and its outcome. Rendering a video frame
    // puts its web view on screen (inline, or in the takeover's own window), fires "rendered"
    // and plays the frame's movie in the web view with a new player; removing the ad stops the
    // movie (the player fires the frame's closing events) and lets the player go. Each outcome
    // logs its line, drops the player and passes the space to the delegate; a takeover that
    // still shows the frame that played is then taken down. Closing a video before it played
    // asks the ad to take down the windows it opened for a takeover.
    const std::shared_ptr<ZorvelVideoPlayer>& videoPlayer() const { return m_videoPlayer; }
    void setVideoPlayer(std::shared_ptr<ZorvelVideoPlayer> player) { m_videoPlayer = std::move(player); }
    virtual void videoDidFinish(const std::string& space);
    virtual void videoDidNotFinish(const std::string& space);

private:
    // After a video's outcome: a takeover still on the frame that played is taken down.
    void endVideoTakeover(const std::shared_ptr<ZorvelVideoPlayer>& player);

    std::string m_adSpace;
    std::weak_ptr<UIKit::View> m_parentView;
    std::vector<std::shared_ptr<ZorvelAdUnit>> m_adUnits;
    std::shared_ptr<ZorvelAdUnit> m_activeAdUnit;
    int32_t m_notificationFlag = -1;
    bool m_displayWhenReady = false;
    bool m_readyForDisplay = false;
    bool m_adRendered = false;
    bool m_mraidAdLoaded = false;
    bool m_isLoadingAdComponents = false;
    std::shared_ptr<ZorvelAdFrame> m_adFrame;
    std::shared_ptr<UIKit::WebView> m_webView;
    std::shared_ptr<UIKit::WebView> m_previousWebView;
    std::shared_ptr<UIKit::AlertView> m_alertView;
    std::shared_ptr<ZorvelAdViewState> m_adViewState;
    std::string m_currentOrientation;
    std::optional<Foundation::Dictionary> m_nextAdFrameWithDelayParams;
    std::shared_ptr<Foundation::Timer> m_nextAdFrameTimer;
    bool m_refreshTimerPaused = true;
    bool m_mraidStatusChecked = false;
    bool m_webViewPrepared = false;
    bool m_windowOnLoadCalled = false;
    std::shared_ptr<UIKit::View> m_loadingView;
    std::shared_ptr<UIKit::View> m_spinner;
    std::shared_ptr<Foundation::Timer> m_loadingTimeout;
    std::shared_ptr<StoreKit::StoreProductViewController> m_storeSheet;
    // The touch a counted click took, kept for the landing of the redirect it started.
    bool m_redirectCarriesTouch = false;
    // The page's bridge call being acted on, and what became of its touch.
    enum class CallTouch { Unasked, Taken, Refused };
    struct PageCall {
        UIKit::WebView* webView;
        CallTouch touch = CallTouch::Unasked;
    };
    std::optional<PageCall> m_pageCall;
    void showLoadFailureAlert();
    std::shared_ptr<ZorvelVideoPlayer> m_videoPlayer;

    // Rendering by binding: a page or markup (1, 2) and a movie (3).
    void renderWebView();
    void renderVideoView();
    // Binding 1 to 3: the page (http or https only) or markup into the web view, or the video's
    // preparation; binding 4: the ad network's view.
    bool displayContentFrame(Foundation::ErrorPtr* error);
    // The view at getFrameForAd of the frame, its web view filling it.
    void placeFrame(const std::shared_ptr<ZorvelAdFrame>& frame);
    virtual bool displayNetworkFrame(Foundation::ErrorPtr* error);

public:
    // The click-through browser, one for all ads (ZorvelAdExternalViewController). A store or
    // application address (detail/StoreLinks.h) leaves for the system through
    // openUrlInNativeBrowser; the browser hands such links to the ad.
    virtual bool openAppStoreUrl(const std::string& url);
    // Shows the request in the browser, made on the first click-through and reused afterwards.
    virtual void openUrlInExternalWebView(const Foundation::URLRequestPtr& request);
    // The browser's window goes and the browser is let go; nothing when there is none.
    static void removeExtAdWindow();
    // A full-screen view over the ad closed: the browser goes and the ad hears "adWillClose";
    // unless its actions told the user or moved on (another frame or unit), the takeover goes.
    void externalAdDidClose() override;

    // The web side of frames of binding 1 and 2 (ZorvelAdWebView.cpp): the ad view is its web
    // view's delegate. Each load start puts the scripts into the page (ZorvelAdScripts: the
    // template engine when the frame has template data, the bridge, the MRAID object, the data
    // and the onload hook); a finished load renders the body as a template with the data
    // (retried once after 1.0 s) and starts the 2.0 s full-load timer. The frame is ready once it
    // is prepared and fully loaded (the page's onload or the timer) and the MRAID check ran.
    // The navigation policy reads bridge calls ("zorvel://zorvelcall?event=...", only from the
    // web view's own main page; each answered with callComplete()), fires their events and acts
    // on their results; a link the user taps opens the click-through browser.
public:
    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(UIKit::WebView& webView) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;
    // A page stopped for good (its budget spent) lets the events of its frame that no rule marked
    // for upload go; the ad keeps its last picture and its marked events.
    void webViewDidStopPage(UIKit::WebView& webView, const std::string& reason) override;
    void retryUpdateBodyWithCompiledHoganInWebView(UIKit::WebView& webView);
    void postHoganCompleteWebViewDidFinishLoad(UIKit::WebView& webView);
    // Ready once prepared, fully loaded and MRAID-checked; nothing once ready.
    void processWebViewFullLoadComplete();
    // Whether the page loaded a script of its own ending in "mraid.js"; otherwise the injected
    // MRAID object is switched off.
    void setMraidStatus();
    // Whether the current frame's content is new to the web view; `record` keeps its GUID.
    bool isWebViewNewAdRequest(bool record);
    // Tells the page's MRAID object the view state ("hidden", "default", "expanded").
    virtual void reportCurrentViewStateToAd();
    // A takeover page takes its content's height; the previous frame's web view goes.
    void prepareWebView();
    // The template data of a combinable unit at its first frame: every unit's current content.
    std::string adComponentsContent() const;
    int32_t webViewLoading() const { return m_webViewLoading; }
    const std::optional<std::string>& webviewGuid() const { return m_webviewGuid; }
    bool mraidStatusChecked() const { return m_mraidStatusChecked; }
    bool webViewPrepared() const { return m_webViewPrepared; }
    bool windowOnLoadCalled() const { return m_windowOnLoadCalled; }
    const std::shared_ptr<Foundation::Timer>& mraidLoadTimeoutTimer() const
    {
        return m_mraidLoadTimeoutTimer;
    }
    // Keeps the timer, invalidating a previous one still running.
    void setMraidLoadTimeoutTimer(std::shared_ptr<Foundation::Timer> timer);

private:
    // A bridge call's event fired and its results acted on; the navigation's answer.
    bool processBridgeCall(UIKit::WebView& webView, const ZorvelBridgeCall& call);
    // Fails the frame with the error (112 to 114) unless "renderFailed" handles it.
    void failRender(const Foundation::ErrorPtr& error);
    // Sets the page's body from its template (the render or its retry); the page's answer.
    std::string renderBody(UIKit::WebView& webView, std::string_view script);
    int32_t m_webViewLoading = 0;
    // The frame's page was rendered from its template and prepared (once a frame load): the
    // loads its own frames start and finish later put nothing into the page again, render
    // nothing again and reload none of them. Until then a page with template data loads no
    // frame: the render makes them anew.
    bool m_pageHandled = false;
    // The body was set from the template on this turn: the frames it holds are offered next.
    bool m_renderingBody = false;
    // A failure of the frame load was reported: those after it (its page failing again and
    // again) are not.
    bool m_loadFailureReported = false;
    std::optional<std::string> m_webviewGuid;
    std::shared_ptr<Foundation::Timer> m_mraidLoadTimeoutTimer;
    std::shared_ptr<Foundation::Timer> m_hoganRetryTimer;

public:
    // Network frames (binding 4): the plug-in that serves the frame (found by the frame's
    // content when it is shown, kept until the ad goes or a render failure drops it) and what
    // the plug-in reports back.
    const std::shared_ptr<ZorvelAdNetworkBasePlugin>& networkPlugin() const { return m_networkPlugin; }
    void setNetworkPlugin(std::shared_ptr<ZorvelAdNetworkBasePlugin> plugin)
    {
        m_networkPlugin = std::move(plugin);
    }
    // The plug-in puts its ad on screen; an inline frame adds the web view.
    void renderNetworkView();
    // The network's ad is on screen: an inline frame adds the web view; "rendered".
    virtual void processRendered();
    // The delegate hears of the click; "clicked".
    virtual void processClick();
    void reportClick();
    // "renderFailed" with "maxAds": true when its actions moved on (another frame, a redirect,
    // the user told, the next unit with status "ok"); the next unit drops the plug-in (after
    // cleanupAdView) and this pending ad. Unhandled, the takeover windows go and, when asked,
    // the delegate hears spaceDidFailToRender (rendered before) or spaceDidFailToReceiveAd.
    virtual bool processRenderFailure(const Foundation::ErrorPtr& error, bool sendReport);
    // "adClosed", the space deregistered and, unless a takeover, a new ad asked for it.
    virtual bool processAdNetworkErrorAfterAdRendered();

private:
    std::shared_ptr<ZorvelAdNetworkBasePlugin> m_networkPlugin;

    // Full-screen takeovers: one controller for all ads shows the takeover frame now on screen
    // (takeover/: presented modally from the parent view controller, ZorvelAdMraidViewController
    // for pages with their own MRAID script, ZorvelAdViewController otherwise; without a parent
    // view controller the window-based ones, which put the ad into a window of their own).
public:
    // The container given as a view controller (its view is the parent view), which takeovers
    // and plug-ins present from.
    virtual std::shared_ptr<UIKit::ViewController> parentViewController() const
    {
        return m_parentViewController.lock();
    }
    static std::shared_ptr<IZorvelAdViewController> takeoverController();
    static void setTakeoverController(std::shared_ptr<IZorvelAdViewController> controller);
    // The takeover controller takes itself off the screen and is let go; nothing when there is
    // none, so twice is harmless.
    static void removeWindow();
    // Shows this ad's takeover frame: in the takeover controller when one is up, otherwise in a
    // new one, chosen as above; a video takeover always goes into a window of its own.
    void showTakeover();

private:
    std::weak_ptr<UIKit::ViewController> m_parentViewController;
};
