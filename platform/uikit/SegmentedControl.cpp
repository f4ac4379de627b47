#include "platform/uikit/SegmentedControl.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/uikit/StringDrawing.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/detail/ControlChrome.h"
#include "platform/uikit/detail/ViewFacts.h"

#include <algorithm>

namespace UIKit {

namespace {

constexpr Float kSegmentTitleFontSize = 13;
// Room left and right of a segment's content when the control sizes itself.
constexpr Float kContentPadding = 10;

Float segmentedControlHeight(SegmentedControlStyle style)
{
    switch (style) {
    case SegmentedControlStyle::Bar:
        return 30;
    case SegmentedControlStyle::Bezeled:
        return 40;
    default:
        return 44;
    }
}

Float cornerRadiusOf(SegmentedControlStyle style)
{
    return style == SegmentedControlStyle::Bar ? 4 : style == SegmentedControlStyle::Bezeled ? 5 : 7;
}

CoreGraphics::Color scaled(CoreGraphics::Color color, double factor)
{
    return {color.red * factor, color.green * factor, color.blue * factor, color.alpha};
}

} // namespace

SegmentedControl::SegmentedControl() : SegmentedControl(Rect{}) {}

SegmentedControl::SegmentedControl(const Rect& frame)
    : Named(frame), m_font(Font::boldSystemFontOfSize(kSegmentTitleFontSize))
{
    setOpaque(false);
}

SegmentedControl::SegmentedControl(const std::vector<Item>& items) : SegmentedControl(Rect{})
{
    for (const auto& item : items)
        m_segments.push_back({item});
    setFrame({{}, sizeThatFits({})});
}

void SegmentedControl::setSegmentedControlStyle(SegmentedControlStyle style)
{
    Foundation::checkMainThread();
    m_style = style;
    setNeedsDisplay();
}

void SegmentedControl::setMomentary(bool momentary)
{
    Foundation::checkMainThread();
    m_momentary = momentary;
    setNeedsDisplay();
}

void SegmentedControl::setTintColor(std::optional<Color> color)
{
    Foundation::checkMainThread();
    m_tintColor = color;
    setNeedsDisplay();
}

int SegmentedControl::numberOfSegments() const
{
    return int(m_segments.size());
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    Foundation::checkMainThread();
    if (index != noSegment && !isValid(index))
        return;
    m_selectedSegmentIndex = index;
    setNeedsDisplay();
}

// Segments.

void SegmentedControl::insert(Item content, int index)
{
    Foundation::checkMainThread();
    index = std::clamp(index, 0, int(m_segments.size()));
    m_segments.insert(m_segments.begin() + index, Segment{std::move(content)});
    if (m_selectedSegmentIndex >= index)
        ++m_selectedSegmentIndex;
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithTitle(std::string title, int index, bool)
{
    insert(std::move(title), index);
}

void SegmentedControl::insertSegmentWithImage(std::shared_ptr<Image> image, int index, bool)
{
    insert(std::move(image), index);
}

void SegmentedControl::removeSegmentAtIndex(int index, bool)
{
    Foundation::checkMainThread();
    if (!isValid(index))
        return;
    m_segments.erase(m_segments.begin() + index);
    if (m_selectedSegmentIndex == index)
        m_selectedSegmentIndex = noSegment;
    else if (m_selectedSegmentIndex > index)
        --m_selectedSegmentIndex;
    setNeedsDisplay();
}

void SegmentedControl::setTitle(std::string title, int segment)
{
    Foundation::checkMainThread();
    if (!isValid(segment))
        return;
    m_segments[segment].content = std::move(title);
    setNeedsDisplay();
}

void SegmentedControl::setImage(std::shared_ptr<Image> image, int segment)
{
    Foundation::checkMainThread();
    if (!isValid(segment))
        return;
    m_segments[segment].content = std::move(image);
    setNeedsDisplay();
}

std::optional<std::string> SegmentedControl::titleForSegmentAtIndex(int segment) const
{
    if (!isValid(segment))
        return std::nullopt;
    if (auto title = std::get_if<std::string>(&m_segments[segment].content))
        return *title;
    return std::nullopt;
}

std::shared_ptr<Image> SegmentedControl::imageForSegmentAtIndex(int segment) const
{
    if (!isValid(segment))
        return nullptr;
    if (auto image = std::get_if<std::shared_ptr<Image>>(&m_segments[segment].content))
        return *image;
    return nullptr;
}

void SegmentedControl::setWidth(Float width, int segment)
{
    Foundation::checkMainThread();
    if (!isValid(segment))
        return;
    m_segments[segment].width = std::max(Float(0), width);
    setNeedsDisplay();
}

Float SegmentedControl::widthForSegmentAtIndex(int segment) const
{
    return isValid(segment) ? m_segments[segment].width : 0;
}

void SegmentedControl::setEnabled(bool enabled, int segment)
{
    Foundation::checkMainThread();
    if (!isValid(segment))
        return;
    m_segments[segment].enabled = enabled;
    setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int segment) const
{
    return isValid(segment) && m_segments[segment].enabled;
}

// Geometry.

View::Rect SegmentedControl::rectForSegment(int segment) const
{
    if (!isValid(segment))
        return Rect::null();
    Rect area = bounds();
    Float fixed = 0;
    int shared = 0;
    for (const auto& s : m_segments) {
        fixed += s.width;
        shared += s.width > 0 ? 0 : 1;
    }
    Float share = shared ? std::max(Float(0), (area.width() - fixed) / shared) : 0;
    Float x = area.minX();
    for (int i = 0; i < segment; ++i)
        x += m_segments[i].width > 0 ? m_segments[i].width : share;
    Float width = m_segments[segment].width > 0 ? m_segments[segment].width : share;
    return {x, area.minY(), width, area.height()};
}

int SegmentedControl::segmentAtPoint(Point point) const
{
    if (!bounds().contains(point))
        return noSegment;
    for (int i = 0; i < int(m_segments.size()); ++i)
        if (rectForSegment(i).contains(point))
            return i;
    return noSegment;
}

View::Size SegmentedControl::contentSize(const Segment& segment) const
{
    if (auto title = std::get_if<std::string>(&segment.content))
        return sizeWithFont(*title, *m_font);
    auto image = std::get<std::shared_ptr<Image>>(segment.content);
    return image ? image->size() : Size{};
}

View::Size SegmentedControl::sizeThatFits(Size) const
{
    Float widest = 0;
    Float width = 0;
    int shared = 0;
    for (const auto& segment : m_segments) {
        if (segment.width > 0) {
            width += segment.width;
            continue;
        }
        widest = std::max(widest, contentSize(segment).width + 2 * kContentPadding);
        ++shared;
    }
    return {width + widest * shared, segmentedControlHeight(m_style)};
}

// Tracking.

void SegmentedControl::setHighlightedSegment(int segment)
{
    if (segment == m_highlightedSegment)
        return;
    m_highlightedSegment = segment;
    setNeedsDisplay();
}

bool SegmentedControl::beginTrackingWithTouch(const Touch& touch, const Event*)
{
    int segment = segmentAtPoint(touch.locationInView(self<View>()));
    setHighlightedSegment(isEnabledForSegmentAtIndex(segment) ? segment : noSegment);
    return true;
}

bool SegmentedControl::continueTrackingWithTouch(const Touch& touch, const Event* event)
{
    return beginTrackingWithTouch(touch, event);
}

void SegmentedControl::endTrackingWithTouch(const Touch& touch, const Event*)
{
    int segment = segmentAtPoint(touch.locationInView(self<View>()));
    setHighlightedSegment(noSegment);
    if (!isEnabledForSegmentAtIndex(segment))
        return;
    if (!m_momentary && segment == m_selectedSegmentIndex)
        return;
    m_selectedSegmentIndex = segment;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged);
}

void SegmentedControl::cancelTrackingWithEvent(const Event*)
{
    setHighlightedSegment(noSegment);
}

void SegmentedControl::describe(Foundation::Dictionary& facts) const
{
    Control::describe(facts);
    Foundation::Array segments;
    for (const auto& segment : m_segments) {
        if (auto title = std::get_if<std::string>(&segment.content))
            segments.push_back(*title);
        else if (auto image = std::get<std::shared_ptr<Image>>(segment.content))
            segments.push_back(ViewFacts::image(*image));
        else
            segments.push_back("");
    }
    facts.set("segments", segments);
    facts.set("selectedSegmentIndex", m_selectedSegmentIndex);
}

// Drawing.

void SegmentedControl::drawRect(CoreGraphics::Context& context, const Rect&)
{
    bool bar = m_style == SegmentedControlStyle::Bar;
    Rect body = bounds().insetBy(0.5, 0.5);
    Float radius = cornerRadiusOf(m_style);
    auto outline = CoreGraphics::Path::withRoundedRect(body, radius, radius);
    CoreGraphics::Color tint = m_tintColor ? m_tintColor->cgColor() : Chrome::accent;
    CoreGraphics::Color edge = bar ? Chrome::navyEdge : Chrome::silverEdge;
    // A momentary control shows only the segment under the finger.
    int shownSelection = m_momentary ? m_highlightedSegment : m_selectedSegmentIndex;

    context.saveGState();
    context.addPath(outline);
    context.clip();
    CoreGraphics::Gradient background =
        bar ? CoreGraphics::Gradient({Chrome::navyRaised, Chrome::navy})
            : CoreGraphics::Gradient({Chrome::silverTop, Chrome::silverBottom});
    context.drawLinearGradient(background, {0, body.minY()}, {0, body.maxY()}, 0);
    for (int i = 0; i < int(m_segments.size()); ++i) {
        Rect segment = rectForSegment(i);
        if (i == shownSelection) {
            context.saveGState();
            context.clipToRect(segment);
            context.drawLinearGradient(CoreGraphics::Gradient({tint, scaled(tint, 0.75)}), {0, body.minY()},
                                       {0, body.maxY()}, 0);
            context.restoreGState();
        } else if (i == m_highlightedSegment) {
            context.setFillColor(scaled(tint, 0.75).withAlpha(0.25));
            context.fillRect(segment);
        }
        if (i > 0) {
            context.setFillColor(edge);
            context.fillRect({segment.minX() - 0.5, body.minY(), 1, body.height()});
        }
    }
    context.restoreGState();
    context.setStrokeColor(edge);
    context.setLineWidth(1);
    context.addPath(outline);
    context.strokePath();

    for (int i = 0; i < int(m_segments.size()); ++i)
        drawSegmentContent(context, i, i == shownSelection);
}

void SegmentedControl::drawSegmentContent(CoreGraphics::Context& context, int segment, bool selected)
{
    const Segment& s = m_segments[segment];
    Rect area = rectForSegment(segment);
    Size size = contentSize(s);
    size.width = std::min(size.width, area.width());
    Rect box{area.midX() - size.width / 2, area.midY() - size.height / 2, size.width, size.height};
    context.saveGState();
    if (!s.enabled || !isEnabled())
        context.setAlpha(0.5);
    if (auto title = std::get_if<std::string>(&s.content)) {
        bool light = selected || m_style == SegmentedControlStyle::Bar;
        context.setFillColor(light ? Chrome::white : Chrome::ink);
        drawInRect(*title, box, *m_font, LineBreakMode::TruncateTail, TextAlignment::Center);
    } else if (auto image = std::get<std::shared_ptr<Image>>(s.content)) {
        image->drawInRect(box);
    }
    context.restoreGState();
}

} // namespace UIKit
