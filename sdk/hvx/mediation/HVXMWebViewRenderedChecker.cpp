#include "sdk/hvx/mediation/HVXMWebViewRenderedChecker.h"

#include "platform/graphics/Context.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Painter.h"
#include "platform/webview/WebView.h"

#include <cstdint>
#include <optional>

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

namespace {

// The byte whose value / 255 is exactly `component`; nothing when no byte is.
std::optional<uint32_t> exactByte(double component)
{
    for (uint32_t byte = 0; byte < 256; ++byte)
        if (byte / 255.0 == component)
            return byte;
    return std::nullopt;
}

} // namespace

float HVXMWebViewRenderedChecker::percentOfImage(const CoreGraphics::Image& image,
                                                 const CoreGraphics::Color& color)
{
    const int width = image.width();
    const int height = image.height();
    if (width <= 0 || height <= 0)
        return 0;
    // Comparing each pixel's RGBA bytes (alpha last, premultiplied, 8 bits per component) / 255
    // with the colour's components is comparing its stored word with the one word whose bytes
    // are exactly the colour's: found once, then the pixels are counted against it.
    auto red = exactByte(color.red), green = exactByte(color.green), blue = exactByte(color.blue),
         alpha = exactByte(color.alpha);
    if (!red || !green || !blue || !alpha)
        return 0;
    if (!image.hasAlpha() && *alpha != 255)
        return 0;
    const uint32_t wanted = (*alpha << 24) | (*red << 16) | (*green << 8) | *blue;
    // An image without alpha reads as opaque whatever its stored alpha byte holds.
    const uint32_t mask = image.hasAlpha() ? 0xffffffffu : 0x00ffffffu;
    const uint32_t maskedWanted = wanted & mask;
    size_t matching = 0;
    const uint32_t* row = image.firstPixel();
    for (int y = 0; y < height; ++y, row += image.rowStride())
        for (int x = 0; x < width; ++x)
            matching += (row[x] & mask) == maskedWanted;
    return float(double(matching) / (double(width) * double(height)));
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
