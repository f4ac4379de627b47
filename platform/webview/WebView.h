// A view that shows web pages (UIWebView): its main frame (WebKit::WebFrame) loads requests
// and documents the application gives, runs the pages' scripts, keeps the history and asks
// the delegate about every navigation; the view shows the page laid out at its width inside
// its scroll view (the first subview), whose content size is the page's, and passes a tap on
// the page to the element under the finger (a link then navigates as "link clicked"). A web
// view that is never put in a window loads and runs scripts all the same.
//
// Its pages see the web user agent of the device profile ("Mozilla/5.0 (iPad; CPU OS 6_1
// like Mac OS X) AppleWebKit/536.26 (KHTML, like Gecko) Mobile/10B141"), or what the
// application registered under the user default "UserAgent"; their requests carry it too.
// The page's viewport is the view's bounds; its orientation is the status bar's.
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
// Main-thread objects.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLRequest.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/View.h"
#include "platform/webkit/FrameHost.h"
#include "platform/webview/WebViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace WebKit {
class Element;
class WebFrame;
} // namespace WebKit

namespace UIKit {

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

    // The web user agent of the current device profile.
    static std::string defaultUserAgent();
    // What the pages and their requests carry: the user default "UserAgent" when set.
    static std::string userAgent();

    // The bounds every page of this view lives within (the page host's defaults, see
    // WebKit::PageLimits); a host that shows pages of its own may set tighter ones, for the pages
    // and loads that start afterwards.
    const WebKit::PageLimits& pageLimits() const { return m_pageLimits; }
    void setPageLimits(const WebKit::PageLimits& limits) { m_pageLimits = limits; }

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
    // FrameHost: the delegate's four calls, and the page's settings from the view.
    bool frameShouldStartLoad(WebKit::WebFrame& frame, const Foundation::URLRequestPtr& request,
                              WebKit::NavigationType type, const WebKit::NavigationStarter& starter) override;
    void frameDidStartLoad(WebKit::WebFrame& frame) override;
    void frameDidFinishLoad(WebKit::WebFrame& frame) override;
    void frameDidFailLoad(WebKit::WebFrame& frame, const Foundation::ErrorPtr& error) override;
    void frameDidCommitPage(WebKit::WebFrame& frame) override;
    void frameNeedsDisplay(WebKit::WebFrame& frame) override;
    WebKit::PageSettings pageSettings(const WebKit::WebFrame& frame) const override;

    void viewportChanged();
    // The page's picture changed: lay out and draw again.
    void pageChanged();

    std::weak_ptr<WebViewDelegate> m_delegate;
    // The request being offered to the delegate now, and whether the own main page started it.
    struct Offered {
        Foundation::URLRequestPtr request;
        bool byOwnMainPage = false;
    };
    std::optional<Offered> m_offered;
    std::shared_ptr<WebKit::WebFrame> m_mainFrame;
    std::shared_ptr<ScrollView> m_scrollView;
    std::shared_ptr<detail::WebViewDocumentView> m_documentView;
    Foundation::NotificationCenter::Observer m_orientationObserver;
    Size m_viewport;
    WebKit::PageLimits m_pageLimits;
    DataDetectorTypes m_dataDetectorTypes = DataDetectorTypePhoneNumber;
    bool m_scalesPageToFit = false;
    bool m_allowsInlineMediaPlayback = false;
    bool m_mediaPlaybackRequiresUserAction = true;
    bool m_mediaPlaybackAllowsAirPlay = true;
};

} // namespace UIKit
