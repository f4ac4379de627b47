#include "toolkit/controls/SGSegmentedControl.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Path.h"
#include "platform/uikit/StringDrawing.h"
#include "platform/uikit/Touch.h"

#include <algorithm>
#include <cmath>

namespace {

using CoreGraphics::Context;
using CoreGraphics::Gradient;
using CoreGraphics::Rect;

// The quality names carry these ordering prefixes (the qualities sort by name); they are not
// shown.
std::string withoutOrderingPrefixes(std::string title)
{
    for (const char* prefix : {"(0)", "(1)", "(2)", "(3)"}) {
        for (size_t at = title.find(prefix); at != std::string::npos; at = title.find(prefix, at))
            title.erase(at, 3);
    }
    return title;
}

std::vector<UIKit::SegmentedControl::Item> itemsOf(const std::vector<std::string>& titles)
{
    return {titles.begin(), titles.end()};
}

CoreGraphics::Color rgb(double red, double green, double blue, double alpha = 1)
{
    // Components above 1 are clamped, as the graphics system clamps them.
    auto clamp = [](double c) { return std::clamp(c, 0.0, 1.0); };
    return {clamp(red), clamp(green), clamp(blue), alpha};
}

CoreGraphics::Color black(double alpha)
{
    return {0, 0, 0, alpha};
}

// The rectangle between the given edges.
Rect between(double minX, double minY, double maxX, double maxY)
{
    return {minX, minY, maxX - minX, maxY - minY};
}

void addRoundedRect(Context& context, const Rect& rect, double radius)
{
    context.addPath(CoreGraphics::Path::withRoundedRect(rect, radius, radius));
}

// The lower half of the selected segment: its left corners rounded on the first segment, its
// right corners on the last.
void addHalfPath(Context& context, const Rect& r, double radius, bool roundLeft, bool roundRight)
{
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    const double left = roundLeft ? radius : 0, right = roundRight ? radius : 0;
    context.beginPath();
    context.moveToPoint(x0 + left, y0);
    context.addArcToPoint(x1, y0, x1, y1, right);
    context.addArcToPoint(x1, y1, x0, y1, right);
    context.addArcToPoint(x0, y1, x0, y0, left);
    context.addArcToPoint(x0, y0, x1, y0, left);
    context.closePath();
}

// The tint as whole 0–255 levels; the selection blue without one.
struct Levels {
    int red = 55, green = 111, blue = 214;
};

Levels tintLevels(const std::optional<UIKit::Color>& tint)
{
    Levels levels;
    double r, g, b, a;
    if (tint && tint->getRed(&r, &g, &b, &a))
        levels = {int(r * 255), int(g * 255), int(b * 255)};
    return levels;
}

CoreGraphics::Color scaled(const Levels& t, double factor)
{
    return rgb(t.red * factor / 255, t.green * factor / 255, t.blue * factor / 255);
}

} // namespace

SGSegmentedControl::SGSegmentedControl()
{
    initialize();
}

SGSegmentedControl::SGSegmentedControl(const std::vector<std::string>& titles,
                                       std::optional<std::vector<std::string>> descriptions)
    : SGSegmentedControl()
{
    std::vector<std::string> cleaned;
    for (const auto& title : titles)
        cleaned.push_back(withoutOrderingPrefixes(title));
    for (size_t i = 0; i < cleaned.size(); ++i)
        SegmentedControl::insertSegmentWithTitle(cleaned[i], int(i), false);
    setFrame({{0, 0}, SegmentedControl::sizeThatFits({})});
    m_items = itemsOf(cleaned);
    m_descriptions = std::move(descriptions);
}

void SGSegmentedControl::initialize()
{
    m_selectedItemShadowColor = UIKit::Color::colorWithWhite(0, 0.3);
    m_unselectedItemShadowColor = UIKit::Color::whiteColor();
    m_cornerRadius = 5;
    setUnSelectedItemBackgroundGradientColors(
        std::vector{UIKit::Color::whiteColor(), UIKit::Color::colorWithBytes(200, 200, 200)});
}

void SGSegmentedControl::awakeFromNib()
{
    SegmentedControl::awakeFromNib();
    m_items.clear();
    for (int i = 0; i < SegmentedControl::numberOfSegments(); ++i) {
        if (auto title = titleForSegmentAtIndex(i))
            m_items.emplace_back(*title);
        else if (auto image = imageForSegmentAtIndex(i))
            m_items.emplace_back(image);
    }
    initialize();
    setNeedsDisplay();
}

bool SGSegmentedControl::mustCustomize() const
{
    return segmentedControlStyle() == UIKit::SegmentedControlStyle::Plain ||
           segmentedControlStyle() == UIKit::SegmentedControlStyle::Bordered;
}

// Properties.

std::shared_ptr<UIKit::Font> SGSegmentedControl::font()
{
    if (!m_font)
        m_font = UIKit::Font::boldSystemFontOfSize(18);
    return m_font;
}

void SGSegmentedControl::setFont(std::shared_ptr<UIKit::Font> font)
{
    if (font == m_font)
        return;
    m_font = std::move(font);
    setNeedsDisplay();
}

std::shared_ptr<UIKit::Font> SGSegmentedControl::fontDesc()
{
    if (!m_fontDesc)
        m_fontDesc = font();
    return m_fontDesc;
}

void SGSegmentedControl::setDescriptionFont(std::shared_ptr<UIKit::Font> font)
{
    if (font == m_fontDesc)
        return;
    m_fontDesc = std::move(font);
    setNeedsDisplay();
}

UIKit::Color SGSegmentedControl::selectedItemColor()
{
    if (!m_selectedItemColor)
        m_selectedItemColor = UIKit::Color::whiteColor();
    return *m_selectedItemColor;
}

void SGSegmentedControl::setSelectedItemColor(const UIKit::Color& color)
{
    if (m_selectedItemColor == color)
        return;
    m_selectedItemColor = color;
    setNeedsDisplay();
}

UIKit::Color SGSegmentedControl::unselectedItemColor()
{
    if (!m_unselectedItemColor)
        m_unselectedItemColor = UIKit::Color::grayColor();
    return *m_unselectedItemColor;
}

void SGSegmentedControl::setUnselectedItemColor(const UIKit::Color& color)
{
    if (m_unselectedItemColor == color)
        return;
    m_unselectedItemColor = color;
    setNeedsDisplay();
}

void SGSegmentedControl::setSelectedItemShadowColor(const UIKit::Color& color)
{
    if (m_selectedItemShadowColor == color)
        return;
    m_selectedItemShadowColor = color;
    setNeedsDisplay();
}

void SGSegmentedControl::setUnselectedItemShadowColor(const UIKit::Color& color)
{
    if (m_unselectedItemShadowColor == color)
        return;
    m_unselectedItemShadowColor = color;
    setNeedsDisplay();
}

void SGSegmentedControl::setCornerRadius(float radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    setNeedsDisplay();
}

void SGSegmentedControl::setUnSelectedItemBackgroundGradientColors(
    std::optional<std::vector<UIKit::Color>> colors)
{
    if (colors && colors->size() != 2) {
        Foundation::log(
            "SGSegmentedControl WARNING: unSelectedItemBackgroundGradientColors must contain 2 colors");
        return;
    }
    if (colors == m_backgroundColors)
        return;
    m_backgroundColors = std::move(colors);
    m_backgroundCGColors.clear();
    if (m_backgroundColors)
        m_backgroundCGColors = {(*m_backgroundColors)[0].cgColor(), (*m_backgroundColors)[1].cgColor()};
    setNeedsDisplay();
}

// Segments.

int SGSegmentedControl::numberOfSegments() const
{
    return mustCustomize() ? int(m_items.size()) : SegmentedControl::numberOfSegments();
}

void SGSegmentedControl::setSelectedSegmentIndex(int index)
{
    Foundation::checkMainThread();
    if (index == selectedSegmentIndex())
        return;
    SegmentedControl::setSelectedSegmentIndex(index);
    if (mustCustomize())
        sendActionsForControlEvents(UIKit::ControlEventValueChanged);
}

void SGSegmentedControl::setSegmentedControlStyle(UIKit::SegmentedControlStyle style)
{
    SegmentedControl::setSegmentedControlStyle(style);
    if (mustCustomize())
        setNeedsDisplay();
}

void SGSegmentedControl::setTitle(std::string title, int segment)
{
    if (!mustCustomize()) {
        SegmentedControl::setTitle(std::move(title), segment);
        return;
    }
    m_items.at(size_t(segment)) = std::move(title);
    setNeedsDisplay();
}

void SGSegmentedControl::setImage(std::shared_ptr<UIKit::Image> image, int segment)
{
    if (!mustCustomize()) {
        SegmentedControl::setImage(std::move(image), segment);
        return;
    }
    m_items.at(size_t(segment)) = std::move(image);
    setNeedsDisplay();
}

void SGSegmentedControl::insertSegmentWithTitle(std::string title, int index, bool animated)
{
    if (!mustCustomize()) {
        SegmentedControl::insertSegmentWithTitle(std::move(title), index, animated);
        return;
    }
    if (index != 0 && index >= numberOfSegments())
        return;
    SegmentedControl::insertSegmentWithTitle(title, index, animated);
    m_items.insert(m_items.begin() + std::clamp(index, 0, int(m_items.size())), std::move(title));
    setNeedsDisplay();
}

void SGSegmentedControl::insertSegmentWithImage(std::shared_ptr<UIKit::Image> image, int index, bool animated)
{
    if (!mustCustomize()) {
        SegmentedControl::insertSegmentWithImage(std::move(image), index, animated);
        return;
    }
    if (index < 0 || index >= numberOfSegments())
        return;
    SegmentedControl::insertSegmentWithImage(image, index, animated);
    m_items.insert(m_items.begin() + index, std::move(image));
    setNeedsDisplay();
}

void SGSegmentedControl::removeSegmentAtIndex(int index, bool animated)
{
    if (!mustCustomize()) {
        SegmentedControl::removeSegmentAtIndex(index, animated);
        return;
    }
    if (index >= 0 && index < numberOfSegments())
        m_items.erase(m_items.begin() + index);
    setNeedsDisplay();
}

// Touches.

int SGSegmentedControl::segmentIndexAtX(CoreGraphics::Float x) const
{
    const int n = numberOfSegments();
    const CoreGraphics::Float width = bounds().width();
    if (n == 0 || !(width > 0))
        return noSegment;
    // A touch on the right edge itself would otherwise name a segment past the last.
    return std::min(int(std::floor(x * n / width)), n - 1);
}

void SGSegmentedControl::touchesBegan(const UIKit::TouchSet& touches, const UIKit::Event* event)
{
    if (!mustCustomize()) {
        SegmentedControl::touchesBegan(touches, event);
        return;
    }
    if (touches.empty())
        return;
    const int index = segmentIndexAtX(touches.front()->locationInView(self<View>()).x);
    if (index < 0 || !isEnabledForSegmentAtIndex(index))
        return;
    setSelectedSegmentIndex(index);
    setNeedsDisplay();
}

void SGSegmentedControl::layoutSubviews()
{
    SegmentedControl::layoutSubviews();
    for (const auto& subview : std::vector(subviews()))
        subview->removeFromSuperview();
}

// Drawing.

bool SGSegmentedControl::hasDescription(size_t segment) const
{
    return m_descriptions && segment < m_descriptions->size() && !(*m_descriptions)[segment].empty();
}

void SGSegmentedControl::drawSelectedBackground(Context& context, float x, float s, float h, int segment,
                                                int n)
{
    const Levels t = tintLevels(tintColor());
    const Rect segmentRect{x, 0, s, h};
    context.saveGState();
    context.clipToRect(segmentRect);
    context.drawLinearGradient(Gradient({scaled(t, 1), scaled(t, 1.25)}, {0, 0.75}), {x, 0}, {x, h},
                               CoreGraphics::GradientDrawsBeforeStartLocation);
    context.restoreGState();

    if (m_needButtomGradient) {
        const float h2 = std::round(h / 2);
        context.saveGState();
        addHalfPath(context, {x, h2, s, h2}, m_cornerRadius, segment == 0, segment == n - 1);
        context.clip();
        context.drawLinearGradient(Gradient({scaled(t, 1.22), scaled(t, 1.22 * 1.25)}, {0, 1}), {x, h2},
                                   {x, 2 * h2}, CoreGraphics::GradientDrawsBeforeStartLocation);
        context.restoreGState();
    }

    // Shading along the inner edges: none against the control's own ends.
    context.saveGState();
    context.setBlendMode(CoreGraphics::BlendMode::Darken);
    context.clipToRect(segmentRect);
    const double a0 = segment == 0 ? 0 : 0.25, a3 = segment == n - 1 ? 0 : 0.25;
    context.drawLinearGradient(Gradient({black(a0), black(0), black(0), black(a3)}, {0, 0.05, 0.95, 1}),
                               {x, 0}, {x + s, 0}, CoreGraphics::GradientDrawsAfterEndLocation);
    context.drawLinearGradient(Gradient({black(0.25), black(0)}, {0, 0.1}), {x, 0}, {x, h},
                               CoreGraphics::GradientDrawsAfterEndLocation);
    context.restoreGState();
}

void SGSegmentedControl::drawItem(Context& context, int segment, float x, float s, float h, bool selected)
{
    const bool enabled = isEnabledForSegmentAtIndex(segment);
    const Item& item = m_items[size_t(segment)];
    context.saveGState();
    if (auto title = std::get_if<std::string>(&item)) {
        auto titleFont = font();
        const CoreGraphics::Size ts = UIKit::sizeWithFont(*title, *titleFont);
        const float tw = float(ts.width), th = float(ts.height);
        std::optional<Rect> titleRect, descRect;
        std::shared_ptr<UIKit::Font> descFont;
        const std::string* description = nullptr;
        if (hasDescription(size_t(segment))) {
            description = &(*m_descriptions)[size_t(segment)];
            descFont = fontDesc();
            const CoreGraphics::Size ds = UIKit::sizeWithFont(*description, *descFont);
            const float dw = float(ds.width), dh = float(ds.height);
            titleRect = Rect{x + (s - tw) / 2, (h - th) / 4, tw, th};
            descRect = Rect{x + (s - dw) / 2, h - dh - 5, dw, dh / 2};
        } else {
            titleRect = Rect{x + (s - tw) / 2, (h - th) / 2, tw, th};
        }
        auto drawTexts = [&](float dy) {
            UIKit::drawInRect(*title, titleRect->offsetBy(0, dy), *titleFont);
            if (description)
                UIKit::drawInRect(*description, descRect->offsetBy(0, dy), *descFont);
        };
        if (selected) {
            context.setFillColor(m_selectedItemShadowColor.cgColor());
            drawTexts(-1);
            context.setFillColor(selectedItemColor().cgColor());
            context.setStrokeColor(selectedItemColor().cgColor());
            drawTexts(0);
        } else {
            if (enabled) {
                context.setFillColor(m_unselectedItemShadowColor.cgColor());
                drawTexts(1);
            }
            context.setFillColor(unselectedItemColor().cgColor());
            context.setAlpha(enabled ? 1.0 : 0.5);
            drawTexts(0);
        }
    } else if (auto image = std::get<std::shared_ptr<UIKit::Image>>(item)) {
        // The image is a mask filled with the item's colour, embossed like the titles.
        const CoreGraphics::Size size = image->size();
        const double w = size.width, ih = size.height;
        const double x0 = std::round(x + (s - w) / 2), y0 = std::round((h - ih) / 2);
        const Rect place{x0, h - y0 - ih, w, ih};
        auto fillMask = [&](const Rect& at, const CoreGraphics::Color& color) {
            context.saveGState();
            context.clipToMask(at, image->CGImage());
            context.setFillColor(color);
            context.fillRect(at);
            context.restoreGState();
        };
        if (selected) {
            fillMask(place.offsetBy(0, -1), m_selectedItemShadowColor.cgColor());
            fillMask(place, selectedItemColor().cgColor());
        } else {
            if (enabled)
                fillMask(place.offsetBy(0, 1), m_unselectedItemShadowColor.cgColor());
            context.setAlpha(enabled ? 1.0 : 0.5);
            fillMask(place, unselectedItemColor().cgColor());
        }
    }
    context.restoreGState();
}

void SGSegmentedControl::drawRect(Context& context, const Rect& rect)
{
    if (!mustCustomize()) {
        SegmentedControl::drawRect(context, rect);
        return;
    }
    const float W = float(rect.width()), H = float(rect.height());
    const float r = m_cornerRadius;
    const Rect outline = between(rect.minX() + 0.5, rect.minY() + 0.5, rect.maxX() - 0.5, rect.maxY() - 0.5);

    context.saveGState();
    context.beginPath();
    addRoundedRect(context, outline, r);
    context.clip();
    if (m_backgroundCGColors.size() == 2)
        context.drawLinearGradient(Gradient(m_backgroundCGColors), {0, 0}, {0, H},
                                   CoreGraphics::GradientDrawsBeforeStartLocation);

    const int selected = selectedSegmentIndex();
    for (int i = 0; i < numberOfSegments(); ++i) {
        const int n = numberOfSegments();
        const float s = std::round(W / float(n));
        const float x = float(i) * s;
        if (i == selected)
            drawSelectedBackground(context, x, s, H, i, n);
        drawItem(context, i, x, s, H, i == selected);
        if (i > 0 && i != selected && i - 1 != selected) {
            context.saveGState();
            context.setLineWidth(0.5);
            context.setStrokeColor(rgb(178 / 255.0, 178 / 255.0, 178 / 255.0));
            context.beginPath();
            context.moveToPoint(x + 0.5f, 0);
            context.addLineToPoint(x + 0.5f, H);
            context.strokePath();
            context.restoreGState();
        }
    }
    context.restoreGState();

    context.saveGState();
    if (segmentedControlStyle() == UIKit::SegmentedControlStyle::Bordered) {
        context.setStrokeColor(black(1));
        context.setLineWidth(1);
        context.beginPath();
        addRoundedRect(context, outline, r);
        context.strokePath();
    } else {
        context.clearRect({0, H - 1, W, 1});
        context.saveGState();
        context.clipToRect({0, H - r + 7, W, r});
        context.setBlendMode(CoreGraphics::BlendMode::Lighten);
        context.setStrokeColor(rgb(1, 1, 1));
        context.setLineWidth(0.5);
        context.beginPath();
        addRoundedRect(
            context, between(rect.minX() + 1.5, rect.minY() + 0.5, rect.maxX() - 0.5, rect.maxY() - 0.5), r);
        context.strokePath();
        context.restoreGState();
        context.setBlendMode(CoreGraphics::BlendMode::Multiply);
        context.setStrokeColor(rgb(178 / 255.0, 178 / 255.0, 178 / 255.0));
        context.setLineWidth(0.5);
        context.beginPath();
        addRoundedRect(
            context, between(rect.minX() + 0.5, rect.minY() + 0.5, rect.maxX() - 0.5, rect.maxY() - 1.5), r);
        context.strokePath();
    }
    context.restoreGState();
}

void SGSegmentedControl::describe(Foundation::Dictionary& facts) const
{
    SegmentedControl::describe(facts);
    if (!mustCustomize())
        return;
    Foundation::Array segments;
    for (const auto& item : m_items) {
        if (auto title = std::get_if<std::string>(&item))
            segments.push_back(*title);
        else
            segments.push_back("image");
    }
    facts.set("segments", segments);
    Foundation::Array descriptions;
    for (size_t i = 0; i < m_items.size(); ++i)
        descriptions.push_back(hasDescription(i) ? (*m_descriptions)[i] : std::string());
    facts.set("descriptions", descriptions);
}
