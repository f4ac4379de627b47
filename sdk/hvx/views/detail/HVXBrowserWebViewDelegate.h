// The in-app browser's delegate. The browser shows any website, so it honours no gmsg message
// at all (each is refused and logged, never offered to a handler nor re-posted), and what its
// pages open (mail, SMS, other applications) follows the user's own browsing: the opener takes
// no touch of the browser's page for it (HVXOpener), and a new window one of its frames opens
// shows in the browser, as the page itself would. Each link click or form in a browser
// controller's page counts one page navigation ("plpnc" for http, "plpsnc" for https) in the
// slot statistics; loads time the landing page ("plpl", "plpd") and refresh the controller's
// toolbar.
//
// Main-thread object.
#pragma once

#include "sdk/hvx/bridge/HVXWebViewDelegate.h"

#include <memory>

namespace UIKit {
class ViewController;
}

class HVXBrowserWebViewDelegate
    : public Foundation::Named<HVXBrowserWebViewDelegate, "HVXBrowserWebViewDelegate", HVXWebViewDelegate> {
public:
    HVXBrowserWebViewDelegate() : Named(Handlers::None) {}

    // The web view's browser controller when it is an HVXBrowserWebView, else none.
    std::shared_ptr<UIKit::ViewController> browserControllerForWebView(UIKit::WebView& webView) const;

    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(UIKit::WebView& webView) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;

protected:
    bool loadsChildFramesWindow(HVXWebView&, const Foundation::URL&) override { return true; }
};
