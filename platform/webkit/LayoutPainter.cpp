#include "platform/webkit/detail/LayoutPainter.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Picture.h"
#include "platform/webkit/detail/BoxDecorations.h"

#include <algorithm>
#include <cmath>

namespace WebKit::detail {

using CoreGraphics::Color;
using CoreGraphics::Context;
using CoreGraphics::Float;
using CoreGraphics::Rect;

namespace {

using PaintKind = LaidOut::PaintItem::Kind;

constexpr Color kFrameOutline{0.6, 0.6, 0.6, 1};

// A border of one width and colour round a rounded box is stroked along its middle; any other
// is four filled sides.
void paintBorder(Context& context, const Rect& rect, const LaidOut::Look& box, Float radius)
{
    const Edges& b = box.border;
    bool uniform = b.top == b.right && b.top == b.bottom && b.top == b.left &&
                   box.borderColor[0] == box.borderColor[1] && box.borderColor[0] == box.borderColor[2] &&
                   box.borderColor[0] == box.borderColor[3];
    if (uniform && radius > 0) {
        context.setStrokeColor(box.borderColor[0]);
        context.setLineWidth(b.top);
        Rect middle = rect.insetBy(b.top / 2, b.top / 2);
        Float inner = std::max<Float>(0, radius - b.top / 2);
        context.addPath(CoreGraphics::Path::withRoundedRect(middle, inner, inner));
        context.strokePath();
        return;
    }
    // The top and bottom take the corners, so a side of a translucent colour is not drawn twice
    // over them.
    const Float between = std::max<Float>(0, rect.height() - b.top - b.bottom);
    const Float sides[4][4] = {{rect.minX(), rect.minY(), rect.width(), b.top},
                               {rect.maxX() - b.right, rect.minY() + b.top, b.right, between},
                               {rect.minX(), rect.maxY() - b.bottom, rect.width(), b.bottom},
                               {rect.minX(), rect.minY() + b.top, b.left, between}};
    for (size_t side = 0; side < 4; ++side) {
        if (sides[side][2] <= 0 || sides[side][3] <= 0 || box.borderColor[side].isClear())
            continue;
        context.setFillColor(box.borderColor[side]);
        context.fillRect(Rect(sides[side][0], sides[side][1], sides[side][2], sides[side][3]));
    }
}

// Outer shadows, the colour, the images, inset shadows, the border. The root's images (`canvas`)
// were painted over the whole canvas.
void paintBox(Context& context, const Rect& rect, const LaidOut::Look& box, bool canvas = false)
{
    bool bordered =
        box.border.top > 0 || box.border.right > 0 || box.border.bottom > 0 || box.border.left > 0;
    if (!box.background && box.layers.empty() && box.shadows.empty() && !bordered && box.tableBorders.empty())
        return;
    Float radius = std::min({box.radius, rect.width() / 2, rect.height() / 2});
    paintBoxShadows(context, rect, box, radius, false);
    if (box.background) {
        context.setFillColor(*box.background);
        if (radius > 0) {
            context.addPath(CoreGraphics::Path::withRoundedRect(rect, radius, radius));
            context.fillPath();
        } else {
            context.fillRect(rect);
        }
    }
    if (!canvas)
        paintBackgroundLayers(context, rect, inset(rect, box.border), box, radius);
    paintBoxShadows(context, rect, box, radius, true);
    if (bordered)
        paintBorder(context, rect, box, radius);
    for (const LaidOut::Look::Strip& strip : box.tableBorders) {
        context.setFillColor(strip.color);
        context.fillRect(strip.rect.offsetBy(rect.minX(), rect.minY()));
    }
}

// `picture`: what the replaced box shows (its picture, or a canvas's bitmap); a video's poster
// (`poster`) as large as fits, in the middle of the box, as browsers show it.
void paintReplaced(Context& context, const LaidOut::Replaced& replaced, Picture* picture, bool poster = false)
{
    if (replaced.control) {
        paintControl(context, replaced.rect, *replaced.control);
    } else if (replaced.frame) {
        context.setStrokeColor(kFrameOutline);
        context.strokeRectWithWidth(replaced.rect.insetBy(0.5, 0.5), 1);
    } else if (picture) {
        Rect rect = replaced.rect;
        const CoreGraphics::Size own = picture->naturalSize();
        if (poster && own.width > 0 && own.height > 0) {
            const Float scale = std::min(rect.width() / own.width, rect.height() / own.height);
            const CoreGraphics::Size shown{own.width * scale, own.height * scale};
            rect = Rect(rect.midX() - shown.width / 2, rect.midY() - shown.height / 2, shown.width,
                        shown.height);
        }
        auto image = picture->pixelsFor(devicePixels(context, rect.size));
        if (!image)
            return;
        // Images draw with their first row at the rectangle's bottom edge: flip so the picture
        // stands upright in the page's y-down space.
        context.saveGState();
        context.translateCTM(rect.minX(), rect.maxY());
        context.scaleCTM(1, -1);
        context.drawImage(Rect({0, 0}, rect.size), *image);
        context.restoreGState();
    }
}

void paintBullet(Context& context, const LaidOut::TextRun& run)
{
    context.setFillColor(run.color);
    if (run.bullet == LaidOut::Bullet::Square) {
        context.fillRect(run.rect);
        return;
    }
    if (run.bullet == LaidOut::Bullet::Disc) {
        context.fillEllipseInRect(run.rect);
        return;
    }
    context.setStrokeColor(run.color);
    context.setLineWidth(1);
    context.strokeEllipseInRect(run.rect.insetBy(0.5, 0.5));
}

void paintText(Context& context, const LaidOut::TextRun& run)
{
    if (run.bullet != LaidOut::Bullet::None) {
        paintBullet(context, run);
        return;
    }
    // The glyphs' own baseline on the run's: the run's box is of the face's whole-pixel ascent.
    const CoreGraphics::TextLayout text(run.text, run.font, {});
    const CoreGraphics::Point origin{run.rect.minX(), run.baseline - run.font.ascender()};
    if (run.shadows)
        paintTextShadows(context, text, origin, *run.shadows);
    context.setFillColor(run.color);
    context.drawText(text, origin);
    Float thickness = std::max<Float>(1, run.font.pointSize() / 16);
    if (run.underline)
        context.fillRect(Rect(run.rect.minX(), run.baseline + thickness, run.rect.width(), thickness));
    if (run.lineThrough)
        context.fillRect(
            Rect(run.rect.minX(), run.baseline - run.font.xHeight() / 2, run.rect.width(), thickness));
}

// Paints the items of the paint order, each with the clip of what holds it (a piece of content
// with its owner's too), skipping what lies outside the context's clip and what a group of no
// opacity holds. A picture that is not painted but lies near what is (within the clip's size of
// it, and not clipped away) is kept: it may show next.
class ItemPainter {
public:
    ItemPainter(const LaidOut& tree, Context& context, const Layout::CanvasSource& canvases)
        : m_tree(tree), m_context(context), m_canvases(canvases), m_visible(context.clipBoundingBox()),
          m_near(m_visible.insetBy(-m_visible.width(), -m_visible.height()))
    {
    }

    void paint(const LaidOut::PaintItem& item)
    {
        if (m_transparentDepth > 0) {
            m_transparentDepth += item.kind == PaintKind::BeginGroup ? 1
                                  : item.kind == PaintKind::EndGroup ? -1
                                                                     : 0;
            return;
        }
        switch (item.kind) {
        case PaintKind::BeginGroup:
            beginGroup(m_tree.boxes[size_t(item.index)]);
            break;
        case PaintKind::EndGroup:
            endGroup(m_tree.boxes[size_t(item.index)]);
            break;
        case PaintKind::Box:
            paintBoxItem(item.index);
            break;
        case PaintKind::Replaced: {
            const auto& replaced = m_tree.replaced[size_t(item.index)];
            if (isCanvas(replaced)) {
                // What a canvas shows is asked for only when it is painted.
                clipped(replaced.owner, replaced.rect, true, [&] {
                    auto image =
                        m_canvases ? m_canvases(*m_tree.boxes[size_t(replaced.owner)].element) : nullptr;
                    if (image)
                        paintReplaced(m_context, replaced, Picture::ofImage(std::move(image)).get());
                });
            } else {
                std::vector<Picture*> pictures;
                if (replaced.picture)
                    pictures.push_back(replaced.picture.get());
                const Element* element = m_tree.boxes[size_t(replaced.owner)].element;
                const bool poster = element && element->hasTag("video");
                clipped(
                    replaced.owner, replaced.rect, true,
                    [&] { paintReplaced(m_context, replaced, replaced.picture.get(), poster); }, pictures);
            }
            break;
        }
        case PaintKind::Text: {
            const auto& run = m_tree.texts[size_t(item.index)];
            Rect ink = run.rect;
            if (run.shadows)
                for (const CssShadow& shadow : *run.shadows)
                    ink = ink.unionWith(run.rect.insetBy(Float(-3 * shadow.blur), Float(-3 * shadow.blur))
                                            .offsetBy(Float(shadow.x), Float(shadow.y)));
            clipped(
                run.owner, run.rect, true, [&] { paintText(m_context, run); }, {}, ink);
            break;
        }
        }
    }

private:
    // A group: translucent, it paints as one picture of its opacity; transformed, its space
    // begins (within what clips the box from outside it), and what is visible is seen from it.
    void beginGroup(const LaidOut::Box& box)
    {
        const bool transformed = box.transform >= 0;
        if (box.opacity <= 0 || (transformed && !m_tree.transforms[size_t(box.transform)].drawn)) {
            m_transparentDepth = 1;
            return;
        }
        m_context.saveGState();
        if (transformed) {
            if (const Rect* clip = clipFor(box.clip))
                m_context.clipToRect(*clip);
            const CoreGraphics::AffineTransform& own = m_tree.transforms[size_t(box.transform)].own;
            m_context.concatCTM(own);
            m_spaces.push_back({box.transform, m_visible, m_near});
            see(own.inverted().apply(m_visible));
        }
        if (box.opacity < 1) {
            m_context.setAlpha(box.opacity);
            m_context.beginTransparencyLayer();
        }
    }
    void endGroup(const LaidOut::Box& box)
    {
        if (box.opacity < 1)
            m_context.endTransparencyLayer();
        m_context.restoreGState();
        if (box.transform >= 0) {
            m_visible = m_spaces.back().visible;
            m_near = m_spaces.back().near;
            m_spaces.pop_back();
        }
    }
    // What shows of the space painted now (`visible`, in its coordinates), and what lies near it.
    void see(const Rect& visible)
    {
        m_visible = visible;
        m_near = m_visible.insetBy(-m_visible.width(), -m_visible.height());
    }
    int space() const { return m_spaces.empty() ? -1 : m_spaces.back().space; }
    // The clip of that index when it is of the space painted now; one of a space outside it
    // clipped the transformed box that began this space already.
    const Rect* clipFor(int clip) const
    {
        return clip >= 0 && m_tree.clipSpaces[size_t(clip)] == space() ? &m_tree.clips[size_t(clip)]
                                                                       : nullptr;
    }

    // A canvas shows what it has drawn when it is painted, not a picture laid out.
    bool isCanvas(const LaidOut::Replaced& replaced) const
    {
        const Element* element = m_tree.boxes[size_t(replaced.owner)].element;
        return !replaced.frame && !replaced.control && element && element->hasTag("canvas");
    }

    void paintBoxItem(int index)
    {
        const auto& box = m_tree.boxes[size_t(index)];
        const LaidOut::Look* look = m_tree.lookOf(box);
        if (!look || !box.rect)
            return;
        std::vector<Picture*> pictures;
        for (const auto& layer : look->layers)
            if (layer.picture)
                pictures.push_back(layer.picture.get());
        const Rect ink = inkBounds(*box.rect, *look);
        if (index != m_tree.canvasBox) {
            clipped(
                index, *box.rect, false, [&] { paintBox(m_context, *box.rect, *look); }, pictures, ink);
            return;
        }
        LaidOut::Look rest = *look; // its colour and images are the canvas's already
        rest.background.reset();
        clipped(
            index, *box.rect, false, [&] { paintBox(m_context, *box.rect, rest, true); }, pictures, ink);
    }

    // `ink`: what the piece paints beyond `rect` (its shadows), when it does.
    template <typename Draw>
    void clipped(int owner, const Rect& rect, bool content, Draw&& draw,
                 const std::vector<Picture*>& pictures = {}, std::optional<Rect> ink = std::nullopt)
    {
        const auto& box = m_tree.boxes[size_t(owner)];
        const Rect* clip = clipFor(content ? box.contentClip : box.clip);
        // Only what shares some area with the clip and the visible part paints (rectangles that
        // merely touch make an empty intersection).
        auto overlap = [](const Rect& a, const Rect& b) { return !a.intersection(b).isEmpty(); };
        const Rect& painted = ink ? *ink : rect;
        if (!box.visible || (clip && !overlap(*clip, painted)))
            return;
        if (!overlap(painted, m_visible)) {
            if (overlap(rect, m_near))
                for (Picture* picture : pictures)
                    picture->keep();
            return;
        }
        if (!clip) {
            draw();
            return;
        }
        m_context.saveGState();
        m_context.clipToRect(*clip);
        draw();
        m_context.restoreGState();
    }

    const LaidOut& m_tree;
    Context& m_context;
    const Layout::CanvasSource& m_canvases;
    Rect m_visible;
    Rect m_near;
    int m_transparentDepth = 0; // within a group of no opacity (or not drawn): nothing shows
    // The transformed boxes whose spaces are begun, innermost last, with what was visible before.
    struct Space {
        int space;
        Rect visible, near;
    };
    std::vector<Space> m_spaces;
};

} // namespace

void paintLaidOut(const LaidOut& tree, Context& context, const Layout::CanvasSource& canvases)
{
    const Rect canvas = context.clipBoundingBox().unionWith(Rect({0, 0}, tree.content));
    if (tree.canvas) {
        context.setFillColor(*tree.canvas);
        context.fillRect(canvas);
    }
    // The root's (or the body's) images cover the canvas, placed in the root element's box.
    if (const LaidOut::Look* look =
            tree.canvasBox < 0 ? nullptr : tree.lookOf(tree.boxes[size_t(tree.canvasBox)]);
        look && !look->layers.empty() && !tree.boxes.empty() && tree.boxes[0].rect)
        paintBackgroundLayers(context, canvas, inset(*tree.boxes[0].rect, tree.borderOf(tree.boxes[0])),
                              *look, 0);
    ItemPainter painter(tree, context, canvases);
    for (const auto& item : tree.order)
        painter.paint(item);
}

const Element* elementPaintedAt(const LaidOut& tree, CoreGraphics::Point point)
{
    auto holds = [](const Rect& rect, CoreGraphics::Point p) {
        return p.x >= rect.minX() && p.x < rect.maxX() && p.y >= rect.minY() && p.y < rect.maxY();
    };
    auto inClip = [&](int clip) {
        return clip < 0 ||
               holds(tree.clips[size_t(clip)], tree.inSpace(tree.clipSpaces[size_t(clip)], point));
    };
    // A box is clipped by what holds it, the pieces of its content by it too, and both by what
    // clips the transformed boxes they are drawn within; they are hit where their space shows
    // them.
    auto hit = [&](int box, const Rect& rect, bool content) {
        const auto& owner = tree.boxes[size_t(box)];
        if (!owner.visible || !tree.isDrawn(owner.space) || !holds(rect, tree.inSpace(owner.space, point)) ||
            !inClip(content ? owner.contentClip : owner.clip))
            return false;
        for (int t = owner.space; t >= 0; t = tree.transforms[size_t(t)].outer)
            if (!inClip(tree.boxes[size_t(tree.transforms[size_t(t)].box)].clip))
                return false;
        return true;
    };
    // The last painted piece under the point is on top; blocks count over their whole box.
    for (auto it = tree.order.rbegin(); it != tree.order.rend(); ++it) {
        int owner = -1;
        if (it->kind == PaintKind::Text) {
            const auto& run = tree.texts[size_t(it->index)];
            owner = hit(run.owner, run.rect, true) ? run.owner : -1;
        } else if (it->kind == PaintKind::Replaced) {
            const auto& replaced = tree.replaced[size_t(it->index)];
            owner = hit(replaced.owner, replaced.rect, true) ? replaced.owner : -1;
        } else if (it->kind == PaintKind::Box) {
            const auto& box = tree.boxes[size_t(it->index)];
            if ((box.block || box.look >= 0) && box.rect && hit(it->index, *box.rect, false))
                owner = it->index;
        }
        if (owner >= 0)
            return tree.boxes[size_t(owner)].element;
    }
    return nullptr;
}

} // namespace WebKit::detail
