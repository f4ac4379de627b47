#include "platform/webkit/detail/LaidOut.h"

#include <algorithm>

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
    size_t total = sizeof(LaidOut) + bytes(boxes) + bytes(looks) + bytes(clips) + bytes(texts) +
                   bytes(replaced) + bytes(order) +
                   std::max(m_index.capacity(), boxes.size()) * sizeof(m_index.front());
    for (const auto& run : texts)
        if (run.text.capacity() > std::string().capacity())
            total += run.text.capacity() + 1;
    return total;
}

} // namespace WebKit::detail
