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
#include <utility>

namespace UIKit::detail {

WebViewDocumentView::WebViewDocumentView(std::weak_ptr<WebView> webView) : m_webView(std::move(webView))
{
    setOpaque(false);
}

WebKit::Page* WebViewDocumentView::page() const
{
    auto webView = m_webView.lock();
    return webView ? webView->mainFrame().page() : nullptr;
}

void WebViewDocumentView::drawRect(CoreGraphics::Context& context, const Rect& rect)
{
    auto webView = m_webView.lock();
    if (!webView)
        return;
    if (webView->isOpaque()) {
        context.setFillColor(Color::whiteColor().cgColor());
        context.fillRect(rect);
    }
    if (auto page = webView->mainFrame().page())
        page->paint(context);
}

WebKit::Page* WebViewDocumentView::pageOf(const std::optional<Finger>& finger)
{
    if (!finger)
        return nullptr;
    auto frame = finger->frame.lock();
    return frame && frame->page() == finger->page ? finger->page : nullptr;
}

void WebViewDocumentView::touchesBegan(const TouchSet& touches, const Event*)
{
    auto webView = m_webView.lock();
    if (!webView || touches.empty() || !webView->mainFrame().page())
        return;
    CoreGraphics::Point point = touches.front()->locationInView(self<View>());
    auto keep = self<View>();
    // The finger belongs to the frame under it, and its events to the element it landed on.
    WebKit::WebFrame::Hit hit = webView->mainFrame().hitTest(point);
    WebKit::Page* page = hit.frame->page();
    if (!page || !hit.element) {
        m_finger.reset();
        return;
    }
    m_finger = Finger{hit.frame, page, {point.x - hit.point.x, point.y - hit.point.y}};
    page->touch(WebKit::Page::TouchPhase::Began, hit.point, hit.element);
}

void WebViewDocumentView::touchesMoved(const TouchSet& touches, const Event*)
{
    WebKit::Page* page = pageOf(m_finger);
    if (!page || touches.empty())
        return;
    CoreGraphics::Point point = touches.front()->locationInView(self<View>());
    auto keep = self<View>();
    page->touch(WebKit::Page::TouchPhase::Moved,
                {point.x - m_finger->offset.x, point.y - m_finger->offset.y});
}

void WebViewDocumentView::touchesCancelled(const TouchSet& touches, const Event*)
{
    WebKit::Page* page = pageOf(m_finger);
    std::optional<Finger> finger = std::exchange(m_finger, std::nullopt);
    if (!page || touches.empty())
        return;
    CoreGraphics::Point point = touches.front()->locationInView(self<View>());
    auto keep = self<View>();
    page->touch(WebKit::Page::TouchPhase::Cancelled,
                {point.x - finger->offset.x, point.y - finger->offset.y});
}

void WebViewDocumentView::touchesEnded(const TouchSet& touches, const Event*)
{
    auto webView = m_webView.lock();
    bool landed = pageOf(m_finger) != nullptr;
    std::optional<Finger> finger = std::exchange(m_finger, std::nullopt);
    if (!webView || touches.empty())
        return;
    auto page = webView->mainFrame().page();
    if (!page)
        return;
    CoreGraphics::Point point = touches.front()->locationInView(self<View>());
    auto keep = self<View>();
    bool inside = pointInside(point, nullptr);
    // The touch belongs to the frame under the finger: what its page does for it may open one
    // thing (transient activation).
    if (inside) {
        WebKit::WebFrame::Hit hit = webView->mainFrame().hitTest(point);
        hit.frame->notifyUserActivation();
        // A finger that was not seen landing taps the element under it.
        if (!landed && hit.element && hit.frame->page())
            hit.frame->page()->tap(*hit.element);
    }
    // The finger lifts where it is; one that did not go far taps what it landed on.
    if (WebKit::Page* lifted = pageOf(finger))
        lifted->touch(WebKit::Page::TouchPhase::Ended,
                      {point.x - finger->offset.x, point.y - finger->offset.y});
    if (!inside)
        return;
    // The tap may have focused a field (the keyboard comes up for it) or left the one that was.
    if (page->focusedElement())
        becomeFirstResponder();
    else if (isFirstResponder())
        resignFirstResponder();
}

bool WebViewDocumentView::canBecomeFirstResponder() const
{
    auto page = this->page();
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
    if (auto page = this->page())
        page->blur();
    KeyboardWindow::sharedKeyboardWindow()->inputEnded(*this);
    putBackAfterKeyboard();
}

void WebViewDocumentView::revealFocusedField()
{
    auto webView = m_webView.lock();
    auto page = webView ? webView->mainFrame().page() : nullptr;
    auto* field = page ? page->focusedElement() : nullptr;
    auto keyboard = KeyboardWindow::sharedKeyboardWindow();
    if (!field || !keyboard->isKeyboardShown())
        return;
    auto box = webView->rectOfElement(*field);
    if (!box)
        return;
    // The keyboard in the web view's coordinates (windows fill the screen).
    const Rect cover = webView->convertRectFromView(keyboard->keyboardFrame(), nullptr);
    constexpr CoreGraphics::Float Margin = 8;
    CoreGraphics::Float covered = box->maxY() + Margin - cover.minY();
    const CoreGraphics::Float overlap = webView->bounds().maxY() - cover.minY();
    if (covered <= 0 || overlap <= 0)
        return;
    // A field taller than what stays visible shows its top.
    covered = std::min(covered, box->minY() - webView->bounds().minY());
    const auto& scroller = webView->scrollView();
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
    auto webView = m_webView.lock();
    if (!m_insetBeforeKeyboard || !webView)
        return;
    const auto& scroller = webView->scrollView();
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
    auto page = this->page();
    auto* field = page ? page->focusedElement() : nullptr;
    if (!field)
        return false;
    return !(field->hasTag("textarea") ? field->textContent() : field->attribute("value").value_or(""))
                .empty();
}

void WebViewDocumentView::insertText(std::string_view text)
{
    if (auto page = isFirstResponder() ? this->page() : nullptr)
        page->insertText(text);
}

void WebViewDocumentView::deleteBackward()
{
    if (auto page = isFirstResponder() ? this->page() : nullptr)
        page->deleteBackward();
}

} // namespace UIKit::detail
