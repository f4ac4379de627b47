// The floats of one block formatting context (the root, an inline-block, an absolute box, a float,
// a block that clips, a table cell or a flex item): where each was placed, what room they leave
// a line or a box at a height, and how far down `clear` moves a box. A float goes as high as it
// can at or below where it was met (never above an earlier float), as far left (or right) as the
// floats already there let it, moving down past their bottoms until it fits. Asking what lies
// beside a line looks only at the floats that may reach it, so a long column of floats costs each
// line only those beside it. A float met in a block whose top still waits for the margins above
// it is placed as if they were none, and moves down with the block once they are known.
#pragma once

#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace WebKit::detail {

class FloatArea {
public:
    using Float = CoreGraphics::Float;

    // The room between the floats across [top, top + height), within [left, right].
    struct Room {
        Float left, right;
        Float width() const { return std::max<Float>(0, right - left); }
    };
    Room roomAt(Float top, Float height, Float left, Float right) const
    {
        Room room{left, right};
        forEachAcross(top, height, [&](const Placed& placed) {
            if (placed.right)
                room.right = std::min(room.right, placed.left);
            else
                room.left = std::max(room.left, placed.rightEdge);
        });
        return room;
    }
    // The nearest bottom of the floats across the band (where the room next changes), if any.
    std::optional<Float> nextBottom(Float top, Float height) const
    {
        std::optional<Float> next;
        forEachAcross(top, height, [&](const Placed& placed) {
            next = next ? std::min(*next, placed.bottom) : placed.bottom;
        });
        return next;
    }
    // The lowest bottom of the left floats, the right ones, or both (what clear moves below).
    std::optional<Float> clearance(bool left, bool right) const
    {
        std::optional<Float> lowest;
        for (auto [bottom, side] : {std::pair{m_lowestLeft, left}, std::pair{m_lowestRight, right}})
            if (side && bottom)
                lowest = std::max(lowest.value_or(*bottom), *bottom);
        return lowest;
    }
    // The lowest bottom of all: a formatting context's height holds its floats.
    std::optional<Float> bottom() const { return clearance(true, true); }
    bool empty() const { return m_floats.empty(); }

    // Places a float whose margin box is this large, met at `top` in [left, right]: where its
    // margin box's top left corner goes. A float `pending` is in a block whose top waits for the
    // margins above it: it moves down with that block once they are known (settle).
    CoreGraphics::Point place(Float width, Float height, bool right, Float top, Float left, Float rightEdge,
                              bool pending = false)
    {
        if (pending && !m_pendingFrom) {
            m_pendingFrom = m_floats.size();
            m_settledLeft = m_lowestLeft;
            m_settledRight = m_lowestRight;
        }
        Float y = m_floats.empty() ? top : std::max(top, m_floats.back().top);
        while (true) {
            Room room = roomAt(y, height, left, rightEdge);
            auto next = room.width() >= width ? std::nullopt : nextBottom(y, height);
            if (!next || *next <= y) {
                Float x = right ? room.right - width : room.left;
                add({x, y, x + width, std::max(y, y + height), right, top});
                return {x, y};
            }
            y = *next;
        }
    }

    // The margins the pending floats waited for are known: where they were met moves `dy` down
    // (and they never go above where they were placed, or above a float placed before them).
    void settle(Float dy)
    {
        if (!m_pendingFrom)
            return;
        size_t from = std::exchange(m_pendingFrom, std::nullopt).value();
        if (dy == 0)
            return;
        m_lowestLeft = m_settledLeft;
        m_lowestRight = m_settledRight;
        for (size_t i = from; i < m_floats.size(); ++i) {
            Placed& placed = m_floats[i];
            Float top = std::max(placed.top, placed.wanted + dy);
            if (i > 0)
                top = std::max(top, m_floats[i - 1].top);
            placed.bottom += top - placed.top;
            placed.top = top;
            m_lowestBottom[i] = i > 0 ? std::max(m_lowestBottom[i - 1], placed.bottom) : placed.bottom;
            auto& lowest = placed.right ? m_lowestRight : m_lowestLeft;
            lowest = std::max(lowest.value_or(placed.bottom), placed.bottom);
        }
    }

private:
    struct Placed {
        Float left, top, rightEdge, bottom;
        bool right;
        Float wanted; // where it was met
    };
    // Floats are kept in the order placed, which is the order of their tops; beside each, the
    // lowest bottom up to it. Those across a band lie after the last whose lowest bottom is
    // above the band, and before the first whose top is below it.
    template <typename Visit> void forEachAcross(Float top, Float height, Visit&& visit) const
    {
        Float end = top + std::max<Float>(height, 1);
        size_t from = size_t(std::upper_bound(m_lowestBottom.begin(), m_lowestBottom.end(), top) -
                             m_lowestBottom.begin());
        for (size_t i = from; i < m_floats.size() && m_floats[i].top < end; ++i)
            if (m_floats[i].bottom > top)
                visit(m_floats[i]);
    }
    void add(const Placed& placed)
    {
        m_floats.push_back(placed);
        m_lowestBottom.push_back(
            std::max(m_lowestBottom.empty() ? placed.bottom : m_lowestBottom.back(), placed.bottom));
        auto& lowest = placed.right ? m_lowestRight : m_lowestLeft;
        lowest = std::max(lowest.value_or(placed.bottom), placed.bottom);
    }

    std::vector<Placed> m_floats;
    std::vector<Float> m_lowestBottom;
    std::optional<Float> m_lowestLeft, m_lowestRight;
    std::optional<size_t> m_pendingFrom;                // the first pending float
    std::optional<Float> m_settledLeft, m_settledRight; // the lowest bottoms before it
};

} // namespace WebKit::detail
