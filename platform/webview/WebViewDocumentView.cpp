#include "platform/webview/detail/WebViewDocumentView.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/graphics/Context.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/KeyboardWindow.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextInputTraits.h"
#include "platform/uikit/Touch.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"

#include <algorithm>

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
    auto keep = self<View>();
    if (auto* element = page->layout().elementAt(point))
        page->tap(*element);
    if (!m_webView)
        return;
    // The tap may have focused a field (the keyboard comes up for it) or left the one that was.
    if (page->focusedElement())
        becomeFirstResponder();
    else if (isFirstResponder())
        resignFirstResponder();
}

bool WebViewDocumentView::canBecomeFirstResponder() const
{
    auto page = m_webView ? m_webView->mainFrame().page() : nullptr;
    return page && page->focusedElement();
}

bool WebViewDocumentView::becomeFirstResponder()
{
    // As a text input begins editing (with no delegate to ask): in a window, while a field of
    // the page has the focus, keeping the keyboard up when it takes over from another input.
    Foundation::checkMainThread();
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder() || !window())
        return false;
    KeyboardWindow::Handover handover;
    return Named::becomeFirstResponder();
}

void WebViewDocumentView::didBecomeFirstResponder()
{
    KeyboardWindow::sharedKeyboardWindow()->inputBegan(self<Responder>(), nullptr, nullptr,
                                                       TextInputTraits{});
    revealFocusedField();
}

void WebViewDocumentView::didResignFirstResponder()
{
    if (auto page = m_webView ? m_webView->mainFrame().page() : nullptr)
        page->blur();
    KeyboardWindow::sharedKeyboardWindow()->inputEnded(*this);
    putBackAfterKeyboard();
}

void WebViewDocumentView::revealFocusedField()
{
    auto page = m_webView ? m_webView->mainFrame().page() : nullptr;
    auto* field = page ? page->focusedElement() : nullptr;
    auto keyboard = KeyboardWindow::sharedKeyboardWindow();
    if (!field || !keyboard->isKeyboardShown())
        return;
    auto box = m_webView->rectOfElement(*field);
    if (!box)
        return;
    // The keyboard in the web view's coordinates (windows fill the screen).
    const Rect cover = m_webView->convertRectFromView(keyboard->keyboardFrame(), nullptr);
    constexpr CoreGraphics::Float Margin = 8;
    CoreGraphics::Float covered = box->maxY() + Margin - cover.minY();
    const CoreGraphics::Float overlap = m_webView->bounds().maxY() - cover.minY();
    if (covered <= 0 || overlap <= 0)
        return;
    // A field taller than what stays visible shows its top.
    covered = std::min(covered, box->minY() - m_webView->bounds().minY());
    auto& scroller = m_webView->scrollView();
    if (!m_insetBeforeKeyboard)
        m_insetBeforeKeyboard = scroller->contentInset();
    EdgeInsets inset = *m_insetBeforeKeyboard;
    inset.bottom = std::max(inset.bottom, overlap);
    scroller->setContentInset(inset);
    Point offset = scroller->contentOffset();
    scroller->setContentOffset({offset.x, offset.y + covered});
}

void WebViewDocumentView::putBackAfterKeyboard()
{
    if (!m_insetBeforeKeyboard || !m_webView)
        return;
    auto& scroller = m_webView->scrollView();
    const EdgeInsets inset = *m_insetBeforeKeyboard;
    m_insetBeforeKeyboard.reset();
    scroller->setContentInset(inset);
    Point offset = scroller->contentOffset();
    const CoreGraphics::Float lowest =
        std::max(-inset.top, scroller->contentSize().height + inset.bottom - scroller->bounds().height());
    if (offset.y > lowest)
        scroller->setContentOffset({offset.x, lowest});
}

bool WebViewDocumentView::hasText() const
{
    auto page = m_webView ? m_webView->mainFrame().page() : nullptr;
    auto* field = page ? page->focusedElement() : nullptr;
    if (!field)
        return false;
    return !(field->hasTag("textarea") ? field->textContent() : field->attribute("value").value_or(""))
                .empty();
}

void WebViewDocumentView::insertText(std::string_view text)
{
    if (auto page = m_webView && isFirstResponder() ? m_webView->mainFrame().page() : nullptr)
        page->insertText(text);
}

void WebViewDocumentView::deleteBackward()
{
    if (auto page = m_webView && isFirstResponder() ? m_webView->mainFrame().page() : nullptr)
        page->deleteBackward();
}

} // namespace UIKit::detail
