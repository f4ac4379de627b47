// A canvas's text: one line through Pango in the pinned fonts, placed by the text alignment and
// baseline, squeezed to a maximum width, filled or stroked with the state's paint. Glyphs are
// drawn as glyphs up to a size in pixels and as their outlines past it (a glyph drawn as a
// picture costs its size squared), and outlines count against the drawing call's work as paths do.
#include "platform/graphics/Canvas2D.h"

#include "platform/graphics/detail/Canvas2DImpl.h"
#include "platform/graphics/detail/FontSet.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace CoreGraphics {

namespace {

// Glyphs larger than this many pixels are drawn as outlines.
constexpr Float LargestGlyphPicture = 256;

struct ObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using LayoutHandle = std::unique_ptr<PangoLayout, ObjectRelease>;

// The text as the canvas writes it: valid UTF-8, cut at the bound on a character's edge, every
// ASCII white space a space.
std::string preparedText(std::string_view text)
{
    if (text.size() > Canvas2D::MaximumTextBytes) {
        size_t cut = Canvas2D::MaximumTextBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text = text.substr(0, cut);
    }
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    std::string prepared(valid);
    g_free(valid);
    for (char& c : prepared)
        if (c == '\t' || c == '\n' || c == '\f' || c == '\r')
            c = ' ';
    return prepared;
}

// A line laid out, with where its baseline and its ink lie (pixels, from the layout's top left).
struct Line {
    LayoutHandle layout;
    Float width = 0;
    Float baseline = 0;
    Rect ink;
};

Line layOut(const Font& font, std::string_view text)
{
    Line line;
    line.layout.reset(pango_layout_new(detail::pangoContext()));
    pango_layout_set_font_description(line.layout.get(), font.description());
    std::string prepared = preparedText(text);
    pango_layout_set_text(line.layout.get(), prepared.data(), int(prepared.size()));
    PangoRectangle ink{}, logical{};
    pango_layout_get_extents(line.layout.get(), &ink, &logical);
    line.width = Float(logical.width) / PANGO_SCALE;
    line.baseline = Float(pango_layout_get_baseline(line.layout.get())) / PANGO_SCALE;
    line.ink = Rect(Float(ink.x) / PANGO_SCALE, Float(ink.y) / PANGO_SCALE, Float(ink.width) / PANGO_SCALE,
                    Float(ink.height) / PANGO_SCALE);
    return line;
}

// How far the alignment moves the line's start left of the x given.
Float alignShift(CanvasTextAlign align, Float width)
{
    switch (align) {
    case CanvasTextAlign::Start:
    case CanvasTextAlign::Left:
        return 0;
    case CanvasTextAlign::End:
    case CanvasTextAlign::Right:
        return width;
    case CanvasTextAlign::Center:
        return width / 2;
    }
    return 0;
}

// How far the alphabetic baseline lies below the y given: the em square's top and bottom for top
// and bottom, 0.8 of the ascent for hanging, in whole pixels as browsers place them.
Float baselineShift(CanvasTextBaseline baseline, const Font& font)
{
    const Float emAscent = std::round(font.emAscent()), emDescent = std::round(font.emDescent());
    switch (baseline) {
    case CanvasTextBaseline::Alphabetic:
        return 0;
    case CanvasTextBaseline::Top:
        return emAscent;
    case CanvasTextBaseline::Hanging:
        return std::round(font.ascender() * 0.8);
    case CanvasTextBaseline::Middle:
        return (emAscent - emDescent) / 2;
    case CanvasTextBaseline::Ideographic:
    case CanvasTextBaseline::Bottom:
        return -emDescent;
    }
    return 0;
}

// Rasterising work of a flattened path in pixels, as RasterPath estimates it.
double flatPathWork(const cairo_path_t* path, int rows)
{
    double segments = 0, crossed = 0;
    Point at, start;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& header = path->data[i];
        if (header.header.type == CAIRO_PATH_MOVE_TO) {
            at = start = {path->data[i + 1].point.x, path->data[i + 1].point.y};
            continue;
        }
        Point to = header.header.type == CAIRO_PATH_CLOSE_PATH
                       ? start
                       : Point{path->data[i + 1].point.x, path->data[i + 1].point.y};
        Float top = std::max<Float>(0, std::min(at.y, to.y)),
              bottom = std::min<Float>(rows, std::max(at.y, to.y));
        segments += 1;
        crossed += bottom > top ? bottom - top + 1 : 1;
        at = to;
    }
    return segments + crossed / 2;
}

} // namespace

void Canvas2D::Impl::drawText(std::string_view text, Float x, Float y, std::optional<Float> maxWidth,
                              bool stroke)
{
    if (!std::isfinite(x) || !std::isfinite(y) ||
        (maxWidth && !(*maxWidth > 0 && std::isfinite(*maxWidth))) || !transformUsable())
        return;
    Line line = layOut(state.font, text);
    if (line.width <= 0)
        return;
    const Float squeeze = maxWidth && line.width > *maxWidth ? *maxWidth / line.width : 1;
    const Float shift = alignShift(state.align, line.width);
    const Float baselineY = y + baselineShift(state.baseline, state.font);
    // The layout's space: its top left where the alignment and baseline put it, squeezed about x.
    const AffineTransform place = AffineTransform::translation(-shift, -line.baseline)
                                      .concat(AffineTransform::scale(squeeze, 1))
                                      .concat(AffineTransform::translation(x, baselineY))
                                      .concat(state.transform);
    cairo_t* context = cr.get();
    const CanvasPaint& source = stroke ? state.stroke : state.fill;
    const Float stretch = std::max(std::hypot(place.a, place.b), std::hypot(place.c, place.d));
    Rect box = Rect(0, 0, line.width, line.baseline).unionWith(line.ink);
    Rect bounds = place.apply(box).insetBy(-2, -2);
    if (stroke) {
        Float pen = state.lineWidth * std::max(std::hypot(state.transform.a, state.transform.b),
                                               std::hypot(state.transform.c, state.transform.d));
        bounds = bounds.insetBy(-pen * std::max<Float>(state.miterLimit / 2, 1),
                                -pen * std::max<Float>(state.miterLimit / 2, 1));
    }

    detail::CairoPathHandle outline;
    if (stroke || state.font.pointSize() * stretch > LargestGlyphPicture) {
        // The outlines, in pixels.
        cairo_save(context);
        cairo_new_path(context);
        setMatrix(place);
        cairo_move_to(context, 0, 0);
        pango_cairo_layout_path(context, line.layout.get());
        cairo_identity_matrix(context);
        detail::CairoPathHandle flat(cairo_copy_path_flat(context));
        outline.reset(cairo_copy_path(context));
        cairo_new_path(context);
        cairo_restore(context);
        double work = flatPathWork(flat.get(), height);
        if (stroke)
            work *= 3;
        if (!mayWork(work))
            return;
    }
    paint(
        [&](cairo_t* c, Float alpha) {
            if (outline) {
                cairo_identity_matrix(c);
                cairo_new_path(c);
                cairo_append_path(c, outline.get());
                setMatrix(state.transform);
                if (!setSource(source, alpha)) {
                    cairo_new_path(c);
                    return;
                }
                if (stroke) {
                    applyStrokeSettings();
                    cairo_stroke(c);
                } else {
                    cairo_fill(c);
                }
                return;
            }
            setMatrix(state.transform);
            if (!setSource(source, alpha))
                return;
            setMatrix(place);
            cairo_move_to(c, 0, 0);
            pango_cairo_show_layout(c, line.layout.get());
            cairo_new_path(c);
        },
        bounds, foldsAlpha(source));
    recover();
}

CanvasTextMetrics Canvas2D::measureText(std::string_view text) const
{
    const Impl::State& state = m_impl->state;
    Line line = layOut(state.font, text);
    const Float shift = alignShift(state.align, line.width);
    // The line the y of fillText stands for, in the layout's space.
    const Float yLine = line.baseline - baselineShift(state.baseline, state.font);
    CanvasTextMetrics metrics;
    metrics.width = line.width;
    metrics.fontBoundingBoxAscent = yLine - (line.baseline - std::round(state.font.ascender()));
    metrics.fontBoundingBoxDescent = line.baseline + std::round(-state.font.descender()) - yLine;
    if (line.ink.isEmpty())
        return metrics;
    metrics.actualBoundingBoxLeft = shift - line.ink.minX();
    metrics.actualBoundingBoxRight = line.ink.maxX() - shift;
    metrics.actualBoundingBoxAscent = yLine - line.ink.minY();
    metrics.actualBoundingBoxDescent = line.ink.maxY() - yLine;
    return metrics;
}

} // namespace CoreGraphics
