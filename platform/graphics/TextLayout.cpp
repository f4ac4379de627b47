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

namespace CoreGraphics {

namespace {

// One line cut off at the width instead of broken.
bool clippedLine(const TextLayout::Options& options)
{
    return options.width && options.maximumLines == 1 && options.lineBreakMode == LineBreakMode::Clip;
}

// The text as Pango takes it: valid UTF-8, and on a single line no paragraph breaks.
std::string_view prepared(std::string_view text, const TextLayout::Options& options, std::string& storage)
{
    const char* end = nullptr;
    bool valid = g_utf8_validate(text.data(), gssize(text.size()), &end);
    bool singleLine = options.maximumLines == 1 && text.find_first_of("\r\n") != std::string_view::npos;
    if (valid && !singleLine)
        return text;
    if (valid) {
        storage.assign(text);
    } else {
        gchar* fixed = g_utf8_make_valid(text.data(), gssize(text.size()));
        storage = fixed;
        g_free(fixed);
    }
    if (singleLine)
        std::replace_if(
            storage.begin(), storage.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return storage;
}

void configure(PangoLayout* layout, std::string_view text, const Font& font,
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
    std::string storage;
    std::string_view valid = prepared(text, options, storage);
    pango_layout_set_text(layout, valid.data(), int(valid.size()));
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

TextLayout::TextLayout(std::string_view text, const Font& font, const Options& options)
    : m_font(font), m_options(options)
{
    if (text.empty())
        return;
    m_layout = pango_layout_new(detail::pangoContext());
    configure(m_layout, text, font, options);
    Box box = boxOf(m_layout, options);
    m_size = box.size;
    m_lines = box.lines;
}

TextLayout::~TextLayout()
{
    if (m_layout)
        g_object_unref(m_layout);
}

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
    uint64_t hash = MeasureCache::hash(text, font, options);
    if (auto size = measuring.cache.find(hash, text, font, options))
        return *size;
    configure(measuring.layout, text, font, options);
    Size size = boxOf(measuring.layout, options).size;
    measuring.cache.store(hash, text, font, options, size);
    return size;
}

namespace detail {

void showTextLayout(cairo_t* cr, const TextLayout& layout, Point origin)
{
    PangoLayout* pango = layout.pangoLayout();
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
    PangoLayout* pango = layout.pangoLayout();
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
