// The navigation policy of every SDK web view and its load notifications. Each request the page
// (or the application) wants to load is judged here; the first rule that applies decides:
//   - no URL: refused;
//   - the publisher-toolbar marker URL: refused, and the page's attempt logged; the toolbar
//     opens only from the creative-information dialog's button (openPublisherToolbar), so a
//     page cannot send its text out through it;
//   - a web view that is no HVXWebView: allowed;
//   - the opener is pointed at the web view and its controller; a clicked link that only
//     jumps within the page (same URL up to the "#") is refused; a clicked http(s) link in an
//     MRAID ad opens the in-app browser (any orientation) instead;
//   - a gmsg URL: refused, and, when the web view's own main page sent it (not a child
//     frame's page, not a page the view was navigated to since), "didReceiveWebAction" is
//     posted, the message is offered to every handler in order, and one that no handler
//     claims is re-posted on the SDK's notification center on a later turn, named after the
//     message, with the web view as object. A gmsg URL from any other sender, or past the
//     bridge's bounds, is dropped and logged once per page (UIKit::WebViewBridge): a page must
//     not speak for the SDK's own pages;
//   - otherwise "didReceiveWebAction" is posted (not for an "other" navigation to the root);
//     "mailto" and "sms" go to the opener's composers and any unknown scheme to openApp, all
//     refused in the page (the opener acts only on a touch of the ad: HVXOpener); "file" only
//     with allowFileAccess, "about" allowed; an "http"/"https" new window that a child frame's
//     page asked for (on a touch of that frame) would put what someone else's frame chose in the
//     ad's place: it is the ad's click instead (loadsChildFramesWindow), never loaded here; any
//     other "http"/"https" navigation is allowed, and made the web view's page URL (with its ad
//     URL stash entry) when it navigates the main frame: a child frame's page is someone else's,
//     and the ad's "mraid.js" is asked for under the ad's own page.
// Load notifications on the SDK's center, object the web view: "webViewDidFinishLoad" on the
// first finished load only (hasLoadedAtLeastOnce), "webViewDidFailLoad" on every failure.
//
// Handlers: a delegate made with Handlers::None has none and keeps none (the core script's
// hidden page, whose messages only its controller may read, and the in-app browser, which
// honours none); Handlers::Standard is the ad pages' delegate: the opener's handler, then the
// default handler, to which the subclasses add theirs.
//
// Main-thread object.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/webview/WebViewBridge.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/hvx/bridge/HVXGMSGHandler.h"
#include "sdk/hvx/views/HVXOpenerInterface.h"

#include <memory>
#include <vector>

class HVXOpenerGMSGHandler;

class HVXWebViewDelegate : public Foundation::Named<HVXWebViewDelegate, "HVXWebViewDelegate">,
                           public UIKit::WebViewDelegate {
public:
    enum class Handlers { Standard, None };

    static constexpr const char* DidReceiveWebActionNotification = "didReceiveWebAction";
    static constexpr const char* WebViewDidFinishLoadNotification = "webViewDidFinishLoad";
    static constexpr const char* WebViewDidFailLoadNotification = "webViewDidFailLoad";
    // The publisher toolbar's marker: one fixed text no ad page loads on its own.
    static constexpr const char* PublisherToolbarMarkerURL =
        "publisherToolbar://harlund.toolbar.invalid/open";

    explicit HVXWebViewDelegate(Handlers handlers = Handlers::Standard);
    ~HVXWebViewDelegate() override;

    bool hasLoadedAtLeastOnce() const { return m_hasLoadedAtLeastOnce; }
    bool allowFileAccess() const { return m_allowFileAccess; }
    void setAllowFileAccess(bool allow) { m_allowFileAccess = allow; }
    // The delegate's own opener (none until the SDK's opener is installed).
    const std::shared_ptr<HVXOpenerInterface>& opener() const { return m_opener; }
    const std::shared_ptr<HVXOpenerGMSGHandler>& hvxOpenerGMSGHandler() const { return m_openerHandler; }
    const std::vector<std::shared_ptr<HVXGMSGHandler>>& gmsgHandlers() const { return m_gmsgHandlers; }
    // Appends a handler (nothing for a delegate without handlers).
    void addGMSGHandler(std::shared_ptr<HVXGMSGHandler> handler);
    // Offers the message to every handler in order; whether any claimed it.
    bool handleGMSGRequest(const Foundation::URLRequestPtr& request, HVXWebView* webView);

    // Hands the page's text and the banner's ad unit ID to the opener's publisher toolbar.
    void openPublisherToolbar(HVXWebView& webView);

    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;

protected:
    // A child frame of the page asked for a new window at `url` (http or https), on a touch of its
    // own: whether it loads in the web view. An ad's page opens it as the ad's click instead: the
    // opener's in-app browser, which takes that touch and pings the slot's click trackers, in the
    // slot's orientations (any without a slot); here it never loads.
    virtual bool loadsChildFramesWindow(HVXWebView& webView, const Foundation::URL& url);

private:
    bool handleGMSG(HVXWebView& webView, const Foundation::URLRequestPtr& request);

    Handlers m_handlers;
    bool m_hasLoadedAtLeastOnce = false;
    bool m_allowFileAccess = false;
    std::shared_ptr<HVXOpenerInterface> m_opener;
    std::shared_ptr<HVXOpenerGMSGHandler> m_openerHandler;
    std::vector<std::shared_ptr<HVXGMSGHandler>> m_gmsgHandlers;
    UIKit::WebViewBridge m_bridge;
};
