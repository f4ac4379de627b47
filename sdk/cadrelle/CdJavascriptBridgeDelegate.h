// What carries out the commands an ad page sends through its bridge: the ad view. The web view
// named is the one the command came from (the ad's own, or its expanded copy's).
#pragma once

#include "platform/foundation/URL.h"
#include "platform/graphics/Geometry.h"
#include "platform/webview/WebView.h"
#include "sdk/cadrelle/CdCalendarEventObject.h"

#include <optional>
#include <string>

class CdJavascriptBridgeDelegate {
public:
    virtual ~CdJavascriptBridgeDelegate() = default;

    // showAd:, hideAd:
    virtual void showAd(UIKit::WebView& webView) = 0;
    virtual void hideAd(UIKit::WebView& webView) = 0;
    // expandTo:withAdButton:inWebView: (withAdButton: the ad draws its own close).
    virtual void expandTo(const std::optional<Foundation::URL>& url, bool withAdButton,
                          UIKit::WebView& webView) = 0;
    // closeAd:
    virtual void closeAd(UIKit::WebView& webView) = 0;
    // resizeToWidth:height:inWebView:
    virtual void resizeToWidth(float width, float height, UIKit::WebView& webView) = 0;
    virtual CoreGraphics::Rect defaultAdSize() const = 0;
    // openBrowser:
    virtual void openBrowser(const Foundation::URL& url) = 0;
    // rectAccordingToOrientation:
    virtual CoreGraphics::Rect rectAccordingToOrientation(const CoreGraphics::Rect& rect) const = 0;
    // changeOrientation:force:
    virtual void changeOrientation(bool allow, const std::string& force) = 0;
    // addEventToCalenderForDate:
    virtual void addEventToCalenderForDate(const CdCalendarEventObject& event) = 0;
    // mraidResizeToWidth:height:customPosition:xOffset:yOffset:allowOffscreen:inWebView: true
    // when the resize was done.
    virtual bool mraidResizeToWidth(float width, float height, const std::string& customPosition,
                                    float xOffset, float yOffset, bool allowOffscreen,
                                    UIKit::WebView& webView) = 0;
    // playVideo:, playVideo:inWebView:
    virtual void playVideo(const Foundation::URL& url) = 0;
    virtual void playVideo(const Foundation::URL& url, UIKit::WebView& webView) = 0;
};
