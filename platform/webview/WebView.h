// A view that shows web pages (UIWebView): its main frame (WebKit::WebFrame) loads requests
// and documents the application gives, runs the pages' scripts, keeps the history and asks
// the delegate about every navigation (and tells it each frame's load, a child frame's failure
// as the end of that frame's load: WebViewDelegate); the view shows the page laid out at its
// width inside its scroll view (the first subview), whose content size is the page's, and
// passes a tap on the page to the element under the finger (a link then navigates as "link
// clicked"). A web view that is never put in a window loads and runs scripts all the same.
//
// Its pages see the web user agent of the device profile ("Mozilla/5.0 (iPad; CPU OS 6_1
// like Mac OS X) AppleWebKit/536.26 (KHTML, like Gecko) Mobile/10B141"), or what the
// application registered under the user default "UserAgent"; their requests carry it too.
// The page's viewport is the view's bounds; its orientation is the status bar's. What the pages
// changed in their localStorage is written at once when the application goes to the background or
// terminates (WebKit::LocalStorage writes it a moment after a change otherwise).
//
// A page stopped for good (WebKit::WebFrame::stopForGood: it ran away or spent its frame tree's
// budget) is told to the delegate once (webViewDidStopPage, with the reason), after the failure of
// the load under way it ended, which fails as cancelled naming the reason
// (WebKit::pageStoppedReason); the page stays shown as it was left.
//
// Transient activation, modelled on the web's user activation: a tap that ends on the page gives
// the frame under the finger one (and the frames above it of its own origin; a child frame's page
// lies in its iframe's box, and the tap goes to the element under the finger there), which lasts
// TransientActivationDuration and which the first opening that takes it uses up
// (WebKit::WebFrame). Whatever a page may do only for the user who touched it (leave the page for
// another scheme, a store, a composer, a call, a new window, an in-app browser, a click counted
// with its trackers) takes one first (consumeTransientActivation), so one touch opens one thing,
// once, and a page that asks again (or never was touched) is refused. The activation asked about
// is that of the frame whose page asked for the navigation being offered (for a redirect, the
// frame it navigates), else the main frame's: so a frame of another origin opens nothing for a
// touch of the page around it. A page's request for a new window (window.open, a link to
// "_blank"), which here becomes the main frame's next page, needs one of its own frame too; the
// delegate's opening for it takes it. A child frame's, and a child frame's setting of the location
// of the window at the top (top.location, which a frame of another origin may do only on a touch
// of its own), is offered as a link click that isNewWindowFromChildFrame tells apart: what someone
// else's frame chose would take the page's place, so an ad's delegate opens it as the ad's click,
// never in the ad; let load here, the load is that touch's opening and takes it. A new page starts
// without one.
//
// The main frame, the scroll view and the page's view in it are built-in parts, and the frame
// and the page's view reach the web view weakly: web views are made with Object::create.
// When the page changes (a new page, a script changing it) the page's view marks itself for
// display, so its window's display pass follows the page.
//
//     auto web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
//     web->setDelegate(delegate);
//     web->loadHTMLString("<p>Привет</p>", std::nullopt);
//
// A main-frame navigation to a movie (an answer of a video type, or an address of a movie
// file) is not shown in the page: the movie player (MediaPlayer::MoviePlayerController) plays
// it full screen in a window of its own over the interface. One that a page asked for (a link,
// a script, a form, a new window, a redirect of these) plays only for a touch of the page, whose
// transient activation it uses up, whatever mediaPlaybackRequiresUserAction() says (that lets a
// page's media play inline; a movie covers the application): one touch, one movie. Without one the page stays
// as it was, the refusal is logged once for the page, and the delegate hears nothing more when the address
// told it, or the load fail with WebKit::WebKitErrorFrameLoadInterruptedByPolicyChange (102) when only the
// answer's type did. The application's own loads play as they are. While a movie plays, the view posts
// MediaPlayer::InlineMoviePlayerDidEnterFullscreenNotification with the player as the object,
// the delegate hears the load fail with WebKit::WebKitErrorPlugInWillHandleLoad (204) and the
// page shown stays as it was. When the movie ends, fails or the user leaves it (Done), the
// view posts InlineMoviePlayerDidExitFullscreenNotification with the player, takes the
// player's view away (unless someone moved it elsewhere) and lets the player go.
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLRequest.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/View.h"
#include "platform/webkit/FrameHost.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebViewDelegate.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace MediaPlayer {
class MoviePlayerController;
}

namespace WebKit {
class Element;
} // namespace WebKit

namespace UIKit {

class Window;

namespace detail {
class WebViewDocumentView;
}

using DataDetectorTypes = unsigned;
inline constexpr DataDetectorTypes DataDetectorTypeNone = 0;
inline constexpr DataDetectorTypes DataDetectorTypePhoneNumber = 1u << 0;
inline constexpr DataDetectorTypes DataDetectorTypeLink = 1u << 1;
inline constexpr DataDetectorTypes DataDetectorTypeAddress = 1u << 2;
inline constexpr DataDetectorTypes DataDetectorTypeCalendarEvent = 1u << 3;
inline constexpr DataDetectorTypes DataDetectorTypeAll = ~0u;

class WebView : public Foundation::Named<WebView, "UIWebView", View>, private WebKit::FrameHost {
public:
    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadRequest(const Foundation::URLRequestPtr& request);
    // loadHTMLString:baseURL:
    void loadHTMLString(std::string string, std::optional<Foundation::URL> baseURL);
    // loadData:MIMEType:textEncodingName:baseURL:
    void loadData(const Foundation::Data& data, std::string mimeType, std::string textEncodingName,
                  std::optional<Foundation::URL> baseURL);
    Foundation::URLRequestPtr request() const;
    bool isLoading() const;
    void stopLoading();
    // Ends the page shown for good, as its owner does when the page is closed, dismissed,
    // replaced or let go (an ad that went away): its loads, timers, fetches and scripts stop
    // with those of its frames, and the page and its frames are let go, so nothing it scheduled
    // runs and nothing it asks for reaches the delegate again. Stopping alone (stopLoading)
    // ends loads, not a page that has loaded and runs on. The view is left empty and without
    // history (transient activation gone too); a later load by the owner starts afresh. It may
    // be called from inside the delegate's calls (a navigation being offered then is refused).
    void closePage();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    // Runs `script` in the main frame's page now: the result's string form, "" for undefined,
    // null and errors.
    std::string stringByEvaluatingJavaScriptFromString(std::string_view script);
    // The same evaluation, telling a failure (outcome.ok false: a thrown error or a syntax
    // error in outcome.error, or a limit that stopped it) from an empty answer. Bridges use it.
    WebKit::ScriptOutcome evaluateScript(std::string_view script);
    // Whether `request`, which this view is offering its delegate now (asked from inside
    // webViewShouldStartLoadWithRequest), was started by the view's own main page: the page
    // the application loaded into it and still shown, not a child frame's page nor a page that
    // a link, a script or a redirect went to (WebKit::WebFrame::isStartedByOwnMainPage). A
    // script bridge takes a command only when it is. False outside the delegate's call.
    bool isStartedByOwnMainPage(const Foundation::URLRequestPtr& request) const;
    // Whether `request`, which this view is offering its delegate now, would navigate the main
    // frame (a load of its own, a link, a script, a redirect, a new window), not load a child
    // frame. Only such navigations move what the page is. False outside the delegate's call.
    bool isMainFrameNavigation(const Foundation::URLRequestPtr& request) const;
    // Whether `request`, which this view is offering its delegate now, is a child frame's page's
    // request to move the main frame (a new window: window.open, a link to "_blank"; or the top
    // window's location set from a frame), so what a frame of the page chose would replace the page
    // around it. It comes only for a touch of that frame (its own transient activation, which
    // hasTransientActivation reads while it is offered) and is offered as a link click. False
    // outside the delegate's call.
    bool isNewWindowFromChildFrame(const Foundation::URLRequestPtr& request) const;

    static constexpr std::chrono::milliseconds TransientActivationDuration =
        WebKit::WebFrame::TransientActivationDuration;
    // Native code acting for the user who touched the view gives its main frame a transient
    // activation (a touch of the page gives it to the frame touched).
    void notifyUserActivation();
    // The activation of the frame whose page asked for the navigation offered now, else the main
    // frame's.
    bool hasTransientActivation() const;
    // Takes that activation for `opening` (what the page asked for, for the log: "leaving the
    // page for tel:555"): true when there was one, which is then used up. Without one, false, and
    // the refusal is logged once for the page shown (logOncePerPage).
    bool consumeTransientActivation(std::string_view opening);
    // The view's activations are gone (a new ad is shown in it).
    void clearTransientActivation();
    // Logs `line` unless a line of the same `kind` was logged for the page shown: what a page
    // repeats and gets refused writes one line, not one per attempt (WebKit::WebFrame's helper).
    void logOncePerPage(std::string_view kind, const std::string& line);
    // Writes a line the page shown caused to the log (a bridge's word on a message it sent, on
    // a call it made wrongly): through the page's repeated-line limiter, with its console
    // lines (WebKit::Page::logPageLine), so a page that calls in a storm cannot flood the log.
    // Every script bridge logs what a page's messages make it say this way.
    void logPageLine(std::string_view line) const;

    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool scales) { m_scalesPageToFit = scales; }
    DataDetectorTypes dataDetectorTypes() const { return m_dataDetectorTypes; }
    void setDataDetectorTypes(DataDetectorTypes types) { m_dataDetectorTypes = types; }
    bool allowsInlineMediaPlayback() const { return m_allowsInlineMediaPlayback; }
    void setAllowsInlineMediaPlayback(bool allows) { m_allowsInlineMediaPlayback = allows; }
    bool mediaPlaybackRequiresUserAction() const { return m_mediaPlaybackRequiresUserAction; }
    void setMediaPlaybackRequiresUserAction(bool required) { m_mediaPlaybackRequiresUserAction = required; }
    bool mediaPlaybackAllowsAirPlay() const { return m_mediaPlaybackAllowsAirPlay; }
    void setMediaPlaybackAllowsAirPlay(bool allows) { m_mediaPlaybackAllowsAirPlay = allows; }
    const std::shared_ptr<ScrollView>& scrollView() const { return m_scrollView; }
    // The movie playing full screen for this view's page, or none.
    const std::shared_ptr<MediaPlayer::MoviePlayerController>& moviePlayer() const { return m_movie.player; }

    // The web user agent of the current device profile.
    static std::string defaultUserAgent();
    // What the pages and their requests carry: the user default "UserAgent" when set.
    static std::string userAgent();

    // The bounds every page of this view lives within (the page host's defaults, see
    // WebKit::PageLimits); a host that shows pages of its own may set tighter ones, for the pages
    // and loads that start afterwards.
    const WebKit::PageLimits& pageLimits() const { return m_pageLimits; }
    void setPageLimits(const WebKit::PageLimits& limits) { m_pageLimits = limits; }
    // The address the log names the main frame's page by when it was loaded from a string without
    // a base (pages loaded from then on): where its host had the markup from.
    void setMarkupSourceAddress(std::string address) { m_markupSourceAddress = std::move(address); }

    // The main frame (its page, history and child frames).
    WebKit::WebFrame& mainFrame() const { return *m_mainFrame; }
    // Where the first link whose text holds `text` lies on the page, in this view's coordinates
    // (the touch driver taps it).
    std::optional<Rect> rectOfLink(std::string_view text) const override;
    // Where an element of the page shown lies, in this view's coordinates; none when it takes
    // no room.
    std::optional<Rect> rectOfElement(const WebKit::Element& element) const;

    // The page's laid-out size, at least as wide as the view.
    Size sizeThatFits(Size size) const override;
    void setFrame(const Rect& frame) override;
    void setBounds(const Rect& bounds) override;
    void layoutSubviews() override;
    // "url" and "title" of the page shown.
    void describe(Foundation::Dictionary& facts) const override;

protected:
    // Makes the main frame and the page's view, and puts the scroll view in the web view.
    void didCreate() override;

private:
    // FrameHost: the delegate's five calls (a child frame's failure told as its load's end), and
    // the page's settings from the view.
    bool frameShouldStartLoad(WebKit::WebFrame& frame, const Foundation::URLRequestPtr& request,
                              WebKit::NavigationType type, const WebKit::NavigationStarter& starter) override;
    void frameDidStartLoad(WebKit::WebFrame& frame) override;
    void frameDidFinishLoad(WebKit::WebFrame& frame) override;
    void frameDidFailLoad(WebKit::WebFrame& frame, const Foundation::ErrorPtr& error) override;
    void frameDidFailBeforeLoad(WebKit::WebFrame& frame, const Foundation::ErrorPtr& error,
                                bool offered) override;
    void frameDidCommitPage(WebKit::WebFrame& frame) override;
    void frameDidStopForGood(WebKit::WebFrame& frame, const std::string& reason) override;
    void frameNeedsDisplay(WebKit::WebFrame& frame) override;
    WebKit::PageSettings pageSettings(const WebKit::WebFrame& frame) const override;
    // The main frame's page scrolls with the scroll view: its content offset (or where its script
    // asked it to go, until the view has gone there on the next turn).
    CoreGraphics::Point frameScrollPosition(const WebKit::WebFrame& frame) const override;
    void frameScrollsTo(WebKit::WebFrame& frame, CoreGraphics::Point position) override;
    // Shown: in a window, with nothing on the way up hidden.
    bool frameIsShown(const WebKit::WebFrame& frame) const override;
    // A page's media plays inline for a touch of the frame, or always when the view does not ask
    // for the person's action (mediaPlaybackRequiresUserAction).
    bool frameMayPlayMedia(WebKit::WebFrame& frame) override;
    bool frameMayOpenNewWindow(WebKit::WebFrame& frame, const std::string& url) override;
    // A page's movie plays full screen only for a touch of the page, which it uses up.
    bool frameMayPlayMovie(WebKit::WebFrame& frame, const std::string& url,
                           const WebKit::NavigationStarter& starter) override;
    void framePlaysMovie(WebKit::WebFrame& frame, const std::string& url) override;
    // A new main frame, empty, whose host is this view.
    std::shared_ptr<WebKit::WebFrame> makeMainFrame();
    // Ends the movie playing (if any): the exit notification, its window hidden.
    void endMovie();
    // Logs, once for the page shown, that `opening` was refused for want of a touch.
    void logRefusedOpening(std::string_view opening);
    // The frame whose activation an opening asked for now takes (hasTransientActivation).
    WebKit::WebFrame& activationFrame() const;

    void viewportChanged();
    // The page's picture changed: lay out and draw again.
    void pageChanged();

    std::weak_ptr<WebViewDelegate> m_delegate;
    // The request being offered to the delegate now, whether the own main page started it and
    // whether it navigates the main frame.
    struct Offered {
        Foundation::URLRequestPtr request;
        bool byOwnMainPage = false;
        bool mainFrame = false;
        // A child frame's page asked for it to move the main frame (a new window).
        bool byChildFrame = false;
        // Whose touch an opening for it takes: the frame of the page that asked for it, else the
        // frame it navigates.
        std::weak_ptr<WebKit::WebFrame> activationFrame;
    };
    std::optional<Offered> m_offered;
    std::shared_ptr<WebKit::WebFrame> m_mainFrame;
    std::shared_ptr<ScrollView> m_scrollView;
    std::shared_ptr<detail::WebViewDocumentView> m_documentView;
    Foundation::NotificationCenter::Observer m_orientationObserver;
    struct Movie {
        std::shared_ptr<MediaPlayer::MoviePlayerController> player;
        std::shared_ptr<Window> window;
        Foundation::NotificationCenter::Observer finished;
    };
    Movie m_movie;
    Size m_viewport;
    // Where the page's script asked its view to scroll, until the scroll view is there.
    std::optional<CoreGraphics::Point> m_scrollAsked;
    WebKit::PageLimits m_pageLimits;
    std::string m_markupSourceAddress;
    DataDetectorTypes m_dataDetectorTypes = DataDetectorTypePhoneNumber;
    bool m_scalesPageToFit = false;
    bool m_allowsInlineMediaPlayback = false;
    bool m_mediaPlaybackRequiresUserAction = true;
    bool m_mediaPlaybackAllowsAirPlay = true;
};

} // namespace UIKit
