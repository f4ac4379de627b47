// The ad view's rich-media states: expand (in place or the expanded copy), resize, hide, show and
// close, with the close controls the kit draws and the orientation the ad asks for.
#include "sdk/cadrelle/CdAdView.h"

#include "sdk/cadrelle/CdAdViewController.h"

void CdAdView::showAd(UIKit::WebView& webView) {}

void CdAdView::hideAd(UIKit::WebView& webView) {}

void CdAdView::expandTo(const std::optional<Foundation::URL>& url, bool withAdButton, UIKit::WebView& webView)
{
}

void CdAdView::closeAd(UIKit::WebView& webView) {}

void CdAdView::resizeToWidth(float width, float height, UIKit::WebView& webView) {}

bool CdAdView::mraidResizeToWidth(float width, float height, const std::string& customPosition, float xOffset,
                                  float yOffset, bool allowOffscreen, UIKit::WebView& webView)
{
    return false;
}

CoreGraphics::Rect CdAdView::defaultAdSize() const
{
    return {};
}

void CdAdView::changeOrientation(bool allow, const std::string& force) {}
