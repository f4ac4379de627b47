#include "platform/uikit/AlertView.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Hook.h"
#include "platform/uikit/AlertOverlayWindow.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/detail/InputDrawing.h"

#include <algorithm>

namespace UIKit {

namespace {

using namespace detail::InputPalette;

constexpr Float kWidth = 284;
constexpr Float kSide = 12;
constexpr Float kTop = 18;
constexpr Float kTextGap = 8;
constexpr Float kButtonsGap = 16;
constexpr Float kButtonHeight = 43;
constexpr Float kButtonSpacing = 8;
constexpr Float kBottom = 14;
// Kept free above and below the alert.
constexpr Float kScreenMargin = 20;

std::vector<std::shared_ptr<AlertView>>& alertList()
{
    static Foundation::NoDestructor<std::vector<std::shared_ptr<AlertView>>> s_alerts;
    return *s_alerts;
}

std::shared_ptr<Font> alertTitleFont()
{
    return Font::boldSystemFontOfSize(18);
}

std::shared_ptr<Font> messageFont()
{
    return Font::systemFontOfSize(16);
}

// One button of an alert, its direct subview: it draws itself pressed while a finger that went
// down on it is on it, and a lift on it taps its alert's button. The platform's alert buttons
// are of a private class of this name.
class AlertButton : public Foundation::Named<AlertButton, "UIAlertButton", View> {
public:
    void setButton(int index, const std::string& title, bool cancel)
    {
        if (index == m_index && title == m_title && cancel == m_cancel)
            return;
        m_index = index;
        m_title = title;
        m_cancel = cancel;
        setAccessibilityLabel(title);
        setNeedsDisplay();
    }

    void touchesBegan(const TouchSet& touches, const Event*) override { setHighlighted(isUnder(touches)); }
    void touchesMoved(const TouchSet& touches, const Event*) override { setHighlighted(isUnder(touches)); }
    void touchesEnded(const TouchSet& touches, const Event*) override
    {
        bool tapped = m_highlighted && isUnder(touches);
        setHighlighted(false);
        if (auto alert = std::dynamic_pointer_cast<AlertView>(superview()); alert && tapped)
            alert->clickButtonAtIndex(m_index);
    }
    void touchesCancelled(const TouchSet&, const Event*) override { setHighlighted(false); }

    void describe(Foundation::Dictionary& facts) const override
    {
        Named::describe(facts);
        facts.set("text", m_title);
    }

    void drawRect(CoreGraphics::Context& context, const Rect&) override
    {
        Rect frame = bounds();
        if (m_cancel)
            detail::fillRoundedBox(context, frame, 6, navy, navyDeep);
        else
            detail::fillRoundedBox(context, frame, 6, accent, accentDark);
        detail::strokeRoundedBox(context, frame, 6, 1, navyEdge);
        if (m_highlighted)
            detail::fillRoundedBox(context, frame, 6, black.withAlpha(0.3));
        auto font = m_cancel ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(17);
        detail::drawLine(m_title, frame.insetBy(6, 0), *font, white);
    }

private:
    bool isUnder(const TouchSet& touches)
    {
        return !touches.empty() && bounds().contains(touches.front()->locationInView(self<View>()));
    }
    void setHighlighted(bool highlighted)
    {
        if (highlighted != m_highlighted) {
            m_highlighted = highlighted;
            setNeedsDisplay();
        }
    }

    int m_index = -1;
    std::string m_title;
    bool m_cancel = false;
    bool m_highlighted = false;
};

// The alert's message, the whole text, inside the scroll view that shows as much of it as the
// alert has room for.
class AlertMessageView : public Foundation::Named<AlertMessageView, "UIAlertMessageView", View> {
public:
    void setText(const std::string& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        setAccessibilityLabel(text);
        setNeedsDisplay();
    }

    void describe(Foundation::Dictionary& facts) const override
    {
        Named::describe(facts);
        facts.set("text", m_text);
    }

    void drawRect(CoreGraphics::Context& context, const Rect&) override
    {
        context.setFillColor(white);
        drawInRect(m_text, bounds(), *messageFont(), LineBreakMode::WordWrap, TextAlignment::Center);
    }

private:
    std::string m_text;
};

} // namespace

// The class's own implementation behind its hook point.
struct AlertViewHookPoints {
    static void show(Foundation::Object& alert) { static_cast<AlertView&>(alert).present(); }
};

namespace {

// Defined eagerly, so that a host finds the point before the first alert; never destroyed, as
// an alert may still be shown while static objects are torn down.
Foundation::NoDestructor<std::shared_ptr<Runtime::Hook<void(Foundation::Object&)>>>
    s_alertShowHook(Runtime::defineHook<void(Foundation::Object&)>(AlertView::staticClassName(), "show",
                                                                   &AlertViewHookPoints::show));

} // namespace

AlertView::AlertView() = default;

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : m_title(std::move(title)), m_message(std::move(message)), m_delegate(std::move(delegate))
{
    if (cancelButtonTitle) {
        m_buttonTitles.push_back(std::move(*cancelButtonTitle));
        m_cancelButtonIndex = 0;
    }
    for (auto& title : otherButtonTitles)
        m_buttonTitles.push_back(std::move(title));
}

AlertView::~AlertView() = default;

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts()
{
    Foundation::checkMainThread();
    return alertList();
}

// Content.

void AlertView::contentChanged()
{
    setNeedsDisplay();
    setNeedsLayout();
    if (auto superview = this->superview())
        superview->setNeedsLayout();
}

void AlertView::setTitle(std::string title)
{
    Foundation::checkMainThread();
    m_title = std::move(title);
    contentChanged();
}

void AlertView::setMessage(std::string message)
{
    Foundation::checkMainThread();
    m_message = std::move(message);
    // A new message is read from its start.
    if (m_messageScroller)
        m_messageScroller->setContentOffset({0, 0});
    contentChanged();
}

int AlertView::addButtonWithTitle(std::string title)
{
    Foundation::checkMainThread();
    m_buttonTitles.push_back(std::move(title));
    contentChanged();
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < numberOfButtons() ? m_buttonTitles[index] : std::string();
}

void AlertView::setCancelButtonIndex(int index)
{
    if (index >= -1 && index < numberOfButtons()) {
        m_cancelButtonIndex = index;
        contentChanged();
    }
}

int AlertView::firstOtherButtonIndex() const
{
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != m_cancelButtonIndex)
            return i;
    return -1;
}

// Showing and dismissing.

void AlertView::show()
{
    (*s_alertShowHook)->call(*this);
}

void AlertView::present()
{
    Foundation::checkMainThread();
    if (m_visible)
        return;
    auto self = this->self<AlertView>();
    auto& list = alertList();
    m_previousKeyWindow = Application::sharedApplication()->keyWindow();
    if (!list.empty())
        list.back()->m_window->setHidden(true);
    list.push_back(self);
    m_visible = true;
    m_window = std::make_shared<AlertOverlayWindow>();
    m_window->addSubview(self);
    if (auto delegate = this->delegate())
        delegate->willPresentAlertView(*this);
    m_window->makeKeyAndVisible();
    unsigned showing = ++m_showings;
    View::animateWithDuration(PresentationDuration, nullptr, [weak = weakSelf<AlertView>(), showing](bool) {
        auto alert = weak.lock();
        if (!alert || !alert->m_visible || alert->m_dismissing || alert->m_showings != showing)
            return;
        if (auto delegate = alert->delegate())
            delegate->didPresentAlertView(*alert);
    });
}

void AlertView::dismissWithClickedButtonIndex(int buttonIndex, bool animated)
{
    Foundation::checkMainThread();
    if (!m_visible || m_dismissing)
        return;
    auto self = this->self<AlertView>();
    m_dismissing = true;
    if (auto delegate = this->delegate())
        delegate->alertViewWillDismissWithButtonIndex(*this, buttonIndex);
    if (!animated) {
        finishDismissal(buttonIndex);
        return;
    }
    View::animateWithDuration(DismissalDuration, nullptr,
                              [self, buttonIndex](bool) { self->finishDismissal(buttonIndex); });
}

void AlertView::finishDismissal(int buttonIndex)
{
    auto self = this->self<AlertView>();
    auto& list = alertList();
    auto at = std::find(list.begin(), list.end(), self);
    bool wasOnTop = at != list.end() && at + 1 == list.end();
    // The alert shown after this one returns key to where this one would have.
    if (at != list.end() && at + 1 != list.end() && (*(at + 1))->m_previousKeyWindow.lock() == m_window)
        (*(at + 1))->m_previousKeyWindow = m_previousKeyWindow;
    if (at != list.end())
        list.erase(at);
    m_visible = false;
    m_dismissing = false;
    auto window = std::move(m_window);
    bool wasKey = window->isKeyWindow();
    window->setHidden(true);
    removeFromSuperview();
    if (wasOnTop && !list.empty()) {
        auto& below = list.back()->m_window;
        below->setHidden(false);
        if (wasKey)
            below->makeKeyWindow();
    } else if (auto previous = m_previousKeyWindow.lock(); wasKey && previous && !previous->isHidden()) {
        previous->makeKeyWindow();
    }
    if (auto delegate = this->delegate())
        delegate->alertViewDidDismissWithButtonIndex(*this, buttonIndex);
}

void AlertView::clickButtonAtIndex(int buttonIndex)
{
    Foundation::checkMainThread();
    if (!m_visible || m_dismissing || buttonIndex < 0 || buttonIndex >= numberOfButtons())
        return;
    auto self = this->self<AlertView>();
    if (auto delegate = this->delegate())
        delegate->alertViewClickedButtonAtIndex(*this, buttonIndex);
    dismissWithClickedButtonIndex(buttonIndex, true);
}

// Layout.

AlertView::Layout AlertView::layoutFor(Float width, Float maximumHeight) const
{
    Layout layout;
    Float textWidth = width - 2 * kSide;
    Float y = kTop;
    if (!m_title.empty()) {
        Float height = sizeWithFont(m_title, *alertTitleFont(), {textWidth, UnlimitedTextExtent}).height;
        layout.title = {kSide, y, textWidth, height};
        y += height;
    }
    int count = numberOfButtons();
    int rows = count == 2 ? 1 : count;
    Float buttonsHeight = count ? kButtonsGap + rows * kButtonHeight + (rows - 1) * kButtonSpacing : 0;
    if (!m_message.empty()) {
        if (!m_title.empty())
            y += kTextGap;
        auto font = messageFont();
        Float room = std::max(font->lineHeight(), maximumHeight - y - buttonsHeight - kBottom);
        layout.messageHeight =
            sizeWithFont(m_message, *font, {textWidth, UnlimitedTextExtent}, LineBreakMode::WordWrap).height;
        Float height = std::min(layout.messageHeight, std::floor(room));
        layout.message = {kSide, y, textWidth, height};
        y += height;
    }
    layout.buttons.resize(count);
    y += count ? kButtonsGap : 0;
    if (count == 2) {
        // Side by side, the cancel button on the left.
        int left = m_cancelButtonIndex == 1 ? 1 : 0;
        Float buttonWidth = (textWidth - kButtonSpacing) / 2;
        layout.buttons[left] = {kSide, y, buttonWidth, kButtonHeight};
        layout.buttons[1 - left] = {kSide + buttonWidth + kButtonSpacing, y, buttonWidth, kButtonHeight};
    } else {
        // In a column, the cancel button at the bottom.
        std::vector<int> order;
        for (int i = 0; i < count; ++i)
            if (i != m_cancelButtonIndex)
                order.push_back(i);
        if (m_cancelButtonIndex >= 0)
            order.push_back(m_cancelButtonIndex);
        for (size_t row = 0; row < order.size(); ++row)
            layout.buttons[order[row]] = {kSide, y + row * (kButtonHeight + kButtonSpacing), textWidth,
                                          kButtonHeight};
    }
    layout.height = y + (count ? rows * kButtonHeight + (rows - 1) * kButtonSpacing : 0) + kBottom;
    return layout;
}

View::Size AlertView::sizeThatFits(Size size) const
{
    return {kWidth, layoutFor(kWidth, size.height - 2 * kScreenMargin).height};
}

std::optional<View::Rect> AlertView::buttonFrameAtIndex(int buttonIndex) const
{
    if (buttonIndex < 0 || buttonIndex >= numberOfButtons())
        return std::nullopt;
    return layoutFor(bounds().width(), bounds().height()).buttons[buttonIndex];
}

void AlertView::layoutSubviews()
{
    auto layout = layoutFor(bounds().width(), bounds().height());
    std::vector<std::shared_ptr<AlertButton>> buttons;
    for (const auto& subview : subviews())
        if (auto button = std::dynamic_pointer_cast<AlertButton>(subview))
            buttons.push_back(std::move(button));
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i == int(buttons.size())) {
            buttons.push_back(std::make_shared<AlertButton>());
            addSubview(buttons.back());
        }
        buttons[i]->setButton(i, m_buttonTitles[i], i == m_cancelButtonIndex);
        buttons[i]->setFrame(layout.buttons[i]);
    }
    for (size_t i = numberOfButtons(); i < buttons.size(); ++i)
        buttons[i]->removeFromSuperview();
    layoutMessage(layout);
}

void AlertView::layoutMessage(const Layout& layout)
{
    if (m_message.empty()) {
        if (m_messageScroller)
            m_messageScroller->setHidden(true);
        return;
    }
    if (!m_messageScroller) {
        m_messageScroller = Foundation::Object::create<ScrollView>(layout.message);
        m_messageScroller->setBackgroundColor(Color::clearColor());
        m_messageScroller->setScrollsToTop(false);
        m_messageText = std::make_shared<AlertMessageView>();
        m_messageText->setBackgroundColor(Color::clearColor());
        m_messageScroller->addSubview(m_messageText);
        addSubview(m_messageScroller);
    }
    m_messageScroller->setHidden(false);
    m_messageScroller->setFrame(layout.message);
    m_messageScroller->setContentSize({layout.message.width(), layout.messageHeight});
    // A shorter message, or more room, never leaves the text scrolled past its end.
    Float lastOffset = std::max<Float>(0, layout.messageHeight - layout.message.height());
    if (m_messageScroller->contentOffset().y > lastOffset)
        m_messageScroller->setContentOffset({0, lastOffset});
    static_cast<AlertMessageView&>(*m_messageText).setText(m_message);
    m_messageText->setFrame({0, 0, layout.message.width(), layout.messageHeight});
}

// The alert is modal: touches beside its buttons stop here.
void AlertView::touchesBegan(const TouchSet&, const Event*) {}
void AlertView::touchesMoved(const TouchSet&, const Event*) {}
void AlertView::touchesEnded(const TouchSet&, const Event*) {}
void AlertView::touchesCancelled(const TouchSet&, const Event*) {}

void AlertView::describe(Foundation::Dictionary& facts) const
{
    Named::describe(facts);
    Foundation::Array buttons;
    for (const auto& title : m_buttonTitles)
        buttons.emplace_back(title);
    facts.set("alert",
              Foundation::Dictionary{{"title", m_title}, {"message", m_message}, {"buttons", buttons}});
}

// Drawing.

void AlertView::drawRect(CoreGraphics::Context& context, const Rect&)
{
    Rect box = bounds();
    auto layout = layoutFor(box.width(), box.height());
    detail::fillRoundedBox(context, box, 10, navyRaised, navy);
    detail::strokeRoundedBox(context, box, 10, 1.5, navyEdge);
    // A message that scrolls sits in a sunken box, so the cut at its lower edge reads as text
    // that goes on.
    if (layout.messageHeight > layout.message.height()) {
        Rect well = layout.message.insetBy(-4, -4);
        detail::fillRoundedBox(context, well, 6, black.withAlpha(0.25));
        detail::strokeRoundedBox(context, well, 6, 1, navyEdge);
    }
    context.setFillColor(white);
    if (!m_title.empty())
        drawInRect(m_title, layout.title, *alertTitleFont(), LineBreakMode::WordWrap, TextAlignment::Center);
}

} // namespace UIKit
