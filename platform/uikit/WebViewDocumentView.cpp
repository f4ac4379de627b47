#include "platform/uikit/detail/WebViewDocumentView.h"

#include "platform/graphics/Context.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/WebView.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/WebFrame.h"

namespace UIKit::detail {

WebViewDocumentView::WebViewDocumentView(WebView& webView) : m_webView(&webView)
{
    setOpaque(false);
}

void WebViewDocumentView::drawRect(CoreGraphics::Context& context, const Rect& rect)
{
    if (!m_webView)
        return;
    if (m_webView->isOpaque()) {
        context.setFillColor(Color::whiteColor().cgColor());
        context.fillRect(rect);
    }
    if (auto page = m_webView->mainFrame().page())
        page->layout().paint(context);
}

void WebViewDocumentView::touchesEnded(const TouchSet& touches, const Event*)
{
    if (!m_webView || touches.empty())
        return;
    auto page = m_webView->mainFrame().page();
    if (!page)
        return;
    CoreGraphics::Point point = touches.front()->locationInView(self<View>());
    if (!pointInside(point, nullptr))
        return;
    if (auto* element = page->layout().elementAt(point))
        page->tap(*element);
}

} // namespace UIKit::detail
