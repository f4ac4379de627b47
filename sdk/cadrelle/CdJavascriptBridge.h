// The ad page's command bridge: command URLs the page loads go here first, and what it takes
// never loads. Its commands come with the rich-media states; until then it knows the command
// schemes and takes nothing else.
#pragma once

#include "platform/foundation/URL.h"
#include "platform/webview/WebView.h"

#include <memory>

class CdAdView;

class CdJavascriptBridge {
public:
    // processURL:forWebView: true when the URL was a command (taken, or dropped when the page had
    // no right to send it).
    bool processURL(const Foundation::URL& url, UIKit::WebView& webView);

    std::weak_ptr<CdAdView> bridgeDelegate;
};
