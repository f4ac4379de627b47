// The page inside a web view's scroll view: a view as large as the laid-out document (at
// least as tall as the web view) that draws the main frame's page at its origin, white
// behind it while the web view is opaque, and hands a finger to the page of the frame under it
// where it lands (its touch events follow it as it moves and lifts, WebKit::Page::touch, and one
// that lifts where it landed taps the element there); a finger that lifts on the page gives that
// frame its transient activation (a touch of the page).
// While a tap has focused a text input or textarea of the page, it is the first responder and
// takes the keyboard's text into that field; a tap elsewhere, or a new page, lets it go. It
// reaches its web view weakly: once the web view has gone it draws and does nothing.
#pragma once

#include "platform/uikit/KeyInput.h"
#include "platform/uikit/View.h"

#include <memory>

#include <optional>

namespace UIKit {
class WebView;
}

namespace WebKit {
class Page;
class WebFrame;
} // namespace WebKit

namespace UIKit::detail {

class WebViewDocumentView : public Foundation::Named<WebViewDocumentView, "UIWebDocumentView", View>,
                            public KeyInput {
public:
    explicit WebViewDocumentView(std::weak_ptr<WebView> webView);

    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool hasText() const override;
    void insertText(std::string_view text) override;
    void deleteBackward() override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    // Scrolls the page so that the focused field shows above the keyboard, letting the page
    // scroll past its end by what the keyboard covers; putBackAfterKeyboard undoes the room.
    void revealFocusedField();
    void putBackAfterKeyboard();

    // The web view's page, while the web view lives.
    WebKit::Page* page() const;

    // The finger on the page: the frame it landed in, that frame's page then, and what to take
    // from this view's points to have that page's.
    struct Finger {
        std::weak_ptr<WebKit::WebFrame> frame;
        WebKit::Page* page = nullptr;
        CoreGraphics::Point offset;
    };
    // The page a finger is on, while its frame still shows the page it landed on.
    static WebKit::Page* pageOf(const std::optional<Finger>& finger);

    std::weak_ptr<WebView> m_webView;
    std::optional<Finger> m_finger;
    std::optional<CoreGraphics::EdgeInsets> m_insetBeforeKeyboard;
};

} // namespace UIKit::detail
