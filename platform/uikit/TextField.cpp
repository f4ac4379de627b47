#include "platform/uikit/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/detail/InputDrawing.h"
#include "platform/uikit/detail/TextEditing.h"
#include "platform/uikit/detail/ViewFacts.h"

namespace UIKit {

namespace {

using namespace detail::InputPalette;
using CoreGraphics::Float;

constexpr Float kClearButtonSize = 19;
constexpr Float kClearButtonInset = 6;

// Between the border and the text, by border style.
Float textInset(TextBorderStyle style)
{
    switch (style) {
    case TextBorderStyle::RoundedRect:
        return 7;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
        return 3;
    case TextBorderStyle::None:
        break;
    }
    return 0;
}

// A dot for each character.
std::string dots(std::string_view text)
{
    std::string shown;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            shown += "•";
    return shown;
}

} // namespace

TextField::TextField() : TextField(Rect{}) {}

TextField::TextField(const Rect& frame) : Named(frame), m_font(detail::defaultTextInputFont())
{
    setOpaque(false);
}

void TextField::setText(std::string text)
{
    Foundation::checkMainThread();
    m_text = std::move(text);
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder)
{
    m_placeholder = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(std::shared_ptr<Font> font)
{
    m_font = font ? std::move(font) : detail::defaultTextInputFont();
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_textAlignment = alignment;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    m_borderStyle = style;
    setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode)
{
    m_clearButtonMode = mode;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure)
{
    m_traits.secureTextEntry = secure;
    setNeedsDisplay();
}

void TextField::setEnabled(bool enabled)
{
    Named::setEnabled(enabled);
    if (!enabled && isFirstResponder())
        resignFirstResponder();
}

// Editing.

bool TextField::becomeFirstResponder()
{
    return detail::beginEditing(
        *this, [this] { return !delegate() || delegate()->textFieldShouldBeginEditing(*this); },
        [this] { return Named::becomeFirstResponder(); });
}

bool TextField::resignFirstResponder()
{
    return detail::endEditing(
        *this, [this] { return !delegate() || delegate()->textFieldShouldEndEditing(*this); },
        [this] { return Named::resignFirstResponder(); });
}

void TextField::didBecomeFirstResponder()
{
    m_editing = true;
    setNeedsDisplay();
    if (auto delegate = this->delegate())
        delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    detail::editingBegan(*this, TextFieldTextDidBeginEditingNotification, m_traits);
}

void TextField::didResignFirstResponder()
{
    m_editing = false;
    setNeedsDisplay();
    if (auto delegate = this->delegate())
        delegate->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    detail::editingEnded(*this, TextFieldTextDidEndEditingNotification);
}

void TextField::insertText(std::string_view text)
{
    auto self = this->self<TextField>();
    while (m_editing && !text.empty()) {
        size_t end = text.find('\n');
        if (end != 0)
            replace(detail::caretRange(m_text), text.substr(0, end));
        if (end == std::string_view::npos)
            return;
        returnKeyPressed();
        text.remove_prefix(end + 1);
    }
}

void TextField::deleteBackward()
{
    if (m_editing && !m_text.empty())
        replace(detail::lastCharacterRange(m_text), {});
}

void TextField::replace(Foundation::Range range, std::string_view replacement)
{
    auto self = this->self<TextField>();
    if (detail::applyEdit(m_text, range, replacement,
                          [this](Foundation::Range range, const std::string& string) {
                              return !delegate() ||
                                     delegate()->textFieldShouldChangeCharactersInRange(*this, range, string);
                          }))
        textChanged();
}

void TextField::textChanged()
{
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    Foundation::NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification,
                                                         Foundation::Value(self<TextField>()));
}

void TextField::returnKeyPressed()
{
    auto self = this->self<TextField>();
    auto delegate = this->delegate();
    if (!delegate || delegate->textFieldShouldReturn(*this))
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::clearPressed()
{
    auto self = this->self<TextField>();
    if (auto delegate = this->delegate(); delegate && !delegate->textFieldShouldClear(*this))
        return;
    if (!m_text.empty()) {
        m_text.clear();
        textChanged();
    }
}

// Touches.

void TextField::endTrackingWithTouch(const Touch& touch, const Event*)
{
    if (!isTouchInside())
        return;
    if (clearButtonRect().contains(touch.locationInView(self<View>())))
        clearPressed();
    else
        becomeFirstResponder();
}

// Geometry and drawing.

bool TextField::showsClearButton() const
{
    if (m_text.empty())
        return false;
    switch (m_clearButtonMode) {
    case TextFieldViewMode::Always:
        return true;
    case TextFieldViewMode::WhileEditing:
        return m_editing;
    case TextFieldViewMode::UnlessEditing:
        return !m_editing;
    case TextFieldViewMode::Never:
        break;
    }
    return false;
}

View::Rect TextField::clearButtonRect() const
{
    if (!showsClearButton())
        return {};
    Rect b = bounds();
    return {b.maxX() - kClearButtonInset - kClearButtonSize, b.midY() - kClearButtonSize / 2,
            kClearButtonSize, kClearButtonSize};
}

View::Rect TextField::textRect() const
{
    Rect area = bounds().insetBy(textInset(m_borderStyle), 0);
    if (showsClearButton())
        area.size.width = std::max(Float(0), clearButtonRect().minX() - area.minX() - 2);
    return area;
}

std::string TextField::shownText() const
{
    return m_traits.secureTextEntry ? dots(m_text) : m_text;
}

void TextField::describe(Foundation::Dictionary& facts) const
{
    Named::describe(facts);
    facts.set("text", shownText());
    facts.set("placeholder", m_placeholder);
    facts.set("font", ViewFacts::font(*m_font));
    facts.set("textColor", m_textColor.description());
}

void TextField::drawRect(CoreGraphics::Context& context, const Rect&)
{
    Rect b = bounds();
    switch (m_borderStyle) {
    case TextBorderStyle::RoundedRect:
        detail::fillRoundedBox(context, b, 7, white);
        detail::strokeRoundedBox(context, b, 7, 1, silverEdge);
        break;
    case TextBorderStyle::Line:
        context.setStrokeColor(black);
        context.strokeRectWithWidth(b.insetBy(0.5, 0.5), 1);
        break;
    case TextBorderStyle::Bezel:
        context.setFillColor(white);
        context.fillRect(b);
        context.setStrokeColor(silverEdge);
        context.strokeRectWithWidth(b.insetBy(0.5, 0.5), 1);
        break;
    case TextBorderStyle::None:
        break;
    }
    Rect area = textRect();
    bool empty = m_text.empty();
    std::string shown = shownText();
    if (empty)
        detail::drawLine(m_placeholder, area, *m_font, detail::InputPalette::placeholder, m_textAlignment);
    else
        detail::drawLine(shown, area, *m_font, m_textColor.cgColor(), m_textAlignment);
    if (m_editing) {
        // The caret after the text, where typing goes.
        Float width = std::min(empty ? 0 : sizeWithFont(shown, *m_font).width, area.width());
        Float x = m_textAlignment == TextAlignment::Center  ? area.midX() + width / 2
                  : m_textAlignment == TextAlignment::Right ? area.maxX()
                                                            : area.minX() + width;
        Float height = m_font->lineHeight();
        context.setFillColor(accent);
        context.fillRect({x, area.midY() - height / 2, 2, height});
    }
    if (showsClearButton()) {
        Rect button = clearButtonRect();
        context.setFillColor(silverEdge);
        context.fillEllipseInRect(button);
        Rect cross = button.insetBy(6, 6);
        context.setStrokeColor(white);
        context.setLineWidth(2);
        context.strokeLineSegments({{cross.minX(), cross.minY()},
                                    {cross.maxX(), cross.maxY()},
                                    {cross.minX(), cross.maxY()},
                                    {cross.maxX(), cross.minY()}});
    }
}

} // namespace UIKit
