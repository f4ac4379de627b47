// What holds bar items and must hear when one changes: the toolbar and the tab bar for their
// items, the navigation item for its buttons, the navigation bar for its navigation items. An
// item keeps its holder weakly (BarItemHolder); a change to the item's title, image, state or
// view reaches the holder, which rebuilds its item views and asks for layout and display.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace UIKit::detail {

class BarItemOwner {
public:
    virtual ~BarItemOwner() = default;
    virtual void barItemChanged() = 0;
};

// The item's side: its holder, told of changes.
class BarItemHolder {
public:
    void setOwner(std::weak_ptr<BarItemOwner> owner) { m_owner = std::move(owner); }
    bool isOwnedBy(const BarItemOwner* owner) const { return m_owner.lock().get() == owner; }

protected:
    void changed() const
    {
        if (auto owner = m_owner.lock())
            owner->barItemChanged();
    }

private:
    std::weak_ptr<BarItemOwner> m_owner;
};

// Makes `owner` the holder of `items` (without the null ones) in place of `old`; the old items
// left out lose it as their holder.
template <class Item>
void takeItems(const std::shared_ptr<BarItemOwner>& owner, const std::vector<std::shared_ptr<Item>>& old,
               std::vector<std::shared_ptr<Item>>& items)
{
    std::erase(items, nullptr);
    for (const auto& item : old)
        if (item->isOwnedBy(owner.get()) && std::find(items.begin(), items.end(), item) == items.end())
            item->setOwner({});
    for (const auto& item : items)
        item->setOwner(owner);
}

} // namespace UIKit::detail
