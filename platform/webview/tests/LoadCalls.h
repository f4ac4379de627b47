// A web view delegate for tests that writes down each call as a word ("offer", "start",
// "finish", "fail <code>") and allows every navigation.
#pragma once

#include "platform/webview/WebView.h"

#include <string>
#include <vector>

namespace WebViewTesting {

struct LoadCalls : UIKit::WebViewDelegate {
    std::vector<std::string> events;
    bool webViewShouldStartLoadWithRequest(UIKit::WebView&, const Foundation::URLRequestPtr&,
                                           UIKit::WebViewNavigationType) override
    {
        events.push_back("offer");
        return true;
    }
    void webViewDidStartLoad(UIKit::WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(UIKit::WebView&) override { events.push_back("finish"); }
    void webViewDidFailLoadWithError(UIKit::WebView&, const Foundation::ErrorPtr& error) override
    {
        events.push_back("fail " + std::to_string(error->code()));
    }
};

} // namespace WebViewTesting
