#include "platform/graphics/Font.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/graphics/detail/FontSet.h"

#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

namespace CoreGraphics {

struct Font::Impl {
    FontFamily family;
    bool bold;
    bool italic;
    Float size;
    PangoFontDescription* description = nullptr;

    std::once_flag metricsOnce;
    Float ascender = 0;
    Float descender = 0;
    Float capHeight = 0;
    Float xHeight = 0;
    Float emAscent = 0;
    Float emDescent = 0;

    Impl(FontFamily f, bool b, bool i, Float s) : family(f), bold(b), italic(i), size(s)
    {
        description = pango_font_description_new();
        pango_font_description_set_family_static(description, familyName(f));
        pango_font_description_set_weight(description, b ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(description, i ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);
        pango_font_description_set_absolute_size(description, s * PANGO_SCALE);
    }
    ~Impl() { pango_font_description_free(description); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    static const char* familyName(FontFamily f)
    {
        switch (f) {
        case FontFamily::Serif:
            return "DejaVu Serif";
        case FontFamily::Monospace:
            return "DejaVu Sans Mono";
        case FontFamily::Sans:
            break;
        }
        return "DejaVu Sans";
    }

    void loadMetrics()
    {
        std::call_once(metricsOnce, [this] {
            PangoFont* font = pango_context_load_font(detail::pangoContext(), description);
            if (!font)
                return;
            PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
            ascender = Float(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
            descender = -Float(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
            pango_font_metrics_unref(metrics);
            // Cap and x heights from the face's OS/2 table, or (DejaVu's table is too old to
            // have them) the heights of "H" and "x", in font units.
            hb_font_t* unscaled = hb_font_create(hb_font_get_face(pango_font_get_hb_font(font)));
            Float unitsPerEm = hb_face_get_upem(hb_font_get_face(unscaled));
            auto height = [&](hb_ot_metrics_tag_t tag, hb_codepoint_t letter) {
                hb_position_t value = 0;
                hb_codepoint_t glyph = 0;
                hb_glyph_extents_t extents{};
                if (hb_ot_metrics_get_position(unscaled, tag, &value) && value > 0)
                    return value / unitsPerEm * size;
                if (hb_font_get_nominal_glyph(unscaled, letter, &glyph) &&
                    hb_font_get_glyph_extents(unscaled, glyph, &extents))
                    return extents.y_bearing / unitsPerEm * size;
                return Float(0);
            };
            capHeight = height(HB_OT_METRICS_TAG_CAP_HEIGHT, 'H');
            xHeight = height(HB_OT_METRICS_TAG_X_HEIGHT, 'x');
            // The typographic ascender and descender (OS/2 sTypoAscender, sTypoDescender at bytes
            // 68 and 70), or the line's ascent and descent scaled to the em.
            hb_blob_t* os2 = hb_face_reference_table(hb_font_get_face(unscaled), HB_TAG('O', 'S', '/', '2'));
            unsigned length = 0;
            const auto* table = reinterpret_cast<const unsigned char*>(hb_blob_get_data(os2, &length));
            if (table && length >= 72) {
                auto signedAt = [&](unsigned at) {
                    return Float(int16_t(uint16_t(table[at] << 8 | table[at + 1])));
                };
                emAscent = signedAt(68) / unitsPerEm * size;
                emDescent = -signedAt(70) / unitsPerEm * size;
            }
            hb_blob_destroy(os2);
            if (!(emAscent > 0) || emDescent < 0) {
                Float line = ascender - descender;
                emAscent = line > 0 ? ascender / line * size : size;
                emDescent = line > 0 ? -descender / line * size : 0;
            }
            hb_font_destroy(unscaled);
            g_object_unref(font);
        });
    }
};

Font::Font(FontFamily family, bool bold, bool italic, Float pointSize)
{
    if (!(pointSize > 0) || !std::isfinite(pointSize))
        pointSize = 12;
    // Fonts in use, so that equal fonts share their description and metrics. Sizes are few in
    // an interface; should the table grow past its bound it starts again (fonts keep theirs).
    using Key = std::tuple<FontFamily, bool, bool, Float>;
    struct Table {
        std::mutex mutex;
        std::map<Key, std::shared_ptr<Impl>> fonts;
    };
    static Foundation::NoDestructor<Table> s_table;
    std::lock_guard lock(s_table->mutex);
    if (s_table->fonts.size() >= 1024)
        s_table->fonts.clear();
    auto& slot = s_table->fonts[Key{family, bold, italic, pointSize}];
    if (!slot)
        slot = std::make_shared<Impl>(family, bold, italic, pointSize);
    m_impl = slot;
}

bool operator==(const Font& a, const Font& b)
{
    return a.family() == b.family() && a.isBold() == b.isBold() && a.isItalic() == b.isItalic() &&
           a.pointSize() == b.pointSize();
}

FontFamily Font::family() const
{
    return m_impl->family;
}

bool Font::isBold() const
{
    return m_impl->bold;
}

bool Font::isItalic() const
{
    return m_impl->italic;
}

Float Font::pointSize() const
{
    return m_impl->size;
}

std::string_view Font::fileFamilyName() const
{
    return Impl::familyName(m_impl->family);
}

Float Font::ascender() const
{
    m_impl->loadMetrics();
    return m_impl->ascender;
}

Float Font::descender() const
{
    m_impl->loadMetrics();
    return m_impl->descender;
}

Float Font::emAscent() const
{
    m_impl->loadMetrics();
    return m_impl->emAscent;
}

Float Font::emDescent() const
{
    m_impl->loadMetrics();
    return m_impl->emDescent;
}

Float Font::lineHeight() const
{
    m_impl->loadMetrics();
    return m_impl->ascender - m_impl->descender;
}

Float Font::capHeight() const
{
    m_impl->loadMetrics();
    return m_impl->capHeight;
}

Float Font::xHeight() const
{
    m_impl->loadMetrics();
    return m_impl->xHeight;
}

const _PangoFontDescription* Font::description() const
{
    return m_impl->description;
}

} // namespace CoreGraphics
