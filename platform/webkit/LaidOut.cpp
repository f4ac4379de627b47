#include "platform/webkit/detail/LaidOut.h"

#include "platform/webkit/Layout.h"

#include <algorithm>
#include <cmath>

namespace WebKit::detail {

void LaidOut::shift(int box, const Range& from, const Range& to, Float dx, Float dy)
{
    if (dx == 0 && dy == 0)
        return;
    auto move = [&](Box& b) {
        if (b.rect)
            b.rect = b.rect->offsetBy(dx, dy);
        b.start = {b.start.x + dx, b.start.y + dy};
    };
    if (box >= 0)
        move(boxes[size_t(box)]);
    for (size_t i = from.boxes; i < to.boxes; ++i)
        move(boxes[i]);
    for (size_t i = from.texts; i < to.texts; ++i) {
        texts[i].rect = texts[i].rect.offsetBy(dx, dy);
        texts[i].baseline += dy;
    }
    for (size_t i = from.replaced; i < to.replaced; ++i)
        replaced[i].rect = replaced[i].rect.offsetBy(dx, dy);
}

int LaidOut::boxOf(const Element* element) const
{
    if (!m_indexed) {
        m_index.reserve(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            m_index.emplace_back(boxes[i].element, int(i));
        std::sort(m_index.begin(), m_index.end());
        m_indexed = true;
    }
    auto it = std::lower_bound(m_index.begin(), m_index.end(), std::pair<const Element*, int>{element, -1});
    return it != m_index.end() && it->first == element ? it->second : -1;
}

size_t LaidOut::memoryBytes() const
{
    auto bytes = [](const auto& list) { return list.capacity() * sizeof(*list.data()); };
    // The index holds an entry a box once asked for: counted from the start, as it will be.
    size_t total = sizeof(LaidOut) + bytes(boxes) + bytes(looks) + bytes(clips) + bytes(clipSpaces) +
                   bytes(transforms) + bytes(texts) + bytes(replaced) + bytes(order) +
                   std::max(m_index.capacity(), boxes.size()) * sizeof(m_index.front());
    for (const auto& run : texts)
        if (run.text.capacity() > std::string().capacity())
            total += run.text.capacity() + 1;
    for (const auto& transformed : transforms)
        total += bytes(transformed.list);
    for (const auto& look : looks) // a collapsed table's edges: up to two a cell's corner
        total += bytes(look.tableBorders);
    return total;
}

void LaidOut::placeTransforms()
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        Box& box = boxes[i];
        int outer = box.parent >= 0 ? boxes[size_t(box.parent)].space : -1;
        // Only blocks and atomic pieces of a line take a transform.
        if (box.transform >= 0 && !(box.rect && (box.block || box.atomic)))
            box.transform = -1;
        box.space = box.transform >= 0 ? box.transform : outer;
        if (box.transform >= 0)
            transforms[size_t(box.transform)].outer = outer;
    }
    updateTransforms();
}

void LaidOut::updateTransforms()
{
    // A box's transform is listed after those of the boxes around it: their matrices come first.
    for (Transformed& t : transforms) {
        const Box& box = boxes[size_t(t.box)];
        if (box.transform < 0) {
            t.drawn = false;
            continue;
        }
        t.own = transformAbout(t.list, *box.rect, t.origin.in(box.rect->size));
        t.toPage = t.outer >= 0 ? t.own.concat(transforms[size_t(t.outer)].toPage) : t.own;
        const auto& m = t.toPage;
        const double determinant = m.a * m.d - m.b * m.c;
        const double stretch = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
        const bool finite = std::isfinite(determinant) && std::isfinite(m.tx) && std::isfinite(m.ty);
        // What flattens to (nearly) nothing shows nothing, and its matrix cannot be drawn through.
        const bool invertible = finite && std::abs(determinant) > 1e-12;
        t.enlarged = !finite || stretch > Layout::MaxTransformScale;
        t.drawn = invertible && !t.enlarged && (t.outer < 0 || transforms[size_t(t.outer)].drawn);
        t.fromPage = invertible ? m.inverted() : CoreGraphics::AffineTransform{};
    }
}

LaidOut::Rect LaidOut::shownRect(const Box& box) const
{
    if (!box.rect || box.space < 0)
        return box.rect.value_or(Rect{});
    return transforms[size_t(box.space)].toPage.apply(*box.rect);
}

} // namespace WebKit::detail
