// UILabel: read-only text in one font and colour. The text is laid out in the label's bounds
// with its alignment, line count (0: as many as fit) and line-break mode (tail truncation by
// default), centred vertically as the platform draws it, optionally with a hard shadow
// (shadow colour and offset, no blur). A single-line label that adjusts its font size to fit
// shrinks the font in whole points until the text fits its width, never below the minimum
// (the minimum scale factor of the font size, else the minimum font size); what still does
// not fit is truncated.
//
// As on the platform's systems of this application, a new label has a white background, the
// system font of 17 points, black text, and takes no touches.
//
//     auto caption = std::make_shared<UIKit::Label>(CoreGraphics::Rect{10, 0, 300, 23});
//     caption->setBackgroundColor(UIKit::Color::clearColor());
//     caption->setText("Сезон 1");
//
// Labels are main-thread objects.
#pragma once

#include "platform/uikit/Font.h"
#include "platform/uikit/StringDrawing.h"
#include "platform/uikit/View.h"

#include <memory>
#include <optional>
#include <string>

namespace UIKit {

class Label : public Foundation::Named<Label, "UILabel", View> {
public:
    Label();
    explicit Label(const Rect& frame);

    const std::string& text() const { return m_text; }
    virtual void setText(std::string text);
    const std::shared_ptr<Font>& font() const { return m_font; }
    // No font: the system font of 17 points.
    void setFont(std::shared_ptr<Font> font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(Color color);
    const std::optional<Color>& highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(std::optional<Color> color);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    TextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(TextAlignment alignment);
    // 0: no limit.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);

    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    Float minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(Float size);
    Float minimumScaleFactor() const { return m_minimumScaleFactor; }
    void setMinimumScaleFactor(Float factor);

    // No colour: no shadow.
    const std::optional<Color>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<Color> color);
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset);

    // The font the text is drawn in within `width`: the label's font, or its shrunk size when
    // the label adjusts its font size to fit.
    std::shared_ptr<Font> fontForWidth(Float width) const;

    // One line: the whole text's size, whatever the width. More lines: the text wrapped in
    // the width (none when 0) within the line limit. An empty text is the zero size.
    Size sizeThatFits(Size size) const override;
    // Where the text goes in `bounds`: its top left at the bounds' origin, as wide and as high
    // as the lines that fit (at most `numberOfLines`, 0 for any).
    virtual Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;
    // Draws the text centred vertically in `rect`, in the current context.
    virtual void drawTextInRect(const Rect& rect);
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // "text", "font" and "textColor".
    void describe(Foundation::Dictionary& facts) const override;

private:
    void changed();

    std::string m_text;
    std::shared_ptr<Font> m_font;
    Color m_textColor = Color::blackColor();
    std::optional<Color> m_highlightedTextColor;
    std::optional<Color> m_shadowColor;
    Size m_shadowOffset{0, -1};
    TextAlignment m_textAlignment = TextAlignment::Left;
    LineBreakMode m_lineBreakMode = LineBreakMode::TruncateTail;
    int m_numberOfLines = 1;
    Float m_minimumFontSize = 0;
    Float m_minimumScaleFactor = 0;
    bool m_adjustsFontSizeToFitWidth = false;
    bool m_highlighted = false;
};

} // namespace UIKit
