#include "platform/uikit/TabBarItem.h"

#include "platform/uikit/Image.h"

namespace UIKit {

TabBarItem::TabBarItem(std::string title, std::shared_ptr<Image> image, int tag)
{
    setTitle(std::move(title));
    setImage(std::move(image));
    setTag(tag);
}

void TabBarItem::setBadgeValue(std::string value)
{
    if (value == m_badgeValue)
        return;
    m_badgeValue = std::move(value);
    changed();
}

} // namespace UIKit
