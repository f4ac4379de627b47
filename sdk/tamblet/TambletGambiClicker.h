// The click of an ad that asks not to follow redirects through the HTTP client: a hidden web
// view (20 x 20 points, in no window) posts the click request, and the click ends with the first
// place the server sends it to (the next request the web view asks about, which is not loaded),
// with the page it finished loading, or with the load's error. The handler is called once.
//
//     TambletGambiClicker::postClick("", clickUrl,
//         [](const std::optional<Foundation::URL>& destination, const Foundation::ErrorPtr& error) { ... });
//
// The clicker lives until it has called its handler; the request's time-out bounds the wait.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TambletGambiClicker : public Foundation::Named<TambletGambiClicker, "TambletGambiClicker">,
                            public UIKit::WebViewDelegate {
public:
    using Handler =
        std::function<void(const std::optional<Foundation::URL>& url, const Foundation::ErrorPtr& error)>;

    // With the session's connection time-out.
    static void postClick(const std::string& body, const std::string& url, Handler handler);
    static void postClick(const std::string& body, const std::string& url, double timeout, Handler handler);

    TambletGambiClicker();
    void postClickInstance(const std::string& body, const std::string& url, double timeout, Handler handler);
    // Stops the web view and calls the handler, the first time only.
    void loadFinished(const std::optional<Foundation::URL>& url, const Foundation::ErrorPtr& error);

    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;

    const std::shared_ptr<UIKit::WebView>& webview() const { return m_webview; }

private:
    std::shared_ptr<UIKit::WebView> m_webview;
    Handler m_completionHandler;
    // The click request the clicker loads itself, until the web view has asked about it.
    std::optional<Foundation::URL> m_ownRequest;
};
