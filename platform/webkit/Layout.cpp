#include "platform/webkit/Layout.h"

#include "platform/foundation/String.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/detail/CssValues.h"
#include "platform/webkit/detail/FormControlLook.h"
#include "platform/webkit/detail/FormControls.h"
#include "platform/webkit/detail/HtmlElements.h"
#include "platform/webkit/detail/StyleResolver.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_map>
#include <vector>

namespace WebKit {

using CoreGraphics::Color;
using CoreGraphics::Float;
using CoreGraphics::Point;
using CoreGraphics::Rect;
using CoreGraphics::Size;

namespace {

constexpr Float kBodyFontSize = 16;
constexpr CoreGraphics::Size kDefaultFrameSize{300, 150};
constexpr Color kTextColor{0, 0, 0, 1};
constexpr Color kFrameOutline{0.6, 0.6, 0.6, 1};
// Blocks nested deeper than this flow as inline content of the deepest block: the block
// pass recurses once per level, and script can nest without bound.
constexpr int kMaximumBlockNesting = 64;
// Longer words are cut into pieces of this many bytes, which may wrap apart: measuring a
// hostile page's megabyte-long word in one piece would take the text engine seconds.
constexpr size_t kLongestWordPiece = 256;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

struct Style {
    CoreGraphics::Font font{CoreGraphics::FontFamily::Sans, false, false, kBodyFontSize};
    Color color = kTextColor;
    bool underline = false; // drawn under the text of the element and everything inside it
    // The element's computed style, while the element is being laid out (pieces of text keep
    // what they need of it above, not this).
    const detail::ComputedStyle* computed = nullptr;
};

// Computed styles for the elements being laid out, reused: a style is large, and taking a new
// one from the heap for each element of a long page would cost more than matching its rules.
class StylePool {
public:
    std::unique_ptr<detail::ComputedStyle> take()
    {
        if (m_free.empty())
            return std::make_unique<detail::ComputedStyle>();
        auto style = std::move(m_free.back());
        m_free.pop_back();
        return style;
    }
    void give(std::unique_ptr<detail::ComputedStyle> style) { m_free.push_back(std::move(style)); }

private:
    std::vector<std::unique_ptr<detail::ComputedStyle>> m_free;
};

using detail::CssProperty;

enum class Display { None, Inline, Block, Break, Image, Frame, Control };

Display displayOf(const Element& element, const Style& style)
{
    const std::string& tag = element.tagName();
    if (tag == "input" && Foundation::asciiLowercase(element.attribute("type").value_or("")) == "hidden")
        return Display::None;
    const detail::CssValue& display = style.computed->value(CssProperty::Display);
    if (display.isKeyword("none"))
        return Display::None;
    if (tag == "br")
        return Display::Break;
    if (tag == "img")
        return Display::Image;
    if (tag == "iframe")
        return Display::Frame;
    if (detail::formControlOf(element) != detail::FormControl::None)
        return Display::Control;
    // block, inline-block, flex, list-item, table…: a box of its own
    return display.isKeyword("inline") ? Display::Inline : Display::Block;
}

// The element's style, its computed values written into `computed`.
Style styleOf(const Element& element, const Style& parent, const detail::StyleResolver& styles,
              detail::ComputedStyle& computed)
{
    static const detail::ComputedStyle s_initial;
    computed = styles.resolve(element, parent.computed ? *parent.computed : s_initial);
    Style style;
    style.font =
        CoreGraphics::Font(CoreGraphics::FontFamily::Sans,
                           computed.value(CssProperty::FontWeight).number >= 600, false, computed.fontSize());
    style.color = computed.color(CssProperty::Color);
    style.underline = parent.underline || computed.value(CssProperty::TextDecoration).isKeyword("underline");
    style.computed = &computed;
    return style;
}

std::optional<Color> backgroundOf(const Style& style)
{
    const detail::CssValue& background = style.computed->value(CssProperty::BackgroundColor);
    if (background.kind != detail::CssValue::Kind::Color || background.color.isClear())
        return std::nullopt;
    return background.color;
}

struct Edges {
    Float top = 0, right = 0, bottom = 0, left = 0;
};

// Margins and paddings in pixels, percentages of the containing block's width; auto is none.
void boxEdgesOf(const Style& style, Float containingWidth, Edges& margin, Edges& padding)
{
    auto side = [&](CssProperty property) {
        return Float(style.computed->pixels(property, containingWidth).value_or(0));
    };
    margin = {side(CssProperty::MarginTop), side(CssProperty::MarginRight), side(CssProperty::MarginBottom),
              side(CssProperty::MarginLeft)};
    padding = {side(CssProperty::PaddingTop), side(CssProperty::PaddingRight),
               side(CssProperty::PaddingBottom), side(CssProperty::PaddingLeft)};
}

// What the layout found: the boxes of the elements that take room, the pieces of text and
// the replaced boxes (images, frames) in paint order, and the page's size.
struct LaidOut {
    struct Box {
        const Element* element;
        int parent; // -1 for the root
        int depth;  // levels below the root element, for the innermost hit
        bool block; // a block's box is its own; an inline element's encloses its pieces
        std::optional<Rect> rect;
        Point start; // where an inline element began, for one that has no pieces
        std::optional<Color> background;
    };
    struct TextRun {
        Rect rect;
        std::string text;
        CoreGraphics::Font font;
        Color color;
        bool underline;
        Float baseline;
        int owner;
    };
    using Control = detail::ControlLook;
    struct Replaced {
        Rect rect;
        int owner;
        std::shared_ptr<const CoreGraphics::Image> image;
        bool frame;
        std::optional<Control> control;
    };

    Size content;
    bool complete = true;
    std::optional<Color> canvas;
    int canvasBox = -1; // the element whose background became the canvas's
    std::vector<Box> boxes;
    std::unordered_map<const Element*, int> index;
    std::vector<TextRun> texts;
    std::vector<Replaced> replaced;
};

// Lays a document out into what the layout keeps: blocks by recursion (bounded), everything inline
// by walking with a stack of its own.
class Builder {
public:
    Builder(LaidOut& tree, const Layout::ImageSource& images,
            std::optional<std::chrono::milliseconds> timeLimit, const detail::StyleResolver& styles)
        : m_tree(tree), m_images(images), m_styles(styles)
    {
        if (timeLimit)
            m_deadline = std::chrono::steady_clock::now() + *timeLimit;
    }

    void run(const Document& document, Float width)
    {
        m_tree.content = {width, 0};
        const Element* root = document.documentElement();
        if (!root)
            return;
        auto computed = m_pool.take();
        Style style = styleOf(*root, Style(), m_styles, *computed);
        if (displayOf(*root, style) == Display::None)
            return;
        int box = addBox(*root, -1, 0, true, style);
        Float height = layoutBlock(box, *root, style, {0, 0, width, 0}, 1);
        m_tree.boxes[size_t(box)].rect = Rect(0, 0, width, height);
        finishInlineBoxes();
        chooseCanvas(document);
        for (const auto& b : m_tree.boxes)
            if (b.rect)
                extendContent(*b.rect);
        for (const auto& run : m_tree.texts)
            extendContent(run.rect);
        for (const auto& replaced : m_tree.replaced)
            extendContent(replaced.rect);
    }

private:
    struct Pending {
        Float x, width, ascent, descent;
        int owner;
        const Node* source = nullptr; // the text node of a run
        std::string text;
        Style style;
        std::shared_ptr<const CoreGraphics::Image> image;
        bool frame = false;
        std::optional<detail::ControlLook> control;
    };

    // The lines of one block's content.
    struct Flow {
        Float left, width;
        Float y;
        Style style; // the block's own: every line is at least as tall as its font's line
        Float pendingMargin = 0;
        bool space = false;
        Float lineWidth = 0;
        std::vector<Pending> line;
    };

    int addBox(const Element& element, int parent, int depth, bool block, const Style& style)
    {
        int box = int(m_tree.boxes.size());
        m_tree.boxes.push_back({&element, parent, depth, block, std::nullopt, {}, backgroundOf(style)});
        m_tree.index.emplace(&element, box);
        return box;
    }

    // The height of the block's content; its children are placed from `content`'s top left.
    Float layoutBlock(int box, const Element& element, const Style& style, Rect content, int nesting)
    {
        Flow flow{content.origin.x, content.size.width, content.origin.y, style, 0, false, 0, {}};
        struct Level {
            const Node* parent;
            size_t next;
            Style style;
            int box;
            int depth;
            std::unique_ptr<detail::ComputedStyle> computed; // what `style` points to, for inline levels
        };
        std::vector<Level> stack;
        stack.push_back({&element, 0, style, box, m_tree.boxes[size_t(box)].depth, nullptr});
        while (!stack.empty() && !cutShort()) {
            Level& level = stack.back();
            if (level.next == level.parent->children().size()) {
                if (stack.back().computed)
                    m_pool.give(std::move(stack.back().computed));
                stack.pop_back();
                continue;
            }
            const Node& node = *level.parent->children()[level.next++];
            const Style parentStyle = level.style;
            const int parentBox = level.box;
            const int depth = level.depth + 1;
            if (node.type() == Node::Type::Text) {
                addText(flow, node, parentStyle, parentBox);
                continue;
            }
            if (!node.isElement())
                continue;
            const auto& child = static_cast<const Element&>(node);
            auto computed = m_pool.take();
            Style childStyle = styleOf(child, parentStyle, m_styles, *computed);
            Display display = displayOf(child, childStyle);
            if (display == Display::None) {
                m_pool.give(std::move(computed));
                continue;
            }
            bool block = display == Display::Block && nesting < kMaximumBlockNesting;
            int childBox = addBox(child, parentBox, depth, block, childStyle);
            if (display == Display::Break) {
                breakLine(flow);
            } else if (display == Display::Image || display == Display::Frame) {
                addReplaced(flow, child, childStyle, childBox, display == Display::Frame);
            } else if (display == Display::Control) {
                addControl(flow, child, childStyle, childBox);
            } else if (block) {
                layoutChildBlock(flow, childBox, child, childStyle, nesting);
            } else {
                m_tree.boxes[size_t(childBox)].start = {flow.left + flow.lineWidth, flow.y};
                if (!child.children().empty())
                    stack.push_back({&child, 0, childStyle, childBox, depth, std::move(computed)});
            }
            if (computed)
                m_pool.give(std::move(computed));
        }
        finishLine(flow);
        return flow.y + flow.pendingMargin - content.origin.y;
    }

    void layoutChildBlock(Flow& flow, int box, const Element& child, const Style& style, int nesting)
    {
        finishLine(flow);
        flow.space = false;
        Edges margin, padding;
        boxEdgesOf(style, flow.width, margin, padding);
        // Margins of neighbouring blocks overlap, the larger one wins.
        flow.y += std::max(flow.pendingMargin, margin.top);
        Float available = std::max<Float>(0, flow.width - margin.left - margin.right);
        Float width = style.computed->pixels(CssProperty::Width, flow.width).value_or(available);
        Rect frame(flow.left + margin.left, flow.y, width, 0);
        Rect content(frame.origin.x + padding.left, frame.origin.y + padding.top,
                     std::max<Float>(0, width - padding.left - padding.right), 0);
        Float height = layoutBlock(box, child, style, content, nesting + 1) + padding.top + padding.bottom;
        frame.size.height = style.computed->pixels(CssProperty::Height).value_or(height);
        m_tree.boxes[size_t(box)].rect = frame;
        flow.y += frame.size.height;
        flow.pendingMargin = margin.bottom;
    }

    void addText(Flow& flow, const Node& node, const Style& style, int owner)
    {
        const std::string& text = static_cast<const Text&>(node).data();
        size_t at = 0;
        while (at < text.size() && !cutShort()) {
            if (isSpace(text[at])) {
                flow.space = true;
                ++at;
                continue;
            }
            size_t end = at;
            while (end < text.size() && !isSpace(text[end]))
                ++end;
            std::string_view word(text.data() + at, end - at);
            at = end;
            while (!word.empty()) {
                size_t cut = std::min(word.size(), kLongestWordPiece);
                while (cut < word.size() && cut > 1 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                    --cut;
                addWord(flow, word.substr(0, cut), node, style, owner);
                word.remove_prefix(cut);
            }
        }
    }

    void addWord(Flow& flow, std::string_view word, const Node& source, const Style& style, int owner)
    {
        Float width = measure(word, style.font);
        Float space = placeBox(flow, width, style);
        if (!flow.line.empty()) {
            Pending& last = flow.line.back();
            if (last.source == &source && last.owner == owner) {
                if (space > 0)
                    last.text += ' ';
                last.text += word;
                last.width += space + width;
                flow.lineWidth += space + width;
                return;
            }
        }
        const auto& font = style.font;
        flow.line.push_back({flow.left + flow.lineWidth + space, width, font.ascender(), -font.descender(),
                             owner, &source, std::string(word), style, nullptr, false, std::nullopt});
        flow.lineWidth += space + width;
    }

    void addReplaced(Flow& flow, const Element& element, const Style& style, int owner, bool frame)
    {
        std::shared_ptr<const CoreGraphics::Image> image;
        auto src = element.attribute("src");
        if (!frame && m_images && src && !src->empty())
            image = m_images(*src);
        Size size = replacedSize(style, frame, image.get(), flow.width);
        Float space = placeBox(flow, size.width, style);
        flow.line.push_back({flow.left + flow.lineWidth + space,
                             size.width,
                             size.height,
                             0,
                             owner,
                             nullptr,
                             {},
                             style,
                             std::move(image),
                             frame,
                             std::nullopt});
        flow.lineWidth += space + size.width;
    }

    // A form control is an inline box of its own size: a text field as wide as its `size` in
    // characters, a textarea as its columns and rows, a button around its label, a radio or
    // checkbox a small square; an inline width or height wins. Controls with text sit with
    // that text on the line's baseline.
    void addControl(Flow& flow, const Element& element, const Style& style, int owner)
    {
        using detail::FormControl;
        const CoreGraphics::Font font = detail::controlFont();
        detail::ControlLook control;
        control.kind = detail::formControlOf(element);
        control.checked = detail::isChecked(element);
        Float digit = measure("0", font);
        Float line = font.lineHeight();
        Size size{detail::kCheckSize, detail::kCheckSize};
        auto count = [&](const char* attribute, int fallback) {
            int value = Foundation::intValue(element.attribute(attribute).value_or(""));
            return value > 0 ? value : fallback;
        };
        switch (control.kind) {
        case FormControl::TextField:
        case FormControl::TextArea: {
            control.text = detail::controlValue(element);
            if (control.text.empty()) {
                control.text = element.attribute("placeholder").value_or("");
                control.placeholder = true;
            } else if (Foundation::asciiLowercase(element.attribute("type").value_or("")) == "password") {
                std::string dots;
                for (size_t i = 0, n = Foundation::utf16Length(control.text); i < n; ++i)
                    dots += "\u2022";
                control.text = dots;
            }
            bool area = control.kind == FormControl::TextArea;
            int columns = area ? count("cols", detail::kDefaultTextAreaColumns)
                               : count("size", detail::kDefaultTextFieldSize);
            int rows = area ? count("rows", detail::kDefaultTextAreaRows) : 1;
            size = {columns * digit + 2 * detail::kControlPadding + 2,
                    rows * line + 2 * detail::kControlPadding + 2};
            break;
        }
        case FormControl::Button:
            control.text = detail::buttonLabel(element);
            size = {measure(control.text, font) + 2 * detail::kButtonPadding,
                    line + 2 * detail::kControlPadding + 4};
            break;
        default:
            break;
        }
        if (auto width = style.computed->pixels(CssProperty::Width, flow.width))
            size.width = *width;
        if (auto height = style.computed->pixels(CssProperty::Height))
            size.height = *height;
        size.width = std::min(size.width, std::max<Float>(flow.width, detail::kCheckSize));
        Float space = placeBox(flow, size.width, style);
        // The first line of a control's text lies on the line's baseline; a radio or checkbox
        // stands on it.
        Float descent = 0;
        if (control.kind != FormControl::Radio && control.kind != FormControl::Checkbox)
            descent = std::max<Float>(0, size.height - (size.height - line) / 2 - font.ascender());
        if (control.kind == FormControl::TextArea)
            descent = size.height - detail::kControlPadding - 1 - font.ascender();
        flow.line.push_back({flow.left + flow.lineWidth + space,
                             size.width,
                             size.height - descent,
                             descent,
                             owner,
                             nullptr,
                             {},
                             style,
                             nullptr,
                             false,
                             std::move(control)});
        flow.lineWidth += space + size.width;
    }

    // Makes room for an inline piece `width` wide (a word, a box): on this line after a space
    // when one came before it, else on a new line. The space it takes before the piece.
    Float placeBox(Flow& flow, Float width, const Style& style)
    {
        Float space = flow.space && !flow.line.empty() ? measure(" ", style.font) : 0;
        flow.space = false;
        if (!flow.line.empty() && flow.lineWidth + space + width > flow.width) {
            finishLine(flow);
            space = 0;
        }
        startLine(flow);
        return space;
    }

    // The computed size (style sheets, then the size attributes) wins over the picture's own
    // size; one given side scales the picture's other side with it.
    static Size replacedSize(const Style& style, bool frame, const CoreGraphics::Image* image,
                             Float available)
    {
        auto side = [&](CssProperty property, std::optional<Float> percentOf) -> std::optional<Float> {
            if (auto pixels = style.computed->pixels(property, percentOf))
                return Float(*pixels);
            return std::nullopt;
        };
        std::optional<Float> width = side(CssProperty::Width, available);
        std::optional<Float> height = side(CssProperty::Height, std::nullopt);
        Size natural = frame ? kDefaultFrameSize : Size{};
        if (image)
            natural = {Float(image->width()), Float(image->height())};
        if (width && !height && natural.width > 0)
            height = *width * natural.height / natural.width;
        if (height && !width && natural.height > 0)
            width = *height * natural.width / natural.height;
        return {width.value_or(natural.width), height.value_or(natural.height)};
    }

    void startLine(Flow& flow)
    {
        if (flow.line.empty() && flow.pendingMargin > 0) {
            flow.y += flow.pendingMargin;
            flow.pendingMargin = 0;
        }
    }

    void breakLine(Flow& flow)
    {
        if (flow.line.empty()) {
            startLine(flow);
            flow.y += flow.style.font.lineHeight();
        }
        finishLine(flow);
        flow.space = false;
    }

    // Places the pending pieces on one baseline and moves below the line.
    void finishLine(Flow& flow)
    {
        if (flow.line.empty())
            return;
        Float ascent = flow.style.font.ascender();
        Float descent = -flow.style.font.descender();
        for (const auto& item : flow.line) {
            ascent = std::max(ascent, item.ascent);
            descent = std::max(descent, item.descent);
        }
        Float baseline = flow.y + ascent;
        for (auto& item : flow.line) {
            Rect rect(item.x, baseline - item.ascent, item.width, item.ascent + item.descent);
            auto& owner = m_tree.boxes[size_t(item.owner)].rect;
            owner = owner ? owner->unionWith(rect) : rect;
            if (item.source)
                m_tree.texts.push_back({rect, std::move(item.text), item.style.font, item.style.color,
                                        item.style.underline, baseline, item.owner});
            else
                m_tree.replaced.push_back(
                    {rect, item.owner, std::move(item.image), item.frame, std::move(item.control)});
        }
        flow.y += ascent + descent;
        flow.line.clear();
        flow.lineWidth = 0;
    }

    // An inline element's box encloses its pieces and its children's boxes; children come
    // after their parents in the list, so one backward pass gathers them.
    void finishInlineBoxes()
    {
        for (size_t i = m_tree.boxes.size(); i-- > 0;) {
            auto& box = m_tree.boxes[i];
            if (box.block)
                continue;
            if (!box.rect)
                box.rect = Rect(box.start, {0, 0});
            if (box.parent >= 0 && !m_tree.boxes[size_t(box.parent)].block) {
                auto& parent = m_tree.boxes[size_t(box.parent)].rect;
                parent = parent ? parent->unionWith(*box.rect) : *box.rect;
            }
        }
    }

    // The root's background, or else the body's, paints the whole canvas.
    void chooseCanvas(const Document& document)
    {
        for (const Element* element : {document.documentElement(), document.body()}) {
            auto it = element ? m_tree.index.find(element) : m_tree.index.end();
            if (it != m_tree.index.end() && m_tree.boxes[size_t(it->second)].background) {
                m_tree.canvas = m_tree.boxes[size_t(it->second)].background;
                m_tree.canvasBox = it->second;
                return;
            }
        }
    }

    void extendContent(const Rect& rect)
    {
        m_tree.content.width = std::max(m_tree.content.width, rect.maxX());
        m_tree.content.height = std::max(m_tree.content.height, rect.maxY());
    }

    Float measure(std::string_view word, const CoreGraphics::Font& font)
    {
        // The key is made in one buffer kept for the layout: a width looked up again (most
        // words of a long page) allocates nothing.
        m_key.clear();
        m_key += std::to_string(font.pointSize());
        m_key += font.isBold() ? 'b' : 'r';
        m_key += word;
        auto it = m_widths.find(m_key);
        if (it != m_widths.end())
            return it->second;
        Float width = CoreGraphics::TextLayout::measure(word, font, {}).width;
        m_widths.emplace(m_key, width);
        return width;
    }

    // Whether the time limit has passed: the rest of the document is left out. The clock is
    // read every few steps (a node, a word).
    bool cutShort()
    {
        if (!m_tree.complete)
            return true;
        if (!m_deadline || ++m_steps % 64 != 0 || std::chrono::steady_clock::now() < *m_deadline)
            return false;
        m_tree.complete = false;
        return true;
    }

    LaidOut& m_tree;
    const Layout::ImageSource& m_images;
    const detail::StyleResolver& m_styles;
    StylePool m_pool;
    std::unordered_map<std::string, Float> m_widths;
    std::string m_key;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    unsigned m_steps = 0;
};

} // namespace

struct Layout::Tree : LaidOut {};

Layout::Layout(const Document& document, CoreGraphics::Float width, ImageSource images,
               std::optional<std::chrono::milliseconds> timeLimit, const detail::StyleResolver* styles)
    : m_tree(std::make_unique<Tree>())
{
    std::optional<detail::StyleResolver> builtIn;
    if (!styles)
        styles = &builtIn.emplace(CoreGraphics::Size{width, 0});
    Builder(*m_tree, images, timeLimit, *styles).run(document, width);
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

std::optional<CoreGraphics::Rect> Layout::frameOf(const Element& element) const
{
    auto it = m_tree->index.find(&element);
    if (it == m_tree->index.end())
        return std::nullopt;
    return m_tree->boxes[size_t(it->second)].rect;
}

Element* Layout::elementAt(CoreGraphics::Point point) const
{
    auto holds = [&](const Rect& rect) {
        return point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() &&
               point.y < rect.maxY();
    };
    auto element = [&](int box) { return const_cast<Element*>(m_tree->boxes[size_t(box)].element); };
    // Pieces of content first (the last drawn is on top), then the innermost block.
    for (auto it = m_tree->replaced.rbegin(); it != m_tree->replaced.rend(); ++it)
        if (holds(it->rect))
            return element(it->owner);
    for (auto it = m_tree->texts.rbegin(); it != m_tree->texts.rend(); ++it)
        if (holds(it->rect))
            return element(it->owner);
    int found = -1;
    for (size_t i = 0; i < m_tree->boxes.size(); ++i) {
        const auto& box = m_tree->boxes[i];
        if (box.block && box.rect && holds(*box.rect) &&
            (found < 0 || box.depth >= m_tree->boxes[size_t(found)].depth))
            found = int(i);
    }
    return found < 0 ? nullptr : element(found);
}

void Layout::paint(CoreGraphics::Context& context) const
{
    const Tree& tree = *m_tree;
    Rect visible = context.clipBoundingBox();
    if (tree.canvas) {
        context.setFillColor(*tree.canvas);
        context.fillRect(visible.unionWith(Rect({0, 0}, tree.content)));
    }
    for (size_t i = 0; i < tree.boxes.size(); ++i) {
        const auto& box = tree.boxes[i];
        if (box.background && box.rect && int(i) != tree.canvasBox && box.rect->intersects(visible)) {
            context.setFillColor(*box.background);
            context.fillRect(*box.rect);
        }
    }
    for (const auto& replaced : tree.replaced) {
        if (!replaced.rect.intersects(visible))
            continue;
        if (replaced.control) {
            detail::paintControl(context, replaced.rect, *replaced.control);
        } else if (replaced.frame) {
            context.setStrokeColor(kFrameOutline);
            context.strokeRectWithWidth(replaced.rect.insetBy(0.5, 0.5), 1);
        } else if (replaced.image) {
            // Images draw with their first row at the rectangle's bottom edge: flip so the
            // picture stands upright in the page's y-down space.
            context.saveGState();
            context.translateCTM(replaced.rect.minX(), replaced.rect.maxY());
            context.scaleCTM(1, -1);
            context.drawImage(Rect({0, 0}, replaced.rect.size), *replaced.image);
            context.restoreGState();
        }
    }
    for (const auto& run : tree.texts) {
        if (!run.rect.intersects(visible))
            continue;
        context.setFillColor(run.color);
        context.drawText(CoreGraphics::TextLayout(run.text, run.font, {}), run.rect.origin);
        if (run.underline) {
            Float thickness = std::max<Float>(1, run.font.pointSize() / 16);
            context.fillRect(Rect(run.rect.minX(), run.baseline + thickness, run.rect.width(), thickness));
        }
    }
}

} // namespace WebKit
