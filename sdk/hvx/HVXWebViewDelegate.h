// The navigation policy of every SDK web view and its load notifications. Each request the page
// (or the application) wants to load is judged here; the first rule that applies decides:
//   - no URL: refused; a web view that is no HVXWebView: allowed;
//   - a clicked link that only jumps within the page (same URL up to the "#"): refused;
//   - a gmsg URL: refused, and, when the web view's own main page sent it (not a child
//     frame's page, not a page the view was navigated to since), "didReceiveWebAction" is
//     posted, the message is offered to every handler in order, and one that no handler
//     claims is re-posted on the SDK's notification center on a later turn, named after the
//     message, with the web view as object. A gmsg URL from any other sender is dropped and
//     logged: a page must not speak for the SDK's own pages;
//   - otherwise "didReceiveWebAction" is posted (not for an "other" navigation to the root);
//     "mailto", "sms" and unknown schemes are refused (the opener takes them over once it is
//     there), "file" only with allowFileAccess, "about" allowed, "http"/"https" allowed and
//     made the web view's page URL.
// Load notifications on the SDK's center, object the web view: "webViewDidFinishLoad" on the
// first finished load only (hasLoadedAtLeastOnce), "webViewDidFailLoad" on every failure.
//
// Handlers: a delegate made with Handlers::None has none and keeps none (the core script's
// hidden page, whose messages only its controller may read); Handlers::Standard is the ad pages'
// delegate, to which the ad handlers are added.
//
// Main-thread object.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/hvx/HVXGMSGHandler.h"

#include <memory>
#include <vector>

class HVXWebViewDelegate : public Foundation::Named<HVXWebViewDelegate, "HVXWebViewDelegate">,
                           public UIKit::WebViewDelegate {
public:
    enum class Handlers { Standard, None };

    static constexpr const char* DidReceiveWebActionNotification = "didReceiveWebAction";
    static constexpr const char* WebViewDidFinishLoadNotification = "webViewDidFinishLoad";
    static constexpr const char* WebViewDidFailLoadNotification = "webViewDidFailLoad";

    explicit HVXWebViewDelegate(Handlers handlers = Handlers::Standard);

    bool hasLoadedAtLeastOnce() const { return m_hasLoadedAtLeastOnce; }
    bool allowFileAccess() const { return m_allowFileAccess; }
    void setAllowFileAccess(bool allow) { m_allowFileAccess = allow; }
    const std::vector<std::shared_ptr<HVXGMSGHandler>>& gmsgHandlers() const { return m_gmsgHandlers; }
    // Appends a handler (nothing for a delegate without handlers).
    void addGMSGHandler(std::shared_ptr<HVXGMSGHandler> handler);
    // Offers the message to every handler in order; whether any claimed it.
    bool handleGMSGRequest(const Foundation::URLRequestPtr& request, HVXWebView* webView);

    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;

private:
    bool handleGMSG(HVXWebView& webView, const Foundation::URLRequestPtr& request);

    Handlers m_handlers;
    bool m_hasLoadedAtLeastOnce = false;
    bool m_allowFileAccess = false;
    std::vector<std::shared_ptr<HVXGMSGHandler>> m_gmsgHandlers;
};
