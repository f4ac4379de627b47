#include "platform/uikit/KeyboardHostView.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/detail/InputDrawing.h"

#include <algorithm>
#include <vector>

namespace UIKit {

namespace {

using namespace detail::InputPalette;

// The Russian layout, the device's language, and the digits of the number pads (an empty key
// leaves its place free).
using KeyRows = std::vector<std::vector<std::string_view>>;
const KeyRows kLetterRows = {{"й", "ц", "у", "к", "е", "н", "г", "ш", "щ", "з", "х"},
                             {"ф", "ы", "в", "а", "п", "р", "о", "л", "д", "ж", "э"},
                             {"я", "ч", "с", "м", "и", "т", "ь", "б", "ю"}};
const KeyRows kDigitRows = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"", "0", "⌫"}};

std::string_view returnKeyTitle(ReturnKeyType type)
{
    switch (type) {
    case ReturnKeyType::Go:
        return "Перейти";
    case ReturnKeyType::Google:
    case ReturnKeyType::Search:
    case ReturnKeyType::Yahoo:
        return "Найти";
    case ReturnKeyType::Join:
        return "Войти";
    case ReturnKeyType::Next:
        return "Далее";
    case ReturnKeyType::Route:
        return "Маршрут";
    case ReturnKeyType::Send:
        return "Отправить";
    case ReturnKeyType::Done:
        return "Готово";
    case ReturnKeyType::EmergencyCall:
        return "Вызов";
    case ReturnKeyType::Default:
        break;
    }
    return "Ввод";
}

bool isNumberPad(KeyboardType type)
{
    return type == KeyboardType::NumberPad || type == KeyboardType::PhonePad ||
           type == KeyboardType::DecimalPad;
}

void drawKey(CoreGraphics::Context& context, const CoreGraphics::Rect& cap, std::string_view title,
             const Font& font, bool accented)
{
    if (accented)
        detail::fillRoundedBox(context, cap, 5, accent, accentDark);
    else
        detail::fillRoundedBox(context, cap, 5, silverTop, silverBottom);
    detail::drawLine(title, cap, font, accented ? white : ink);
}

} // namespace

Float KeyboardHostView::keysHeight()
{
    bool landscape = isLandscape(Application::sharedApplication()->statusBarOrientation());
    if (Device::currentDevice()->userInterfaceIdiom() == UserInterfaceIdiom::Pad)
        return landscape ? 352 : 264;
    return landscape ? 162 : 216;
}

void KeyboardHostView::setContent(std::shared_ptr<View> inputView, std::shared_ptr<View> accessoryView,
                                  const TextInputTraits& traits)
{
    for (auto* old : {&m_inputView, &m_accessoryView})
        if (*old && *old != inputView && *old != accessoryView && (*old)->superview().get() == this)
            (*old)->removeFromSuperview();
    m_inputView = std::move(inputView);
    m_accessoryView = std::move(accessoryView);
    m_traits = traits;
    for (const auto& view : {m_inputView, m_accessoryView})
        if (view)
            addSubview(view);
    setNeedsLayout();
    setNeedsDisplay();
}

Float KeyboardHostView::contentHeight() const
{
    return (m_inputView ? m_inputView->frame().height() : keysHeight()) +
           (m_accessoryView ? m_accessoryView->frame().height() : 0);
}

View::Size KeyboardHostView::sizeThatFits(Size size) const
{
    return {size.width, contentHeight()};
}

void KeyboardHostView::layoutSubviews()
{
    Float width = bounds().width();
    Float top = 0;
    if (m_accessoryView) {
        Float height = m_accessoryView->frame().height();
        m_accessoryView->setFrame({0, 0, width, height});
        top = height;
    }
    if (m_inputView)
        m_inputView->setFrame({0, top, width, m_inputView->frame().height()});
}

void KeyboardHostView::drawRect(CoreGraphics::Context& context, const Rect&)
{
    Rect area = bounds();
    if (m_accessoryView) {
        Float height = m_accessoryView->frame().height();
        area = {area.minX(), area.minY() + height, area.width(), area.height() - height};
    }
    context.drawLinearGradient(CoreGraphics::Gradient({navyRaised, navy}), {0, area.minY()}, {0, area.maxY()},
                               0);
    if (m_inputView)
        return;
    auto font = Font::systemFontOfSize(area.height() > 240 ? 22 : 18);
    constexpr Float gap = 6;
    if (isNumberPad(m_traits.keyboardType)) {
        Float keyWidth = (area.width() - 4 * gap) / 3;
        Float keyHeight = (area.height() - 5 * gap) / 4;
        for (size_t row = 0; row < kDigitRows.size(); ++row) {
            const auto& keys = kDigitRows[row];
            for (size_t i = 0; i < keys.size(); ++i)
                if (!keys[i].empty())
                    drawKey(context,
                            {area.minX() + gap + i * (keyWidth + gap),
                             area.minY() + gap + row * (keyHeight + gap), keyWidth, keyHeight},
                            keys[i], *font, false);
        }
        return;
    }
    Float keyWidth = (area.width() - gap) / 11 - gap;
    Float keyHeight = (area.height() - 5 * gap) / 4;
    for (size_t row = 0; row < kLetterRows.size(); ++row) {
        const auto& keys = kLetterRows[row];
        Float rowWidth = keys.size() * (keyWidth + gap) - gap;
        Float x = area.minX() + (area.width() - rowWidth) / 2;
        Float y = area.minY() + gap + row * (keyHeight + gap);
        for (const auto& key : keys) {
            drawKey(context, {x, y, keyWidth, keyHeight}, key, *font, false);
            x += keyWidth + gap;
        }
    }
    // The bottom row: the digits' switch, the space bar and the return key.
    Float y = area.minY() + gap + 3 * (keyHeight + gap);
    Float sideWidth = 2 * keyWidth + gap;
    auto smallFont = font->fontWithSize(font->pointSize() * 0.75);
    drawKey(context, {area.minX() + gap, y, sideWidth, keyHeight}, "123", *smallFont, false);
    drawKey(context,
            {area.minX() + 2 * gap + sideWidth, y, area.width() - 4 * gap - 2 * sideWidth, keyHeight},
            "Пробел", *smallFont, false);
    drawKey(context, {area.maxX() - gap - sideWidth, y, sideWidth, keyHeight},
            returnKeyTitle(m_traits.returnKeyType), *smallFont, true);
}

} // namespace UIKit
