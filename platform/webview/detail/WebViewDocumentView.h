// The page inside a web view's scroll view: a view as large as the laid-out document (at
// least as tall as the web view) that draws the main frame's page at its origin, white
// behind it while the web view is opaque, and sends a tap to the element under the finger.
// While a tap has focused a text input or textarea of the page, it is the first responder and
// takes the keyboard's text into that field; a tap elsewhere, or a new page, lets it go.
#pragma once

#include "platform/uikit/KeyInput.h"
#include "platform/uikit/View.h"

#include <memory>

namespace UIKit {
class WebView;
}

#include <optional>

namespace UIKit::detail {

class WebViewDocumentView : public Foundation::Named<WebViewDocumentView, "UIWebDocumentView", View>,
                            public KeyInput {
public:
    explicit WebViewDocumentView(WebView& webView);

    // The web view is going away (a touch may still hold this view).
    void detach() { m_webView = nullptr; }

    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;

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

    WebView* m_webView;
    std::optional<CoreGraphics::EdgeInsets> m_insetBeforeKeyboard;
};

} // namespace UIKit::detail
