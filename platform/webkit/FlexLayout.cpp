#include "platform/webkit/detail/FlexLayout.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/Picture.h"
#include "platform/webkit/Text.h"
#include "platform/webkit/detail/BlockFlow.h"
#include "platform/webkit/detail/PositionedLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace WebKit::detail {

using CoreGraphics::Float;
using CoreGraphics::Rect;
using CoreGraphics::Size;

// How a wrapping container's lines share its cross size (align-content).
enum class LinePacking : unsigned char { Stretch, Start, End, Center, Between, Around, Evenly };

namespace {

enum class Justify : unsigned char { Start, End, Center, Between, Around, Evenly };
enum class Alignment : unsigned char { Stretch, Start, End, Center, Baseline };

constexpr Float kUnbounded = std::numeric_limits<Float>::infinity();

Justify justifyOf(const ComputedStyle& style, bool legacy)
{
    if (legacy) {
        const CssValue& pack = style.value(CssProperty::BoxPack);
        return pack.isKeyword("end")       ? Justify::End
               : pack.isKeyword("center")  ? Justify::Center
               : pack.isKeyword("justify") ? Justify::Between
                                           : Justify::Start;
    }
    const CssValue& justify = style.value(CssProperty::JustifyContent);
    return justify.isKeyword("flex-end") || justify.isKeyword("end") || justify.isKeyword("right")
               ? Justify::End
           : justify.isKeyword("center")        ? Justify::Center
           : justify.isKeyword("space-between") ? Justify::Between
           : justify.isKeyword("space-around")  ? Justify::Around
           : justify.isKeyword("space-evenly")  ? Justify::Evenly
                                                : Justify::Start;
}

Alignment alignmentOf(const CssValue& align)
{
    return align.isKeyword("flex-start") || align.isKeyword("start") || align.isKeyword("self-start")
               ? Alignment::Start
           : align.isKeyword("flex-end") || align.isKeyword("end") || align.isKeyword("self-end")
               ? Alignment::End
           : align.isKeyword("center")   ? Alignment::Center
           : align.isKeyword("baseline") ? Alignment::Baseline
                                         : Alignment::Stretch;
}

LinePacking linePackingOf(const CssValue& value)
{
    return value.isKeyword("flex-start") || value.isKeyword("start") ? LinePacking::Start
           : value.isKeyword("flex-end") || value.isKeyword("end")   ? LinePacking::End
           : value.isKeyword("center")                               ? LinePacking::Center
           : value.isKeyword("space-between")                        ? LinePacking::Between
           : value.isKeyword("space-around")                         ? LinePacking::Around
           : value.isKeyword("space-evenly")                         ? LinePacking::Evenly
                                                                     : LinePacking::Stretch;
}

bool isWhiteSpace(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return isCollapsibleSpace(c); });
}

} // namespace

struct FlexLayout::Setup {
    bool row = true, reverse = false, wrap = false, legacy = false;
    Justify justify = Justify::Start;
    Alignment align = Alignment::Stretch;
    LinePacking lines = LinePacking::Stretch;
    Float width = 0;             // the container's content width
    std::optional<Float> height; // and its height, when definite
    int depth = 0, nesting = 0;
};

struct FlexLayout::Item {
    const Element* element = nullptr; // none: a run of text
    std::vector<const Node*> texts;   // a run's text nodes
    int box = -1;
    BoxStyle style;
    std::unique_ptr<ComputedStyle> computed;
    int order = 0;
    Display display = Display::Block;
    Edges margin, edges; // edges: its padding and border
    bool autoStart = false, autoEnd = false, autoCrossStart = false, autoCrossEnd = false;
    Float grow = 0, shrink = 1;
    Float base = 0, least = 0, most = kUnbounded; // of its content box along the main axis
    Float main = 0;
    bool frozen = false;
    Float cross = 0; // its content box across
    bool crossGiven = false;
    Alignment align = Alignment::Stretch;
    std::optional<Float> baseline;      // from its margin box's top
    LaidOut::Range range{}, rangeEnd{}; // what it holds, laid out
    bool laidOut = false;
    int replaced = -1; // its picture's place in the tree's replaced boxes

    // Its base size within its min and max sizes.
    Float clampedBase() const { return std::clamp(base, least, std::max(least, most)); }
    Float mainEdges(bool row) const
    {
        return row ? edges.horizontal() + margin.horizontal() : edges.vertical() + margin.vertical();
    }
    Float crossEdges(bool row) const
    {
        return row ? edges.vertical() + margin.vertical() : edges.horizontal() + margin.horizontal();
    }
};

struct FlexLayout::Line {
    std::vector<Item*> items;
    Float cross = 0;
    Float baseline = 0; // the baseline its baseline-aligned items share, from its top
    Float before = 0;   // the room align-content leaves before it, across
};

FlexLayout::Setup FlexLayout::setupOf(const ComputedStyle& computed)
{
    Setup setup;
    setup.legacy = computed.value(CssProperty::Display).keyword.substr(0, 8) == "-webkit-";
    if (setup.legacy) {
        setup.row = !computed.value(CssProperty::BoxOrient).isKeyword("vertical");
        setup.reverse = computed.value(CssProperty::BoxDirection).isKeyword("reverse");
        setup.align = alignmentOf(computed.value(CssProperty::BoxAlign));
    } else {
        const CssValue& direction = computed.value(CssProperty::FlexDirection);
        setup.row = direction.isKeyword("row") || direction.isKeyword("row-reverse");
        setup.reverse = direction.isKeyword("row-reverse") || direction.isKeyword("column-reverse");
        setup.wrap = !computed.value(CssProperty::FlexWrap).isKeyword("nowrap");
        setup.align = alignmentOf(computed.value(CssProperty::AlignItems));
        setup.lines = linePackingOf(computed.value(CssProperty::AlignContent));
    }
    setup.justify = justifyOf(computed, setup.legacy);
    return setup;
}

void FlexLayout::layout(Flow& flow, int box, const Element& container, const BoxStyle& style, int nesting,
                        BlockFlow& blocks)
{
    Setup setup = setupOf(*style.computed);
    setup.width = flow.width;
    setup.height = flow.height;
    setup.depth = m_context.tree().boxes[size_t(box)].depth + 1;
    setup.nesting = nesting;

    std::vector<Item> items = collectItems(flow, box, container, style, setup, nesting);
    for (Item& item : items) {
        if (m_context.cutShort())
            break;
        measure(item, setup, blocks);
    }
    std::vector<Line> lines = makeLines(items, setup, blocks);

    // Placing, line after line across the container.
    Float crossAt = 0, contentMain = 0;
    std::optional<Float> firstBaseline;
    for (Line& line : lines) {
        crossAt += line.before;
        placeLine(line, setup, flow, crossAt, contentMain, firstBaseline);
        crossAt += line.cross;
    }
    Float height = setup.row ? crossAt : (setup.height ? *setup.height : contentMain);
    flow.y += height;
    if (firstBaseline) {
        flow.firstBaseline = firstBaseline;
        flow.lastBaseline = firstBaseline;
    }
    for (Item& item : items)
        m_context.pool().give(std::move(item.computed));
}

std::vector<FlexLayout::Line> FlexLayout::makeLines(std::vector<Item>& items, const Setup& setup,
                                                    BlockFlow& blocks)
{
    // Lines: a new one where the next item would not fit (only when wrapping).
    const bool row = setup.row;
    std::optional<Float> mainRoom = row ? std::optional<Float>(setup.width) : setup.height;
    std::vector<Line> lines(1);
    Float used = 0;
    for (Item& item : items) {
        Float outer = item.clampedBase() + item.mainEdges(row);
        if (setup.wrap && mainRoom && !lines.back().items.empty() && used + outer > *mainRoom) {
            lines.emplace_back();
            used = 0;
        }
        lines.back().items.push_back(&item);
        used += outer;
    }
    // Each line's items flexed into its room (a column of no definite height: their bases).
    for (Line& line : lines) {
        Float content = 0;
        for (Item* item : line.items)
            content += item->clampedBase() + item->mainEdges(row);
        resolveLine(line, mainRoom.value_or(content), row);
    }
    // Row items are laid out at their width now; column items were laid out when measured.
    for (Line& line : lines)
        for (Item* item : line.items) {
            if (m_context.cutShort())
                break;
            if (row)
                layoutItem(*item, item->main, setup, blocks);
        }
    // Each line as tall (or wide) as its largest item, its baseline items on one baseline.
    for (Line& line : lines) {
        Float above = 0, below = 0;
        for (Item* item : line.items) {
            Float outer = item->cross + item->crossEdges(row);
            if (row && item->align == Alignment::Baseline && !item->autoCrossStart && !item->autoCrossEnd) {
                Float baseline = item->baseline.value_or(outer - item->margin.bottom);
                above = std::max(above, baseline);
                below = std::max(below, outer - baseline);
            } else {
                line.cross = std::max(line.cross, outer);
            }
        }
        line.baseline = above;
        line.cross = std::max(line.cross, above + below);
    }
    std::optional<Float> crossRoom = row ? setup.height : std::optional<Float>(setup.width);
    if (crossRoom && lines.size() == 1 && !setup.wrap)
        lines[0].cross = *crossRoom;
    else if (crossRoom && setup.wrap)
        packLines(lines, *crossRoom, setup.lines);
    return lines;
}

// A wrapping container's lines (even a single one) share what they leave of its definite cross
// size by align-content; where they overflow it, only `center` moves them (by half the overflow,
// as browsers do), the others start at the top.
void FlexLayout::packLines(std::vector<Line>& lines, Float room, LinePacking packing)
{
    Float free = room;
    for (const Line& line : lines)
        free -= line.cross;
    const Float n = Float(lines.size());
    if (packing == LinePacking::Center) {
        lines.front().before = free / 2;
        return;
    }
    if (free <= 0)
        return;
    switch (packing) {
    case LinePacking::Stretch:
        for (Line& line : lines)
            line.cross += free / n;
        break;
    case LinePacking::End:
        lines.front().before = free;
        break;
    case LinePacking::Between:
        for (size_t i = 1; i < lines.size(); ++i)
            lines[i].before = free / (n - 1);
        break;
    case LinePacking::Around:
        for (Line& line : lines)
            line.before = free / n;
        lines.front().before = free / n / 2;
        break;
    case LinePacking::Evenly:
        for (Line& line : lines)
            line.before = free / (n + 1);
        break;
    default:
        break;
    }
}

// Along the main axis by the auto margins, else justify-content; across by the item's alignment.
void FlexLayout::placeLine(Line& line, const Setup& setup, const Flow& flow, Float crossAt,
                           Float& contentMain, std::optional<Float>& firstBaseline)
{
    const bool row = setup.row;
    std::optional<Float> mainRoom = row ? std::optional<Float>(setup.width) : setup.height;
    LaidOut& tree = m_context.tree();
    Float taken = 0;
    int autoMargins = 0;
    for (Item* item : line.items) {
        taken += item->main + item->mainEdges(row);
        autoMargins += int(item->autoStart) + int(item->autoEnd);
    }
    Float room = mainRoom.value_or(taken);
    Float free = room - taken;
    Float lead = 0, gap = 0, perAuto = 0;
    size_t n = line.items.size();
    if (free > 0 && autoMargins > 0) {
        perAuto = free / Float(autoMargins);
    } else {
        switch (setup.justify) {
        case Justify::End:
            lead = free;
            break;
        case Justify::Center:
            lead = free / 2;
            break;
        case Justify::Between:
            gap = n > 1 && free > 0 ? free / Float(n - 1) : 0;
            break;
        case Justify::Around:
            gap = free > 0 ? free / Float(n) : 0;
            lead = free > 0 ? gap / 2 : free / 2;
            break;
        case Justify::Evenly:
            gap = free > 0 ? free / Float(n + 1) : 0;
            lead = free > 0 ? gap : free / 2;
            break;
        default:
            break;
        }
    }
    contentMain = std::max(contentMain, taken);
    Float at = lead;
    for (Item* item : line.items) {
        Float startMargin = row ? item->margin.left : item->margin.top;
        Float endMargin = row ? item->margin.right : item->margin.bottom;
        if (item->autoStart)
            startMargin += perAuto;
        if (item->autoEnd)
            endMargin += perAuto;
        Float size = item->main + (row ? item->edges.horizontal() : item->edges.vertical());
        Float mainPos = setup.reverse ? room - at - startMargin - size : at + startMargin;
        at += startMargin + size + endMargin + gap;
        // Across the line.
        Float crossSize = item->cross + (row ? item->edges.vertical() : item->edges.horizontal());
        Float crossStart = row ? item->margin.top : item->margin.left;
        Float crossEnd = row ? item->margin.bottom : item->margin.right;
        Float crossFree = line.cross - crossSize - crossStart - crossEnd;
        if (item->align == Alignment::Stretch && !item->crossGiven && !item->autoCrossStart &&
            !item->autoCrossEnd && crossFree > 0) {
            crossSize += crossFree;
            crossFree = 0;
        }
        Float crossPos = crossStart;
        if (item->autoCrossStart && item->autoCrossEnd)
            crossPos += std::max<Float>(0, crossFree) / 2;
        else if (item->autoCrossStart)
            crossPos += std::max<Float>(0, crossFree);
        else if (!item->autoCrossEnd) {
            if (item->align == Alignment::End)
                crossPos += crossFree;
            else if (item->align == Alignment::Center)
                crossPos += crossFree / 2;
            else if (item->align == Alignment::Baseline && row)
                crossPos = line.baseline - item->baseline.value_or(crossSize + crossStart) + crossStart;
        }
        Rect border = row ? Rect(flow.left + mainPos, flow.y + crossAt + crossPos, size, crossSize)
                          : Rect(flow.left + crossAt + crossPos, flow.y + mainPos, crossSize, size);
        if (item->element) {
            LaidOut::Box& own = tree.boxes[size_t(item->box)];
            Rect laid = own.rect.value_or(Rect(0, 0, 0, 0));
            // A relative offset moves the item and what it holds, not its place in the line.
            auto offset = PositionedLayout::relativeOffset(item->style, setup.width, setup.height);
            Rect placed = border.offsetBy(offset.x, offset.y);
            tree.shift(item->box, item->range, item->rangeEnd, placed.minX() - laid.minX(),
                       placed.minY() - laid.minY());
            own.rect = placed;
            if (item->replaced >= 0)
                tree.replaced[size_t(item->replaced)].rect = inset(placed, item->edges);
        } else {
            tree.shift(-1, item->range, item->rangeEnd, border.minX(), border.minY());
        }
        Float itemBaseline = (row ? border.minY() - item->margin.top : border.minY()) +
                             item->baseline.value_or(crossSize + crossStart + crossEnd);
        if (!firstBaseline)
            firstBaseline = item->baseline ? itemBaseline : std::optional<Float>();
    }
}

std::vector<FlexLayout::Item> FlexLayout::collectItems(Flow& flow, int box, const Element& container,
                                                       const BoxStyle& style, const Setup& setup, int nesting)
{
    std::vector<Item> items;
    Item run; // the run of text being gathered
    auto endRun = [&] {
        bool words = std::any_of(run.texts.begin(), run.texts.end(), [](const Node* node) {
            return !isWhiteSpace(static_cast<const Text*>(node)->data());
        });
        if (words) {
            run.box = box;
            run.style = style;
            items.push_back(std::move(run));
        }
        run = Item();
    };
    LaidOutChildren children = m_context.childrenOf(container, style);
    for (size_t i = 0; i < children.size() && !m_context.cutShort(); ++i) {
        const Node& node = children[i];
        if (node.type() == Node::Type::Text) {
            run.texts.push_back(&node);
            continue;
        }
        if (!node.isElement())
            continue;
        endRun();
        const Element& child = static_cast<const Element&>(node);
        auto computed = m_context.pool().take();
        BoxStyle childStyle = m_context.styleOf(child, style, *computed);
        Display display = displayOf(child, childStyle);
        if (display == Display::None) {
            m_context.pool().give(std::move(computed));
            continue;
        }
        if (childStyle.isOutOfFlow()) {
            int childBox = m_context.addBox(child, box, setup.depth, true, childStyle);
            m_positioned.defer(flow, child, childBox, childStyle, std::move(computed), display, nesting);
            continue;
        }
        Item item;
        item.element = &child;
        item.box = m_context.addBox(child, box, setup.depth, true, childStyle);
        item.display = display;
        item.style = childStyle;
        item.computed = std::move(computed);
        item.style.computed = item.computed.get();
        const ComputedStyle& own = *item.computed;
        if (!setup.legacy) {
            const CssValue& order = own.value(CssProperty::Order);
            item.order = int(std::clamp(order.number, -1e9, 1e9));
        }
        items.push_back(std::move(item));
    }
    endRun();
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.order < b.order; });
    return items;
}

void FlexLayout::measure(Item& item, const Setup& setup, BlockFlow& blocks)
{
    const bool row = setup.row;
    if (!item.element) { // a run of text: its own lines, as narrow as its longest word
        item.edges = {};
        item.margin = {};
        item.align = setup.align;
        Float widest = 0, narrowest = 0;
        for (const Node* text : item.texts) {
            const std::string& data = static_cast<const Text*>(text)->data();
            widest += m_widths.textWidth(data, item.style, false);
            narrowest = std::max(narrowest, m_widths.textWidth(data, item.style, true));
        }
        if (row) {
            item.base = widest;
            item.least = std::min(narrowest, widest);
        } else {
            item.cross = std::min(widest, setup.width);
            item.range = m_context.tree().mark();
            item.base = item.least = layoutText(item, item.cross);
            item.rangeEnd = m_context.tree().mark();
            item.laidOut = true;
        }
        item.grow = 0;
        item.shrink = 1;
        return;
    }
    const BoxStyle& style = item.style;
    const ComputedStyle& computed = *style.computed;
    item.edges = borderOf(style) + paddingOf(style, setup.width);
    item.margin = marginOf(style, setup.width);
    item.autoStart = isAuto(style, row ? CssProperty::MarginLeft : CssProperty::MarginTop);
    item.autoEnd = isAuto(style, row ? CssProperty::MarginRight : CssProperty::MarginBottom);
    item.autoCrossStart = isAuto(style, row ? CssProperty::MarginTop : CssProperty::MarginLeft);
    item.autoCrossEnd = isAuto(style, row ? CssProperty::MarginBottom : CssProperty::MarginRight);
    if (setup.legacy) {
        item.grow = item.shrink = Float(computed.value(CssProperty::BoxFlex).number);
        item.align = setup.align;
    } else {
        item.grow = Float(computed.value(CssProperty::FlexGrow).number);
        item.shrink = Float(computed.value(CssProperty::FlexShrink).number);
        const CssValue& self = computed.value(CssProperty::AlignSelf);
        item.align = self.isKeyword("auto") || self.isKeyword("normal") ? setup.align : alignmentOf(self);
    }
    const Edges& e = item.edges;
    const CssProperty mainSize = row ? CssProperty::Width : CssProperty::Height;
    const std::optional<Float> mainOf = row ? std::optional<Float>(setup.width) : setup.height;
    const Float mainPaddingAndBorder = row ? e.horizontal() : e.vertical();
    std::optional<Float> basis;
    if (!setup.legacy && !isAuto(style, CssProperty::FlexBasis) &&
        !computed.value(CssProperty::FlexBasis).isKeyword("content"))
        basis = specifiedContent(style, CssProperty::FlexBasis, mainOf, mainPaddingAndBorder);
    std::optional<Float> given = specifiedContent(style, mainSize, mainOf, mainPaddingAndBorder);
    SizeLimits limits =
        limitsOf(style, row ? CssProperty::MinWidth : CssProperty::MinHeight,
                 row ? CssProperty::MaxWidth : CssProperty::MaxHeight, mainOf, mainPaddingAndBorder);
    bool autoMin = isAuto(style, row ? CssProperty::MinWidth : CssProperty::MinHeight) ||
                   !lengthOf(style, row ? CssProperty::MinWidth : CssProperty::MinHeight, mainOf);
    bool clips = !computed.value(CssProperty::Overflow).isKeyword("visible");
    const bool replaced = isReplaced(item.display);
    std::optional<Size> natural;
    if (replaced)
        natural = m_replaced.naturalSize(*item.element, style, item.display, setup.width, e);
    if (row) {
        Float content = natural ? natural->width
                        : innerDisplayOf(style) == InnerDisplay::Table
                            ? m_widths.tableWidth(*item.element, style, setup.width, setup.nesting + 1)
                            : m_widths.maxContentWidth(*item.element, style, setup.nesting + 1);
        item.base = basis.value_or(given.value_or(content));
        if (autoMin && !clips && !setup.legacy) {
            Float narrowest =
                natural ? natural->width : m_widths.minContentWidth(*item.element, style, setup.nesting + 1);
            item.least = std::min(narrowest, given.value_or(narrowest));
        } else {
            item.least = std::max<Float>(0, limits.least);
        }
        item.most = limits.most;
        auto crossGiven = specifiedContent(style, CssProperty::Height, setup.height, e.vertical());
        item.crossGiven = crossGiven.has_value() || (natural && item.align != Alignment::Stretch);
        return;
    }
    // A column item's width is known first: stretched to the line, its own, or its content's. In
    // a wrapping column the lines are as wide as their items' content asks, so a stretched item
    // is laid out at that width first and stretched to its line's when placed.
    auto width = specifiedContent(style, CssProperty::Width, setup.width, e.horizontal());
    item.crossGiven = width.has_value();
    Float room = std::max<Float>(0, setup.width - e.horizontal() - item.margin.horizontal());
    if (!width && !setup.wrap && item.align == Alignment::Stretch && !item.autoCrossStart &&
        !item.autoCrossEnd)
        width = room;
    if (!width)
        width = std::min(natural ? natural->width
                                 : m_widths.maxContentWidth(*item.element, style, setup.nesting + 1),
                         room);
    layoutItem(item,
               clampContent(style, *width, CssProperty::MinWidth, CssProperty::MaxWidth, setup.width,
                            e.horizontal()),
               setup, blocks);
    Float content = item.main; // the height its content took
    item.base = basis.value_or(given.value_or(content));
    item.least = autoMin && !clips && !setup.legacy ? std::min(content, given.value_or(content))
                                                    : std::max<Float>(0, limits.least);
    item.most = limits.most;
}

// Grows or shrinks the line's items into its room, as CSS resolves flexible lengths: items that
// cannot flex keep their size, the others share the free room by their factors, and those the
// share would take past their min or max stop there while the rest share again.
void FlexLayout::resolveLine(Line& line, Float room, bool row)
{
    Float hypothetical = 0;
    for (Item* item : line.items)
        hypothetical += item->clampedBase() + item->mainEdges(row);
    const bool growing = hypothetical < room;
    for (Item* item : line.items) {
        Float factor = growing ? item->grow : item->shrink;
        Float clamped = item->clampedBase();
        item->frozen = factor <= 0 || (growing && item->base > clamped) || (!growing && item->base < clamped);
        item->main = item->frozen ? clamped : item->base;
    }
    std::optional<Float> initialFree;
    for (size_t round = 0; round <= line.items.size(); ++round) {
        Float free = room, factors = 0, scaled = 0;
        bool open = false;
        for (const Item* item : line.items) {
            free -= (item->frozen ? item->main : item->base) + item->mainEdges(row);
            if (!item->frozen) {
                open = true;
                factors += growing ? item->grow : item->shrink;
                scaled += item->shrink * item->base;
            }
        }
        if (!open)
            break;
        if (!initialFree)
            initialFree = free;
        if (factors < 1 && std::abs(*initialFree * factors) < std::abs(free))
            free = *initialFree * factors;
        Float violation = 0;
        for (Item* item : line.items) {
            if (item->frozen)
                continue;
            Float share = growing ? (factors > 0 ? free * item->grow / factors : 0)
                                  : (scaled > 0 ? free * item->shrink * item->base / scaled : 0);
            Float wanted = item->base + share;
            Float clamped = std::clamp(wanted, item->least, std::max(item->least, item->most));
            violation += clamped - wanted;
            item->main = wanted;
        }
        for (Item* item : line.items) {
            if (item->frozen)
                continue;
            Float clamped = std::clamp(item->main, item->least, std::max(item->least, item->most));
            if (violation == 0 || (violation > 0 && clamped > item->main) ||
                (violation < 0 && clamped < item->main))
                item->frozen = true;
            item->main = clamped;
        }
    }
    for (Item* item : line.items)
        item->main = std::max<Float>(0, item->main);
}

void FlexLayout::layoutItem(Item& item, Float width, const Setup& setup, BlockFlow& blocks)
{
    LaidOut& tree = m_context.tree();
    const Edges& e = item.edges;
    item.range = tree.mark();
    item.laidOut = true;
    if (!item.element) {
        item.cross = layoutText(item, width);
        item.rangeEnd = tree.mark();
        return;
    }
    const BoxStyle& style = item.style;
    std::optional<Float> height = specifiedContent(style, CssProperty::Height, setup.height, e.vertical());
    Float content = 0;
    if (isReplaced(item.display)) {
        Size natural = m_replaced.naturalSize(*item.element, style, item.display, setup.width, e);
        content =
            height.value_or(natural.width > 0 ? natural.height * width / natural.width : natural.height);
        tree.boxes[size_t(item.box)].rect = Rect(0, 0, width + e.horizontal(), content + e.vertical());
        item.replaced = int(tree.replaced.size());
        m_replaced.pushReplaced(*item.element, item.box, item.display == Display::Frame,
                                Rect(e.left, e.top, width, content));
    } else {
        Rect frame(0, 0, width + e.horizontal(), 0);
        tree.boxes[size_t(item.box)].rect = frame;
        Flow::Result result =
            blocks.layoutFormattingRoot(item.box, *item.element, style, frame, height, setup.nesting + 1);
        content = height.value_or(result.height);
        if (result.firstBaseline)
            item.baseline =
                item.margin.top + *result.firstBaseline - tree.boxes[size_t(item.box)].rect->minY();
    }
    content = clampContent(style, content, CssProperty::MinHeight, CssProperty::MaxHeight, setup.height,
                           e.vertical());
    tree.boxes[size_t(item.box)].rect->size.height = content + e.vertical();
    item.rangeEnd = tree.mark();
    if (setup.row) {
        item.cross = content;
    } else {
        item.cross = width;
        item.main = content;
    }
}

Float FlexLayout::layoutText(Item& item, Float width)
{
    Flow flow{.left = 0, .width = width, .y = 0, .style = item.style};
    for (const Node* text : item.texts)
        m_inlines.addText(flow, *text, item.style, item.box);
    m_inlines.finishLine(flow);
    if (flow.firstBaseline)
        item.baseline = *flow.firstBaseline;
    return flow.y;
}

} // namespace WebKit::detail
