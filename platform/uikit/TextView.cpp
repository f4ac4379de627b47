#include "platform/uikit/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/GraphicsContext.h"
#include "platform/uikit/StringDrawing.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/detail/TextEditing.h"
#include "platform/uikit/detail/ViewFacts.h"

#include <algorithm>

namespace UIKit {

namespace {

// Between the content's edges and the text.
constexpr Float kPadding = 8;

} // namespace

TextView::TextView() : TextView(Rect{}) {}

TextView::TextView(const Rect& frame) : Named(frame), m_font(detail::defaultTextInputFont())
{
    View::setBackgroundColor(Color::whiteColor());
}

void TextView::textChanged()
{
    setNeedsLayout();
    setNeedsDisplay();
}

void TextView::setText(std::string text)
{
    Foundation::checkMainThread();
    m_text = std::move(text);
    textChanged();
}

void TextView::setFont(std::shared_ptr<Font> font)
{
    m_font = font ? std::move(font) : detail::defaultTextInputFont();
    textChanged();
}

void TextView::setTextColor(const Color& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment)
{
    m_textAlignment = alignment;
    setNeedsDisplay();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate)
{
    m_delegate = delegate;
    ScrollView::setDelegate(std::move(delegate));
}

void TextView::setEditable(bool editable)
{
    m_editable = editable;
    if (!editable && isFirstResponder())
        resignFirstResponder();
}

// Editing.

bool TextView::becomeFirstResponder()
{
    return detail::beginEditing(
        *this, [this] { return !delegate() || delegate()->textViewShouldBeginEditing(*this); },
        [this] { return Named::becomeFirstResponder(); });
}

bool TextView::resignFirstResponder()
{
    return detail::endEditing(
        *this, [this] { return !delegate() || delegate()->textViewShouldEndEditing(*this); },
        [this] { return Named::resignFirstResponder(); });
}

void TextView::didBecomeFirstResponder()
{
    if (auto delegate = this->delegate())
        delegate->textViewDidBeginEditing(*this);
    detail::editingBegan(*this, TextViewTextDidBeginEditingNotification, {});
}

void TextView::didResignFirstResponder()
{
    if (auto delegate = this->delegate())
        delegate->textViewDidEndEditing(*this);
    detail::editingEnded(*this, TextViewTextDidEndEditingNotification);
}

void TextView::insertText(std::string_view text)
{
    if (isFirstResponder())
        replace(detail::caretRange(m_text), text);
}

void TextView::deleteBackward()
{
    if (isFirstResponder() && !m_text.empty())
        replace(detail::lastCharacterRange(m_text), {});
}

void TextView::replace(Foundation::Range range, std::string_view replacement)
{
    auto self = this->self<TextView>();
    if (!detail::applyEdit(
            m_text, range, replacement, [this](Foundation::Range range, const std::string& text) {
                return !delegate() || delegate()->textViewShouldChangeTextInRange(*this, range, text);
            }))
        return;
    textChanged();
    if (auto delegate = this->delegate())
        delegate->textViewDidChange(*this);
    Foundation::NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification,
                                                         Foundation::Value(self));
}

void TextView::touchesBegan(const TouchSet& touches, const Event* event)
{
    if (!m_editable)
        Named::touchesBegan(touches, event);
}

void TextView::touchesEnded(const TouchSet& touches, const Event* event)
{
    if (!m_editable) {
        Named::touchesEnded(touches, event);
        return;
    }
    if (!touches.empty() && pointInside(touches.front()->locationInView(self<View>()), event))
        becomeFirstResponder();
}

void TextView::describe(Foundation::Dictionary& facts) const
{
    Named::describe(facts);
    facts.set("text", m_text);
    facts.set("font", ViewFacts::font(*m_font));
    facts.set("textColor", m_textColor.description());
}

// Layout and drawing.

View::Rect TextView::textRect(Float width) const
{
    Float textWidth = std::max(Float(0), width - 2 * kPadding);
    Float height =
        m_text.empty() ? 0 : sizeWithFont(m_text, *m_font, {textWidth, UnlimitedTextExtent}).height;
    return {kPadding, kPadding, textWidth, height};
}

void TextView::layoutSubviews()
{
    Named::layoutSubviews();
    const EdgeInsets& inset = contentInset();
    Float width = std::max(Float(0), bounds().width() - inset.left - inset.right);
    setContentSize({width, textRect(width).maxY() + kPadding});
}

void TextView::drawRect(CoreGraphics::Context& context, const Rect&)
{
    if (m_text.empty())
        return;
    // The content is laid out for the width the layout pass measured it at.
    Rect area = textRect(contentSize().width);
    context.setFillColor(m_textColor.cgColor());
    drawInRect(m_text, area, *m_font, LineBreakMode::WordWrap, m_textAlignment);
}

} // namespace UIKit
