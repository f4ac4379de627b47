#include "platform/graphics/TextLayout.h"

#include "platform/graphics/detail/FontSet.h"
#include "platform/graphics/detail/TextDrawing.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace CoreGraphics {

namespace {

// One line cut off at the width instead of broken.
bool clippedLine(const TextLayout::Options& options)
{
    return options.width && options.maximumLines == 1 && options.lineBreakMode == LineBreakMode::Clip;
}

// No glyph of the pinned fonts advances less than a tenth of its size (the hair space); a
// sixteenth leaves room for kerning.
constexpr Float kNarrowestAdvance = Float(1) / 16;
// Characters that draw nothing pass free this many in a row (as Unicode's stream-safe text
// format bounds runs of marks); further ones count as characters that advance.
constexpr int kFreeRun = 32;
constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kParagraphSeparator = "\u2029";

// Truncation at the head or in the middle, which shows the end of a paragraph.
bool showsParagraphEnds(const TextLayout::Options& options)
{
    return options.width && !clippedLine(options) &&
           (options.lineBreakMode == LineBreakMode::TruncateHead ||
            options.lineBreakMode == LineBreakMode::TruncateMiddle);
}

enum class Kind { Break, Free, Advancing };

// How a character fills a line. Pango breaks paragraphs at CR, LF, CR LF and U+2029; on a
// single line CR and LF are shown as spaces. Counting a character as free, or not as a break,
// only ever keeps more of the text.
Kind kindOf(gunichar c, bool singleLine)
{
    if (c == '\n' || c == '\r')
        return singleLine ? Kind::Advancing : Kind::Break;
    if (c == 0x2029)
        return Kind::Break;
    // Tabs hang past a line's end; the rest are zero-width or ignored when shaped.
    if (c == '\t' || c == 0x2028 || c == 0xFFFC || c == 0x115F || c == 0x3164 || c == 0xFFA0 ||
        (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0xE0000 && c <= 0xE0FFF) || g_unichar_iszerowidth(c))
        return Kind::Free;
    GUnicodeType type = g_unichar_type(c);
    return type == G_UNICODE_CONTROL || type == G_UNICODE_FORMAT ? Kind::Free : Kind::Advancing;
}

// The character at `at` and its length in bytes. An invalid byte is a character of its own
// (Pango is given U+FFFD for each), and so is a zero byte.
std::pair<gunichar, size_t> characterAt(std::string_view text, size_t at)
{
    auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {lead ? gunichar(lead) : 0xFFFD, 1};
    gunichar c = g_utf8_get_char_validated(text.data() + at, gssize(text.size() - at));
    if (c == gunichar(-1) || c == gunichar(-2))
        return {0xFFFD, 1};
    return {c, size_t(g_utf8_skip[lead])};
}

// Fills lines of `perLine` characters that advance, the most a line can hold, so a character
// never lands on an earlier line here than it does in the real layout.
class LineFiller {
public:
    LineFiller(size_t perLine, bool singleLine) : m_perLine(perLine), m_singleLine(singleLine) {}

    // Takes the character at `at`; answers its length.
    size_t take(std::string_view text, size_t at)
    {
        auto [c, length] = characterAt(text, at);
        Kind kind = kindOf(c, m_singleLine);
        if (kind == Kind::Break) {
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
                length = 2;
            ++m_line;
            m_column = 0;
            m_freeRun = 0;
            return length;
        }
        if (kind == Kind::Free && ++m_freeRun <= kFreeRun)
            return length;
        if (kind == Kind::Advancing)
            m_freeRun = 0;
        ++m_advancing;
        if (++m_column > m_perLine) {
            ++m_line;
            m_column = 1;
        }
        return length;
    }

    size_t line() const { return m_line; }
    size_t advancing() const { return m_advancing; }

private:
    size_t m_perLine;
    bool m_singleLine;
    size_t m_line = 0;
    size_t m_column = 0;
    size_t m_advancing = 0;
    int m_freeRun = 0;
};

// The characters of a line `width` wide at most: what no narrower glyphs could exceed.
size_t mostPerLine(const Font& font, const TextLayout::Options& options)
{
    if (!options.width)
        return SIZE_MAX;
    Float width = std::clamp(*options.width, Float(0), Float(INT_MAX / PANGO_SCALE));
    return std::max<size_t>(1, size_t(width / (font.pointSize() * kNarrowestAdvance)));
}

// The part of a text a layout can show. `end`: the bytes kept from the start; `tail`: where
// the kept end of the paragraph starts (up to `tailEnd`), when truncation shows a paragraph's
// end; `capped`: the character limit cut the text.
struct Visible {
    size_t end = 0;
    size_t tail = 0;
    size_t tailEnd = 0;
    bool capped = false;
};

Visible visiblePart(std::string_view text, const Font& font, const TextLayout::Options& options)
{
    const bool singleLine = options.maximumLines == 1;
    const size_t perLine = mostPerLine(font, options);
    Visible visible;
    // A line past the last one shown, begun: everything shown lies before it.
    const size_t lastLine = options.maximumLines > 0 ? size_t(options.maximumLines) : SIZE_MAX;
    // The common case at a glance: a line begins at a break's byte or after `perLine` bytes
    // at least, so a text with few bytes for that reaches no further line.
    if (text.size() <= TextLayout::MaximumCharacters) {
        if (lastLine == SIZE_MAX)
            return {text.size(), text.size(), text.size(), false};
        size_t breakBytes = size_t(std::count_if(text.begin(), text.end(), [](char c) {
            return c == '\n' || c == '\r' || c == kParagraphSeparator[0];
        }));
        if (breakBytes + text.size() / perLine <= lastLine)
            return {text.size(), text.size(), text.size(), false};
    }
    LineFiller filler(perLine, singleLine);
    size_t at = 0;
    while (at < text.size()) {
        size_t length = filler.take(text, at);
        if (filler.line() > lastLine)
            break;
        if (filler.advancing() > TextLayout::MaximumCharacters) {
            visible.capped = true;
            break;
        }
        at += length;
    }
    visible.end = at;
    if (at == text.size())
        return visible;
    // Truncating at the head or in the middle shows the end of the cut paragraph: keep a line
    // and a character of it, enough to overflow the width, before its end.
    if (showsParagraphEnds(options)) {
        size_t paragraphEnd = text.find(kParagraphSeparator, at);
        if (!singleLine)
            paragraphEnd = std::min(paragraphEnd, text.find_first_of("\r\n", at));
        paragraphEnd = std::min(paragraphEnd, text.size());
        size_t start = paragraphEnd;
        LineFiller tail(perLine, singleLine);
        while (start > at && tail.advancing() <= perLine) {
            size_t previous = start - 1;
            while (previous > at && start - previous < 4 && (text[previous] & 0xC0) == 0x80)
                --previous;
            if (previous + characterAt(text, previous).second != start)
                previous = start - 1;
            tail.take(text, previous);
            start = previous;
        }
        visible.tail = start;
        visible.tailEnd = paragraphEnd;
        if (start == at) {
            visible.end = paragraphEnd;
            visible.tailEnd = visible.tail = paragraphEnd;
        }
    }
    return visible;
}

// The text as Pango takes it: the part that can show, valid UTF-8, and on a single line no
// paragraph breaks. `cut`: whether it ends in an ellipsis of ours.
std::string_view prepared(std::string_view text, const Font& font, const TextLayout::Options& options,
                          std::string& storage, bool& cut)
{
    Visible visible = visiblePart(text, font, options);
    cut = visible.capped;
    std::string_view shown = text.substr(0, visible.end);
    const char* end = nullptr;
    bool valid = g_utf8_validate(shown.data(), gssize(shown.size()), &end);
    bool singleLine = options.maximumLines == 1 && shown.find_first_of("\r\n") != std::string_view::npos;
    if (valid && !singleLine && !visible.capped && visible.tail == visible.tailEnd)
        return shown;
    if (valid) {
        storage.assign(shown);
    } else {
        gchar* fixed = g_utf8_make_valid(shown.data(), gssize(shown.size()));
        storage = fixed;
        g_free(fixed);
    }
    if (visible.capped)
        storage += kEllipsis;
    if (visible.tail != visible.tailEnd) {
        std::string_view tail = text.substr(visible.tail, visible.tailEnd - visible.tail);
        if (g_utf8_validate(tail.data(), gssize(tail.size()), &end)) {
            storage += tail;
        } else {
            gchar* fixed = g_utf8_make_valid(tail.data(), gssize(tail.size()));
            storage += fixed;
            g_free(fixed);
        }
    }
    if (options.maximumLines == 1)
        std::replace_if(
            storage.begin(), storage.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return storage;
}

// Tail truncation within a line limit, whose last line shown ends in an ellipsis whenever
// text follows it.
bool truncatesLastLine(const TextLayout::Options& options)
{
    return options.width && !clippedLine(options) && options.maximumLines > 0 &&
           options.lineBreakMode == LineBreakMode::TruncateTail;
}

// Where the paragraph that begins at or holds `at` ends.
size_t paragraphEnd(std::string_view text, size_t at)
{
    return std::min({text.find_first_of("\r\n", at), text.find(kParagraphSeparator, at), text.size()});
}

// Whether `text` holds nothing but paragraph breaks (empty paragraphs show nothing).
bool onlyBreaks(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '\r' || text[at] == '\n')
            ++at;
        else if (text.substr(at).starts_with(kParagraphSeparator))
            at += kParagraphSeparator.size();
        else
            return false;
    }
    return true;
}

// The text up to the end of the paragraph that `lastLine` (a byte offset) begins in, as one
// paragraph: Pango limits the lines of each paragraph, not of the text, so earlier paragraph
// breaks become line separators (a break within the paragraph, drawn as nothing). An ellipsis
// follows when later paragraphs are left out, so the last line ends in one even where it
// fits; the rest of a paragraph that goes on past the last line overflows it by itself.
std::string asOneParagraph(std::string_view text, size_t lastLine)
{
    size_t end = paragraphEnd(text, lastLine);
    constexpr std::string_view kLineSeparator = "\u2028";
    std::string joined;
    joined.reserve(end + kEllipsis.size());
    for (size_t at = 0; at < end;) {
        if (text[at] == '\r' || text[at] == '\n') {
            at += text.substr(at, 2) == "\r\n" ? 2 : 1;
            joined += kLineSeparator;
        } else if (text.substr(at).starts_with(kParagraphSeparator)) {
            at += kParagraphSeparator.size();
            joined += kLineSeparator;
        } else {
            joined += text[at++];
        }
    }
    if (!onlyBreaks(text.substr(end)))
        joined += kEllipsis;
    return joined;
}

// `text` as prepared(). Answers whether it left out text after the last line shown and ended
// that line with an ellipsis of its own.
bool configure(PangoLayout* layout, std::string_view text, const Font& font,
               const TextLayout::Options& options)
{
    pango_layout_set_font_description(layout, font.description());
    bool breaks = options.width && !clippedLine(options);
    Float width = options.width ? std::clamp(*options.width, Float(0), Float(INT_MAX / PANGO_SCALE)) : 0;
    pango_layout_set_width(layout, breaks ? int(std::lround(width * PANGO_SCALE)) : -1);
    pango_layout_set_wrap(layout, options.lineBreakMode == LineBreakMode::CharacterWrap
                                      ? PANGO_WRAP_CHAR
                                      : PANGO_WRAP_WORD_CHAR);
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    if (breaks && options.lineBreakMode == LineBreakMode::TruncateHead)
        ellipsize = PANGO_ELLIPSIZE_START;
    else if (breaks && options.lineBreakMode == LineBreakMode::TruncateMiddle)
        ellipsize = PANGO_ELLIPSIZE_MIDDLE;
    else if (breaks && options.lineBreakMode == LineBreakMode::TruncateTail)
        ellipsize = PANGO_ELLIPSIZE_END;
    pango_layout_set_ellipsize(layout, ellipsize);
    // With an ellipsis Pango keeps to the height: -N lines, or all of them.
    pango_layout_set_height(layout, ellipsize == PANGO_ELLIPSIZE_NONE ? -1
                                    : options.maximumLines > 0        ? -options.maximumLines
                                                                      : INT_MAX);
    pango_layout_set_alignment(layout, options.alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                       : options.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                   : PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    // Lines of later paragraphs beyond the limit: the last line shown takes the rest of its
    // paragraph and an ellipsis, truncated at the width.
    if (!truncatesLastLine(options) || pango_layout_get_line_count(layout) <= options.maximumLines)
        return false;
    PangoLayoutLine* last = pango_layout_get_line_readonly(layout, options.maximumLines - 1);
    if (onlyBreaks(text.substr(size_t(last->start_index + last->length))))
        return false;
    std::string joined = asOneParagraph(text, size_t(last->start_index));
    pango_layout_set_text(layout, joined.data(), int(joined.size()));
    return true;
}

int visibleLines(PangoLayout* layout, const TextLayout::Options& options)
{
    int total = pango_layout_get_line_count(layout);
    return options.maximumLines > 0 ? std::min(total, options.maximumLines) : total;
}

struct Box {
    Size size;
    int lines = 0;
};

Box boxOf(PangoLayout* layout, const TextLayout::Options& options)
{
    int visible = visibleLines(layout, options);
    PangoRectangle logical{};
    int width = 0;
    int height = 0;
    if (visible == pango_layout_get_line_count(layout)) {
        pango_layout_get_extents(layout, nullptr, &logical);
        width = logical.width;
        height = logical.height;
    } else {
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        for (int line = 0; line < visible; ++line, pango_layout_iter_next_line(iter)) {
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            width = std::max(width, logical.width);
            int top = 0;
            pango_layout_iter_get_line_yrange(iter, &top, &height);
        }
        pango_layout_iter_free(iter);
    }
    Size size{Float(width) / PANGO_SCALE, Float(height) / PANGO_SCALE};
    if (clippedLine(options))
        size.width = std::min(size.width, std::max(Float(0), *options.width));
    return {size, visible};
}

// Recent measurements of this thread, one per slot of the text's hash.
class MeasureCache {
public:
    std::optional<Size> find(uint64_t hash, std::string_view text, const Font& font,
                             const TextLayout::Options& options) const
    {
        const Entry& e = m_entries[hash % m_entries.size()];
        if (e.font && e.hash == hash && e.text == text && *e.font == font && same(e.options, options))
            return e.size;
        return std::nullopt;
    }

    void store(uint64_t hash, std::string_view text, const Font& font, const TextLayout::Options& options,
               Size size)
    {
        Entry& e = m_entries[hash % m_entries.size()];
        e.hash = hash;
        e.text.assign(text);
        e.font = font;
        e.options = options;
        e.size = size;
    }

    static uint64_t hash(std::string_view text, const Font& font, const TextLayout::Options& options)
    {
        uint64_t h = std::hash<std::string_view>()(text);
        auto mix = [&h](uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(std::hash<Float>()(font.pointSize()));
        mix(uint64_t(font.family()) * 4 + uint64_t(font.isBold()) * 2 + uint64_t(font.isItalic()));
        mix(options.width ? std::hash<Float>()(*options.width) : 1);
        mix(uint64_t(options.maximumLines) * 8 + uint64_t(options.lineBreakMode));
        return h;
    }

private:
    static bool same(const TextLayout::Options& a, const TextLayout::Options& b)
    {
        // Alignment moves lines, never the size.
        return a.width == b.width && a.maximumLines == b.maximumLines && a.lineBreakMode == b.lineBreakMode;
    }

    struct Entry {
        uint64_t hash = 0;
        std::string text;
        std::optional<Font> font;
        TextLayout::Options options;
        Size size;
    };
    std::array<Entry, 1024> m_entries;
};

} // namespace

struct TextLayout::Shaped {
    Shaped() : layout(pango_layout_new(detail::pangoContext())) {}
    ~Shaped() { g_object_unref(layout); }
    Shaped(const Shaped&) = delete;
    Shaped& operator=(const Shaped&) = delete;

    PangoLayout* layout;
};

TextLayout::TextLayout(std::string_view text, const Font& font, const Options& options)
    : m_font(font), m_options(options)
{
    if (text.empty())
        return;
    // Recent layouts of this thread, one per slot of the text's hash: a screen painted again
    // draws the same labels, and shaping a text costs far more than finding it. A shaped layout
    // is never changed once made, so layouts of the same text share it.
    struct Recent {
        uint64_t hash = 0;
        std::string text;
        std::optional<Font> font;
        Options options;
        std::shared_ptr<const Shaped> shaped;
        bool cut = false;
        Box box;
        bool truncated = false;
    };
    struct RecentLayouts {
        // Made after the thread's Pango context, so it goes before it.
        PangoContext* context = detail::pangoContext();
        std::array<Recent, 256> entries;
    };
    thread_local RecentLayouts recent;
    std::string storage;
    bool cut = false;
    std::string_view shown = prepared(text, font, options, storage, cut);
    uint64_t hash = MeasureCache::hash(shown, font, options) ^ uint64_t(options.alignment);
    Recent& slot = recent.entries[hash % recent.entries.size()];
    if (!(slot.shaped && slot.hash == hash && slot.cut == cut && slot.text == shown && *slot.font == font &&
          slot.options.width == options.width && slot.options.maximumLines == options.maximumLines &&
          slot.options.lineBreakMode == options.lineBreakMode &&
          slot.options.alignment == options.alignment)) {
        auto shaped = std::make_shared<Shaped>();
        bool endsLastLine = configure(shaped->layout, shown, font, options);
        slot.box = boxOf(shaped->layout, options);
        slot.truncated = cut || endsLastLine || pango_layout_is_ellipsized(shaped->layout);
        slot.shaped = std::move(shaped);
        slot.hash = hash;
        slot.cut = cut;
        slot.text.assign(shown);
        slot.font = font;
        slot.options = options;
    }
    m_shaped = slot.shaped;
    m_size = slot.box.size;
    m_lines = slot.box.lines;
    m_truncated = slot.truncated;
}

TextLayout::~TextLayout() = default;

Size TextLayout::measure(std::string_view text, const Font& font, const Options& options)
{
    if (text.empty())
        return {};
    struct Measuring {
        PangoLayout* layout = pango_layout_new(detail::pangoContext());
        MeasureCache cache;
        ~Measuring() { g_object_unref(layout); }
    };
    thread_local Measuring measuring;
    std::string storage;
    bool cut = false;
    std::string_view shown = prepared(text, font, options, storage, cut);
    uint64_t hash = MeasureCache::hash(shown, font, options);
    if (auto size = measuring.cache.find(hash, shown, font, options))
        return *size;
    configure(measuring.layout, shown, font, options);
    Size size = boxOf(measuring.layout, options).size;
    measuring.cache.store(hash, shown, font, options, size);
    return size;
}

std::string_view TextLayout::laidOutText() const
{
    return m_shaped ? std::string_view(pango_layout_get_text(m_shaped->layout)) : std::string_view();
}

namespace detail {

struct TextLayoutAccess {
    static PangoLayout* pango(const TextLayout& layout)
    {
        return layout.m_shaped ? layout.m_shaped->layout : nullptr;
    }
};

void showTextLayout(cairo_t* cr, const TextLayout& layout, Point origin)
{
    PangoLayout* pango = TextLayoutAccess::pango(layout);
    if (!pango)
        return;
    cairo_save(cr);
    if (clippedLine(layout.options())) {
        cairo_new_path(cr);
        cairo_rectangle(cr, origin.x, origin.y, layout.size().width, layout.size().height);
        cairo_clip(cr);
    }
    int visible = layout.lineCount();
    if (visible == pango_layout_get_line_count(pango)) {
        cairo_move_to(cr, origin.x, origin.y);
        pango_cairo_show_layout(cr, pango);
    } else {
        PangoLayoutIter* iter = pango_layout_get_iter(pango);
        for (int line = 0; line < visible; ++line, pango_layout_iter_next_line(iter)) {
            PangoRectangle logical{};
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            Float baseline = Float(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
            cairo_move_to(cr, origin.x + Float(logical.x) / PANGO_SCALE, origin.y + baseline);
            pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
        }
        pango_layout_iter_free(iter);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

Rect textInkBox(const TextLayout& layout, Point origin)
{
    PangoLayout* pango = TextLayoutAccess::pango(layout);
    if (!pango)
        return Rect::null();
    PangoRectangle ink{}, logical{};
    pango_layout_get_extents(pango, &ink, &logical);
    auto rect = [&](const PangoRectangle& r) {
        return Rect{origin.x + Float(r.x) / PANGO_SCALE, origin.y + Float(r.y) / PANGO_SCALE,
                    Float(r.width) / PANGO_SCALE, Float(r.height) / PANGO_SCALE};
    };
    return rect(ink).unionWith(rect(logical));
}

} // namespace detail

} // namespace CoreGraphics
