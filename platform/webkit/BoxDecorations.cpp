#include "platform/webkit/detail/BoxDecorations.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/webkit/Picture.h"
#include "platform/webkit/detail/Gradients.h"

#include <algorithm>
#include <cmath>

namespace WebKit::detail {

using CoreGraphics::Context;
using CoreGraphics::Float;
using CoreGraphics::Path;
using CoreGraphics::Rect;
using CoreGraphics::Size;

namespace {

using Repeat = BackgroundLayer::Repeat;

// A layer's tiles along one side: the first at `first`, then every `step` (one alone when 0).
struct Run {
    Float first = 0;
    Float step = 0;
};

// The most tiles a layer draws one by one.
constexpr double MaximumTiles = 4096;

Path roundedOrNot(const Rect& rect, Float radius)
{
    return radius > 0 ? Path::withRoundedRect(rect, radius, radius) : Path::withRect(rect);
}

// A shadow's corners grown by its spread, as browsers grow them: a corner smaller than the spread
// grows less, so a square corner stays square.
Float spreadRadius(Float radius, Float spread)
{
    if (radius <= 0)
        return 0;
    if (spread <= 0)
        return std::max<Float>(0, radius + spread);
    const Float ratio = radius / spread;
    return ratio >= 1 ? radius + spread : radius + spread * (1 + std::pow(ratio - 1, Float(3)));
}

// The tile's size: background-size, the picture's own size or ratio, else the positioning area's.
Size tileSize(const LaidOut::Look::Layer& layer, const Rect& area)
{
    const BackgroundLayer& value = layer.value;
    Size own{0, 0};
    Float ratio = 0;
    if (layer.picture) {
        own = layer.picture->naturalSize();
        ratio = layer.picture->naturalRatio().value_or(0);
    }
    const Float w = area.width(), h = area.height();
    if (value.fit != BackgroundLayer::Fit::Sized) {
        if (!(ratio > 0))
            return {w, h};
        const bool cover = value.fit == BackgroundLayer::Fit::Cover;
        const bool byWidth = cover ? w / h > ratio : w / h < ratio;
        return byWidth ? Size{w, w / ratio} : Size{h * ratio, h};
    }
    std::optional<Float> width, height;
    if (value.width)
        width = Float(value.width->of(w));
    if (value.height)
        height = Float(value.height->of(h));
    if (!width && !height) {
        if (own.width > 0 && own.height > 0)
            return own;
        if (ratio > 0 && w > 0 && h > 0) // a ratio alone: as large as fits
            return w / h > ratio ? Size{h * ratio, h} : Size{w, w / ratio};
        return {own.width > 0 ? own.width : w, own.height > 0 ? own.height : h};
    }
    if (!width)
        width = ratio > 0 ? *height * ratio : own.width > 0 ? own.width : w;
    if (!height)
        height = ratio > 0 ? *width / ratio : own.height > 0 ? own.height : h;
    return {*width, *height};
}

// Where the tiles go along one side of the positioning area (`start`, `length`) for a tile of
// `size` placed at `offset` (its share of the room left, or a length; from the far edge when
// `fromEnd`), repeated as `repeat` says. Round has made the size fit already.
Run runOf(Float start, Float length, Float size, const CssLength& offset, bool fromEnd, Repeat repeat)
{
    if (repeat == Repeat::Space && size > 0) {
        const long count = long(std::floor(length / size + 1e-6));
        if (count >= 2)
            return {start, (length - Float(count) * size) / Float(count - 1) + size};
    }
    const Float room = length - size;
    Float at = Float(offset.of(room));
    if (fromEnd)
        at = room - at;
    return {start + at, repeat == Repeat::NoRepeat || repeat == Repeat::Space ? 0 : size};
}

// What one tile shows: the picture's pixels at the size drawn, or the gradient painted.
class TilePainter {
public:
    TilePainter(Context& context, const LaidOut::Look::Layer& layer, Size tile)
        : m_context(context), m_layer(layer), m_tile(tile)
    {
        if (layer.picture)
            m_image = layer.picture->pixelsFor(devicePixels(context, tile));
    }
    bool shows() const { return m_image || m_layer.value.gradient; }

    void paint(const Rect& at)
    {
        if (m_image) {
            drawFlipped(at, [&](const Rect& rect) { m_context.drawImage(rect, *m_image); });
            return;
        }
        m_context.saveGState();
        m_context.clipToRect(at);
        paintGradient(m_context, *m_layer.value.gradient, at);
        m_context.restoreGState();
    }
    // Every tile at once from the one at `at`, over the context's clip.
    void paintTiled(const Rect& at)
    {
        if (!m_image && m_layer.value.gradient) {
            // The gradient made into a picture of the tile's size, in the device's pixels.
            const Size pixels = devicePixels(m_context, m_tile);
            auto tile =
                Context::create(m_tile, std::max(pixels.width / m_tile.width, pixels.height / m_tile.height));
            if (!tile)
                return;
            paintGradient(*tile, *m_layer.value.gradient, Rect({0, 0}, m_tile));
            m_image = std::make_shared<const CoreGraphics::Image>(tile->bitmapImage());
        }
        if (m_image)
            drawFlipped(at, [&](const Rect& rect) { m_context.drawTiledImage(rect, *m_image); });
    }

private:
    // Images draw with their first row at the rectangle's bottom edge: flipped, the picture stands
    // upright in the page's y-down space.
    template <typename Draw> void drawFlipped(const Rect& at, Draw draw)
    {
        m_context.saveGState();
        m_context.translateCTM(at.minX(), at.maxY());
        m_context.scaleCTM(1, -1);
        draw(Rect({0, 0}, at.size));
        m_context.restoreGState();
    }

    Context& m_context;
    const LaidOut::Look::Layer& m_layer;
    Size m_tile;
    std::shared_ptr<const CoreGraphics::Image> m_image;
};

void paintLayer(Context& context, const LaidOut::Look::Layer& layer, const Rect& positioning)
{
    const BackgroundLayer& value = layer.value;
    Size tile = tileSize(layer, positioning);
    // Round makes a whole number of tiles fit the positioning area.
    auto rounded = [](Float length, Float size) {
        return size > 0 ? length / std::max<Float>(1, std::round(length / size)) : size;
    };
    if (value.repeatX == Repeat::Round)
        tile.width = rounded(positioning.width(), tile.width);
    if (value.repeatY == Repeat::Round)
        tile.height = rounded(positioning.height(), tile.height);
    if (!(tile.width > 0) || !(tile.height > 0) || !std::isfinite(tile.width) || !std::isfinite(tile.height))
        return;
    TilePainter painter(context, layer, tile);
    if (!painter.shows())
        return;
    const Run across = runOf(positioning.minX(), positioning.width(), tile.width, value.position.x,
                             value.position.fromRight, value.repeatX);
    const Run down = runOf(positioning.minY(), positioning.height(), tile.height, value.position.y,
                           value.position.fromBottom, value.repeatY);
    // The tiles within sight, from the first one at or before its edge.
    const Rect visible = context.clipBoundingBox();
    auto span = [](const Run& run, Float size, Float from, Float to) -> std::pair<Float, long> {
        if (run.step <= 0)
            return {run.first, run.first < to && run.first + size > from ? 1 : 0};
        const Float first = run.first - std::ceil((run.first - from) / run.step) * run.step;
        return {first, long(std::min<Float>(std::ceil((to - first) / run.step), 1e9))};
    };
    const auto [x0, columns] = span(across, tile.width, visible.minX(), visible.maxX());
    const auto [y0, rows] = span(down, tile.height, visible.minY(), visible.maxY());
    if (columns <= 0 || rows <= 0)
        return;
    // Many tiles of a small size go as one pattern (a side that does not repeat kept to its strip;
    // spaces between tiles too many to draw one by one are left out); a few, or large ones, one by
    // one.
    const double count = double(columns) * double(rows);
    const bool small = tile.width * tile.height <= visible.width() * visible.height();
    const bool plain =
        (across.step == tile.width || across.step == 0) && (down.step == tile.height || down.step == 0);
    if (count > 1 && small && (plain || count > MaximumTiles)) {
        context.saveGState();
        if (across.step == 0)
            context.clipToRect(Rect(across.first, visible.minY(), tile.width, visible.height()));
        if (down.step == 0)
            context.clipToRect(Rect(visible.minX(), down.first, visible.width(), tile.height));
        painter.paintTiled(Rect(across.first, down.first, tile.width, tile.height));
        context.restoreGState();
        return;
    }
    for (long row = 0; row < rows; ++row)
        for (long column = 0; column < columns; ++column)
            painter.paint(
                Rect(x0 + Float(column) * across.step, y0 + Float(row) * down.step, tile.width, tile.height));
}

} // namespace

CoreGraphics::Size devicePixels(const Context& context, Size size)
{
    const CoreGraphics::AffineTransform t = context.ctm();
    const Float scale = context.scale();
    return {std::ceil(size.width * std::hypot(t.a, t.b) * scale - 1e-6),
            std::ceil(size.height * std::hypot(t.c, t.d) * scale - 1e-6)};
}

void paintBoxShadows(Context& context, const Rect& rect, const LaidOut::Look& box, Float radius, bool inset)
{
    const Rect padding = inset ? detail::inset(rect, box.border) : rect;
    const Float inner =
        inset ? std::max<Float>(0, radius - std::max({box.border.top, box.border.left})) : radius;
    for (auto shadow = box.shadows.rbegin(); shadow != box.shadows.rend(); ++shadow) {
        if (shadow->inset != inset || shadow->color.isClear())
            continue;
        const Float spread = Float(shadow->spread), blur = Float(shadow->blur);
        const Size offset{Float(shadow->x), Float(shadow->y)};
        // Room around everything the blur and the offset can reach.
        const Float reach =
            3 * blur + std::fabs(offset.width) + std::fabs(offset.height) + std::fabs(spread) + 1;
        context.saveGState();
        Path clip = Path::withRect(rect.insetBy(-reach, -reach).unionWith(context.clipBoundingBox()));
        if (inset) {
            context.addPath(roundedOrNot(padding, inner));
            context.clip();
            // The shadow falls from all around a hole of the padding box shrunk by the spread.
            Path shape = Path::withRect(padding.insetBy(-reach, -reach));
            const Rect hole = padding.insetBy(spread, spread);
            if (hole.width() > 0 && hole.height() > 0)
                shape.addPath(roundedOrNot(hole, std::max<Float>(0, inner - spread)));
            context.fillShadowOfPath(shape, true, offset, blur, shadow->color);
        } else {
            // Beneath the box and never inside it.
            clip.addPath(roundedOrNot(rect, radius));
            context.addPath(clip);
            context.eoClip();
            const Rect shape = rect.insetBy(-spread, -spread);
            if (shape.width() > 0 && shape.height() > 0)
                context.fillShadowOfPath(roundedOrNot(shape, spreadRadius(radius, spread)), false, offset,
                                         blur, shadow->color);
        }
        context.restoreGState();
    }
}

void paintBackgroundLayers(Context& context, const Rect& area, const Rect& positioning,
                           const LaidOut::Look& box, Float radius)
{
    if (box.layers.empty())
        return;
    context.saveGState();
    context.addPath(roundedOrNot(area, radius));
    context.clip();
    for (auto layer = box.layers.rbegin(); layer != box.layers.rend(); ++layer)
        paintLayer(context, *layer, positioning);
    context.restoreGState();
}

void paintTextShadows(Context& context, const CoreGraphics::TextLayout& text, CoreGraphics::Point origin,
                      const std::vector<CssShadow>& shadows)
{
    for (auto shadow = shadows.rbegin(); shadow != shadows.rend(); ++shadow)
        if (!shadow->color.isClear())
            context.drawShadowOfText(text, origin, {Float(shadow->x), Float(shadow->y)}, Float(shadow->blur),
                                     shadow->color);
}

Rect inkBounds(const Rect& rect, const LaidOut::Look& box)
{
    Rect ink = rect;
    for (const CssShadow& shadow : box.shadows)
        if (!shadow.inset) {
            const Float grow = Float(shadow.spread + 3 * shadow.blur);
            ink = ink.unionWith(rect.insetBy(-grow, -grow).offsetBy(Float(shadow.x), Float(shadow.y)));
        }
    for (const LaidOut::Look::Strip& strip : box.tableBorders)
        ink = ink.unionWith(strip.rect.offsetBy(rect.minX(), rect.minY()));
    return ink;
}

} // namespace WebKit::detail
