// The view that shows one rich-media ad. It fetches the ad's HTML itself, wraps it with the four
// injected scripts, loads the page into its web view, runs the ready sequence of script calls
// when every frame has loaded, reads the page's own answer about what it is ("GetCdError();" and
// the outcome table: received, house ad, failed, nothing), reports it through the CadrelleAd's
// delegate (once per ad load, however many of the page's frames finish; what they fail is theirs,
// never the ad's, and a load of its page that its own navigation cancelled, such as a reload, is no
// failure and no new load; a page stopped for good before its ready sequence fails the ad load,
// saying why in the kit's log), and reloads on a timer while the user can see it (the visibility walk: active
// application, key window, still in its slot, nothing hiding or covering its band). Navigation
// stays under its control: command URLs go to the bridge, a tapped link opens the kit's browser
// (CdAdClicked), and the page going to an address ending in "cadrelle-skip" closes a full-screen
// ad.
//
// The controller makes it and attaches itself (setCdAdViewController) before loadUrl. A page
// that answers nothing to "GetCdCid();" leaves the client id as it was, and a movie the page
// plays full screen is no failed page. The ad answer is read under a body and a time limit; the
// request reports to the view weakly and ends with it. Main-thread object, made with create<T>.
//
// The view keeps the page's life (request, assembly, ready sequence, outcome, navigation) and
// owns three parts it forwards to: the rich-media states (detail/CdAdStates), the reload cycle
// (detail/CdAdReloadCycle) and the calendar and video (detail/CdAdMedia).
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLConnectionDelegate.h"
#include "platform/uikit/AlertViewDelegate.h"
#include "platform/uikit/View.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/cadrelle/CdJavascriptBridgeDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CadrelleAdDelegate;
class CdAdMedia;
class CdAdStates;
class CdAdReloadCycle;
class CdAdViewController;
class CdJavascriptBridge;
class UIExpandedViewControler;
namespace UIKit {
class Button;
}
namespace EventKit {
class Event;
} // namespace EventKit

// -1 hidden, 0 default, 1 resized, 2 expanded.
using CdAdViewState = int32_t;

class CdAdView : public Foundation::Named<CdAdView, "CdAdView", UIKit::View>,
                 public UIKit::WebViewDelegate,
                 public Foundation::URLConnectionDelegate,
                 public CdJavascriptBridgeDelegate,
                 public UIKit::AlertViewDelegate {
public:
    // What an ad answer may be: a creative's HTML with its inline scripts and styles.
    static constexpr uint64_t AdBodyLimit = 1024 * 1024;
    static constexpr std::chrono::seconds AdTimeLimit{30};
    // The placeholder number of the "sms:" and "tel:" probes.
    static constexpr const char* ProbeNumber = "5555555555";

    // initWithFrame:
    explicit CdAdView(const CoreGraphics::Rect& frame);
    // initExpanded:withAdButton: the expanded copy an expand with an address shows over the
    // application (withAdButton: the ad draws its own close). It is in the key window and loading
    // when it comes back; the controller attaches itself right after.
    static std::shared_ptr<CdAdView> initExpanded(const Foundation::URL& url, bool withAdButton);
    ~CdAdView() override;

    std::shared_ptr<CdAdViewController> cdAdViewController() const { return m_cdAdViewController.lock(); }
    // Attaches the controller, whose required ad size (when given) becomes the ad's size: the
    // size it keeps while its page tells none (a page stopped for running away, or silent).
    void setCdAdViewController(std::weak_ptr<CdAdViewController> controller);

    void initWebView();
    void loadUrl(const std::optional<Foundation::URL>& url);
    // Loads the empty page with no base URL.
    void clearWebView();
    void supportsChange(const std::string& feature, UIKit::WebView& webView);
    void openBrowser(const Foundation::URL& url) override;
    CoreGraphics::Rect setupAlignment(const CoreGraphics::Rect& container, CoreGraphics::Size size) const;
    int currentOrientationDegree() const;
    CoreGraphics::Rect rectAccordingToOrientation(const CoreGraphics::Rect& rect) const override;
    CoreGraphics::Rect returnMaxRectByOrientation() const;
    void setFrame(const CoreGraphics::Rect& frame) override;
    void setJavascriptDefaultFrame(const CoreGraphics::Rect& frame);
    void clearNotifications();

    // The reload cycle (carried out by the view's CdAdReloadCycle) and rotation.
    void initReload();
    void reload();
    void windowDidBecomeKey();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void didRotate();
    void didChangeStatusBarOrientation();
    // The movie player's full-screen notifications (the rich-media part acts on them).
    void videofullScreen(const Foundation::Notification& notification);
    void videoExit(const Foundation::Notification& notification);

    const std::shared_ptr<UIKit::WebView>& cdWebView() const { return m_cdWebView; }
    const std::string& error() const { return m_error; }
    const std::shared_ptr<Foundation::Timer>& cdTimer() const;
    // Invalidates a still-valid previous timer before keeping the new one (null allowed).
    void setCdTimer(std::shared_ptr<Foundation::Timer> timer);
    CoreGraphics::Rect wvFrame() const { return m_wvFrame; }
    void setWvFrame(const CoreGraphics::Rect& frame) { m_wvFrame = frame; }
    bool screenActive() const;
    const std::optional<Foundation::URL>& baseUrl() const { return m_baseUrl; }
    int loadBalance() const { return m_loadBalance; }
    void setLoadBalance(int balance) { m_loadBalance = balance; }
    CdAdViewState currentState() const { return m_currentState; }
    void setCurrentState(CdAdViewState state) { m_currentState = state; }
    bool isExpanded() const { return m_isExpanded; }
    void setIsExpanded(bool expanded) { m_isExpanded = expanded; }
    double adWidth() const { return m_adWidth; }
    double adHeight() const { return m_adHeight; }
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment) { m_alignment = alignment; }
    const Foundation::URLConnectionPtr& connection() const { return m_connection; }
    const std::shared_ptr<CdJavascriptBridge>& cdJavascriptBridge() const { return m_cdJavascriptBridge; }

    // The rich-media states, carried out by the view's CdAdStates.
    void showAd(UIKit::WebView& webView) override;
    void hideAd(UIKit::WebView& webView) override;
    void expandTo(const std::optional<Foundation::URL>& url, bool withAdButton,
                  UIKit::WebView& webView) override;
    void closeAd(UIKit::WebView& webView) override;
    void resizeToWidth(float width, float height, UIKit::WebView& webView) override;
    bool mraidResizeToWidth(float width, float height, const std::string& customPosition, float xOffset,
                            float yOffset, bool allowOffscreen, UIKit::WebView& webView) override;
    CoreGraphics::Rect defaultAdSize() const override;
    void changeOrientation(bool allow, const std::string& force) override;
    // The close controls the kit draws: the region of an MRAID resize and the expansion's button.
    void addCloseRegionButton(const std::string& position);
    void closeResized();
    void closeExpanded();
    void closeFullScreen();
    const std::shared_ptr<UIExpandedViewControler>& containerController() const;
    // The calendar and video, carried out by the view's CdAdMedia.
    void addEventToCalenderForDate(const CdCalendarEventObject& event) override;
    void playVideo(const Foundation::URL& url) override;
    void playVideo(const Foundation::URL& url, UIKit::WebView& webView) override;
    // The calendar's confirmation (tag 100) and what the ad's video plays in.
    void showEventAlert(const std::shared_ptr<EventKit::Event>& event);
    void alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex) override;
    const std::shared_ptr<UIKit::WebView>& videoWebView() const;

    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(UIKit::WebView& webView) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;
    void webViewDidStopPage(UIKit::WebView& webView, const std::string& reason) override;

    void didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                            const Foundation::URLResponsePtr& response) override;
    void didReceiveData(const Foundation::URLConnectionPtr& connection,
                        const Foundation::Data& data) override;
    void didFailWithError(const Foundation::URLConnectionPtr& connection,
                          const Foundation::ErrorPtr& error) override;
    void didFinishLoading(const Foundation::URLConnectionPtr& connection) override;

protected:
    void didCreate() override;

private:
    // The states are a part of the view: they work its fields and views as its own methods did.
    friend class CdAdStates;

    // Sends the callback to the CadrelleAd's delegate (nothing once the ad or its delegate is gone).
    void tell(void (CadrelleAdDelegate::*callback)()) const;
    // The reload cycle's: the controller's reload is at least 1 s and no fallback ad is showing
    // instead; a reload timer of `seconds`.
    bool reloadingIsOn() const;
    void startReloadTimer(double seconds);
    // A failed ad request or page: CdAdFailed and the close or retry the view's kind calls for,
    // once per ad load.
    void adFailed(bool retry);
    // True the first time in the ad load (the failure is this caller's to tell).
    bool takeFailure();
    // The page was stopped for good: logged with `reason`, and the ad load's failure when it had
    // told nothing yet.
    void pageStopped(const std::string& reason);
    void observeMovies();
    void assemblePage();
    void readySequence(UIKit::WebView& webView, CdAdViewController& controller);

    Foundation::NotificationCenter::Observer m_rotationObserver;
    bool m_generatingOrientation = false;
    std::weak_ptr<CdAdViewController> m_cdAdViewController;
    std::shared_ptr<UIKit::WebView> m_cdWebView;
    std::string m_error;
    CoreGraphics::Rect m_wvFrame;
    Foundation::Data m_httpResponseData;
    int64_t m_httpResponseLength = 0;
    std::shared_ptr<CdJavascriptBridge> m_cdJavascriptBridge;
    CdAdViewState m_currentState = 0;
    bool m_isExpanded = false;
    std::optional<Foundation::URL> m_baseUrl;
    int m_loadBalance = 0;
    bool m_didFail = false;
    // A failure of this ad load was told (CdAdFailed at most once per loadUrl).
    bool m_failureTold = false;
    // The ready sequence ran for the page loaded last (once per ad load).
    bool m_pageMadeReady = false;
    // The stop for good of the page loaded last was logged.
    bool m_pageStopTold = false;
    double m_adWidth = 0;
    double m_adHeight = 0;
    int m_alignment = 8;
    Foundation::URLConnectionPtr m_connection;
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
    std::vector<Foundation::NotificationCenter::Observer> m_movieObservers;
    std::unique_ptr<CdAdStates> m_states;
    std::shared_ptr<CdAdMedia> m_media;
    std::shared_ptr<CdAdReloadCycle> m_reloadCycle;
};
