// Whether a web view has drawn something: the web view is painted by the paint pass into a
// transparent picture of its size, its pixels read as RGBA premultiplied bytes, and the share
// of pixels that have exactly the web view's background colour is counted; below 90 percent it counts
// as drawn. The HTML passback adapter's web view is not opaque and has a clear background, so
// this counts the pixels the page left transparent.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <optional>

namespace UIKit {
class WebView;
}

class HVXMWebViewRenderedCheckerDelegate {
public:
    virtual ~HVXMWebViewRenderedCheckerDelegate() = default;
    // webView:isRendered:
    virtual void webViewIsRendered(UIKit::WebView& webView, bool rendered) = 0;
};

class HVXMWebViewRenderedChecker
    : public Foundation::Named<HVXMWebViewRenderedChecker, "HVXMWebViewRenderedChecker"> {
public:
    static constexpr float RenderedBelowFraction = 0.9f;

    HVXMWebViewRenderedChecker(std::weak_ptr<UIKit::WebView> webView,
                               std::weak_ptr<HVXMWebViewRenderedCheckerDelegate> delegate);

    // One test: nothing without a web view or a delegate; otherwise the delegate is told.
    void checkIsContentRenderedInWebView();

    // The web view painted at its frame's size, its own origin at the picture's top left.
    static std::optional<CoreGraphics::Image> renderWebView(UIKit::WebView& webView);
    // The share of the image's pixels, as RGBA premultiplied bytes, whose components (each
    // byte / 255) equal the colour's exactly.
    static float percentOfImage(const CoreGraphics::Image& image, const CoreGraphics::Color& color);

    std::shared_ptr<UIKit::WebView> webView() const { return m_webView.lock(); }
    void setWebView(std::weak_ptr<UIKit::WebView> webView) { m_webView = std::move(webView); }
    std::shared_ptr<HVXMWebViewRenderedCheckerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<HVXMWebViewRenderedCheckerDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

private:
    std::weak_ptr<UIKit::WebView> m_webView;
    std::weak_ptr<HVXMWebViewRenderedCheckerDelegate> m_delegate;
};
