#include "platform/webkit/BackForwardList.h"

namespace WebKit {

void BackForwardList::add(Item item)
{
    m_items.resize(size_t(m_current + 1));
    m_items.push_back(std::move(item));
    if (m_items.size() > Capacity)
        m_items.erase(m_items.begin());
    m_current = int(m_items.size()) - 1;
}

void BackForwardList::replaceCurrent(Item item)
{
    if (m_current < 0)
        add(std::move(item));
    else
        m_items[size_t(m_current)] = std::move(item);
}

const BackForwardList::Item* BackForwardList::itemAtOffset(int offset) const
{
    int index = m_current + offset;
    if (m_current < 0 || index < 0 || index >= int(m_items.size()))
        return nullptr;
    return &m_items[size_t(index)];
}

void BackForwardList::moveBy(int offset)
{
    if (itemAtOffset(offset))
        m_current += offset;
}

} // namespace WebKit
