// What a web view asks of and tells its delegate (UIWebViewDelegate), every method optional:
// whether it may load a request (for the main frame and for every child frame, whoever
// started it: the application, a link, a script), and the start, finish and failure of each
// frame's load, in the order they happen. A failure is the main frame's alone: a child frame's
// load that fails is told as its end (a finish), and a child's navigation the delegate let
// start that no frame can load (another scheme) as a start and a finish, so whoever counts the
// loads it lets start, or the starts, finds every one ended once, and fails its page only on
// its own page's failure. One more call is ours, not the platform's: that the page was stopped for
// good (webViewDidStopPage).
#pragma once

#include "platform/foundation/Error.h"
#include "platform/network/URLRequest.h"
#include "platform/webkit/FrameHost.h"
#include "platform/webkit/Page.h"

#include <string>

namespace UIKit {

class WebView;

// The platform's navigation types: 0 link clicked, 1 form submitted, 2 back/forward,
// 3 reload, 4 form resubmitted, 5 other.
using WebViewNavigationType = WebKit::NavigationType;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;

    // webView:shouldStartLoadWithRequest:navigationType:
    virtual bool webViewShouldStartLoadWithRequest(WebView& webView, const Foundation::URLRequestPtr& request,
                                                   WebViewNavigationType navigationType)
    {
        return true;
    }
    virtual void webViewDidStartLoad(WebView& webView) {}
    virtual void webViewDidFinishLoad(WebView& webView) {}
    // webView:didFailLoadWithError:
    virtual void webViewDidFailLoadWithError(WebView& webView, const Foundation::ErrorPtr& error) {}
    // The page shown was stopped for good with every frame in it: its scripts ran away, or its
    // frames spent the budget they share (WebKit::FrameTreeBudget). It runs no script and loads
    // nothing more until the view loads a new page; `reason` says why. Told once a page, never
    // from inside the page's script, and after the failure of the view's load under way that the
    // stop ended (cancelled, -999, naming the reason: WebKit::pageStoppedReason(error)).
    virtual void webViewDidStopPage(WebView& webView, const std::string& reason) {}
};

} // namespace UIKit
