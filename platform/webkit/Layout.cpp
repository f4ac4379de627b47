// The layout's rooms tied together: the root element is laid out as the first formatting
// root in the viewport, then the boxes taken out of the flow into the viewport, the inline
// boxes gathered, the canvas chosen, the page's size found and the paint order written.
#include "platform/webkit/Layout.h"

#include "platform/webkit/Document.h"
#include "platform/webkit/detail/BlockFlow.h"
#include "platform/webkit/detail/LayoutPainter.h"
#include "platform/webkit/detail/StackingOrder.h"

namespace WebKit {

using CoreGraphics::Float;
using CoreGraphics::Rect;
using CoreGraphics::Size;

namespace {

using detail::BlockFlow;
using detail::BoxStyle;
using detail::ContentWidth;
using detail::Edges;
using detail::Flow;
using detail::InlineFlow;
using detail::LaidOut;
using detail::LayoutContext;
using detail::PositionedLayout;
using detail::ReplacedContent;
using detail::StyleResolver;

// One layout's rooms, each holding what it asks of the others.
class LayoutBuilder {
public:
    LayoutBuilder(LaidOut& tree, const Layout::PictureSource& pictures,
                  std::optional<std::chrono::milliseconds> timeLimit, const StyleResolver& styles,
                  size_t memoryLimit, const Layout::ElementPictureSource& elementPictures)
        : m_context(tree, pictures, styles, timeLimit, memoryLimit, &elementPictures)
    {
    }

    void run(const Document& document, Size viewport)
    {
        LaidOut& tree = m_context.tree();
        tree.content = {viewport.width, 0};
        if (const Element* root = document.documentElement())
            layoutRoot(*root, Rect({0, 0}, viewport));
        // The boxes out of the flow that positioned inline elements hold are placed once those
        // elements' boxes are known, and may hold more of them.
        size_t finished = 0;
        do {
            m_positioned.placeFixed(Rect({0, 0}, viewport), m_blocks);
            m_inlines.finishInlineBoxes(finished);
            finished = tree.boxes.size();
        } while (m_positioned.placeInInlines(m_blocks));
        chooseCanvas(document);
        for (const auto& box : tree.boxes)
            if (box.rect)
                extendContent(*box.rect);
        for (const auto& run : tree.texts)
            extendContent(run.rect);
        for (const auto& replaced : tree.replaced)
            extendContent(replaced.rect);
        detail::stackLayers(tree);
    }

private:
    // The root element's box, in the viewport: the initial containing block of absolute boxes.
    void layoutRoot(const Element& root, const Rect& viewport)
    {
        auto computed = m_context.pool().take();
        BoxStyle style = m_context.styleOf(root, BoxStyle(), *computed);
        if (detail::displayOf(root, style) == detail::Display::None)
            return;
        LaidOut& tree = m_context.tree();
        int box = m_context.addBox(root, -1, 0, true, style);
        tree.boxes[0].layerRoot = true;
        m_positioned.enter(-1);
        Edges margin = detail::marginOf(style, viewport.width());
        Edges edges = detail::paddingOf(style, viewport.width()) + detail::borderOf(style);
        Float width = std::max<Float>(0, viewport.width() - margin.horizontal() - edges.horizontal());
        if (auto given = detail::specifiedContent(style, detail::CssProperty::Width, viewport.width(),
                                                  edges.horizontal()))
            width = *given;
        auto height =
            detail::specifiedContent(style, detail::CssProperty::Height, viewport.height(), edges.vertical());
        Rect frame(margin.left, margin.top, width + edges.horizontal(), 0);
        tree.boxes[size_t(box)].rect = frame;
        Flow::Result result = m_blocks.layoutFormattingRoot(box, root, style, frame, height, 1);
        tree.boxes[size_t(box)].rect->size.height = height.value_or(result.height) + edges.vertical();
        m_positioned.leave(viewport, m_blocks);
        m_context.pool().give(std::move(computed));
    }

    // The root's background, or else the body's, paints the whole canvas.
    void chooseCanvas(const Document& document)
    {
        LaidOut& tree = m_context.tree();
        for (const Element* element : {document.documentElement(), document.body()}) {
            int box = -1;
            for (size_t i = 0; i < tree.boxes.size() && i < 2 && box < 0; ++i) // the root, then the body
                if (tree.boxes[i].element == element)
                    box = int(i);
            if (box < 0 && element)
                box = tree.boxOf(element);
            const LaidOut::Look* look = box < 0 ? nullptr : tree.lookOf(tree.boxes[size_t(box)]);
            if (look && (look->background || !look->layers.empty())) {
                tree.canvas = look->background;
                tree.canvasBox = box;
                return;
            }
        }
    }

    void extendContent(const Rect& rect)
    {
        Size& content = m_context.tree().content;
        content.width = std::max(content.width, rect.maxX());
        content.height = std::max(content.height, rect.maxY());
    }

    LayoutContext m_context;
    InlineFlow m_inlines{m_context};
    ReplacedContent m_replaced{m_context, m_inlines};
    ContentWidth m_widths{m_context, m_replaced};
    PositionedLayout m_positioned{m_context, m_replaced, m_widths};
    BlockFlow m_blocks{m_context, m_inlines, m_replaced, m_widths, m_positioned};
};

} // namespace

struct Layout::Tree : detail::LaidOut {};

Layout::Layout(const Document& document, CoreGraphics::Size viewport, PictureSource pictures,
               std::optional<std::chrono::milliseconds> timeLimit, const detail::StyleResolver* styles,
               size_t memoryLimit, ElementPictureSource elementPictures)
    : m_tree(std::make_unique<Tree>())
{
    std::optional<detail::StyleResolver> builtIn;
    if (!styles)
        styles = &builtIn.emplace(viewport);
    LayoutBuilder(*m_tree, pictures, timeLimit, *styles, memoryLimit, elementPictures)
        .run(document, viewport);
}

Layout::~Layout() = default;
Layout::Layout(Layout&&) noexcept = default;
Layout& Layout::operator=(Layout&&) noexcept = default;

bool Layout::isComplete() const
{
    return m_tree->complete;
}

CoreGraphics::Size Layout::contentSize() const
{
    return m_tree->content;
}

size_t Layout::memoryBytes() const
{
    return m_tree->memoryBytes();
}

std::optional<CoreGraphics::Rect> Layout::frameOf(const Element& element) const
{
    int box = m_tree->boxOf(&element);
    if (box < 0)
        return std::nullopt;
    return m_tree->boxes[size_t(box)].rect;
}

std::optional<CoreGraphics::Rect> Layout::paddingBoxOf(const Element& element) const
{
    int index = m_tree->boxOf(&element);
    if (index < 0)
        return std::nullopt;
    const LaidOut::Box& box = m_tree->boxes[size_t(index)];
    if (!box.rect || (!box.block && !box.atomic))
        return std::nullopt;
    return detail::inset(*box.rect, m_tree->borderOf(box));
}

Element* Layout::elementAt(CoreGraphics::Point point) const
{
    return const_cast<Element*>(detail::elementPaintedAt(*m_tree, point));
}

void Layout::paint(CoreGraphics::Context& context, const CanvasSource& canvases) const
{
    detail::paintLaidOut(*m_tree, context, canvases);
}

} // namespace WebKit
