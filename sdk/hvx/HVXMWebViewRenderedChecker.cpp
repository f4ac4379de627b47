#include "sdk/hvx/HVXMWebViewRenderedChecker.h"

#include "platform/graphics/Context.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Painter.h"
#include "platform/webview/WebView.h"

#include <cmath>
#include <cstring>
#include <vector>

HVXMWebViewRenderedChecker::HVXMWebViewRenderedChecker(
    std::weak_ptr<UIKit::WebView> webView, std::weak_ptr<HVXMWebViewRenderedCheckerDelegate> delegate)
    : m_webView(std::move(webView)), m_delegate(std::move(delegate))
{
}

std::optional<CoreGraphics::Image> HVXMWebViewRenderedChecker::renderWebView(UIKit::WebView& webView)
{
    CoreGraphics::Rect frame = webView.frame();
    auto context = CoreGraphics::Context::create(frame.size, 1, false);
    if (!context)
        return std::nullopt;
    webView.layoutIfNeeded();
    // The paint pass draws a view in its superview's space: move the frame's origin to 0,0.
    context->translateCTM(-frame.origin.x, -frame.origin.y);
    UIKit::Painter::paintView(context, webView);
    return context->bitmapImage();
}

float HVXMWebViewRenderedChecker::percentOfImage(const CoreGraphics::Image& image,
                                                 const CoreGraphics::Color& color)
{
    const int width = image.width();
    const int height = image.height();
    if (width <= 0 || height <= 0)
        return 0;
    // RGBA, alpha last, premultiplied, as the platform's bitmap of 8 bits per component.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    const uint32_t* row = image.firstPixel();
    uint8_t* out = rgba.data();
    for (int y = 0; y < height; ++y, row += image.rowStride()) {
        for (int x = 0; x < width; ++x) {
            uint32_t word = row[x];
            *out++ = uint8_t(word >> 16);
            *out++ = uint8_t(word >> 8);
            *out++ = uint8_t(word);
            *out++ = image.hasAlpha() ? uint8_t(word >> 24) : 255;
        }
    }
    size_t matching = 0;
    for (size_t at = 0; at < rgba.size(); at += 4) {
        if (rgba[at] / 255.0 == color.red && rgba[at + 1] / 255.0 == color.green &&
            rgba[at + 2] / 255.0 == color.blue && rgba[at + 3] / 255.0 == color.alpha)
            ++matching;
    }
    return float(double(matching) / double(size_t(width) * size_t(height)));
}

void HVXMWebViewRenderedChecker::checkIsContentRenderedInWebView()
{
    auto webView = m_webView.lock();
    auto delegate = m_delegate.lock();
    if (!webView || !delegate)
        return;
    auto keep = self<HVXMWebViewRenderedChecker>();
    // A clear colour is white 0 with alpha 0: its RGBA components are all 0.
    CoreGraphics::Color reference =
        webView->backgroundColor() ? webView->backgroundColor()->cgColor() : CoreGraphics::Color{0, 0, 0, 0};
    auto picture = renderWebView(*webView);
    float fraction = picture ? percentOfImage(*picture, reference) : 1.0f;
    delegate->webViewIsRendered(*webView, fraction < RenderedBelowFraction);
}
