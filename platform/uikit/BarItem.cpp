#include "platform/uikit/BarItem.h"

#include "platform/uikit/Image.h"

namespace UIKit {

BarItem::~BarItem() = default;

void BarItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    changed();
}

void BarItem::setTitle(std::string title)
{
    if (title == m_title)
        return;
    m_title = std::move(title);
    changed();
}

void BarItem::setImage(std::shared_ptr<Image> image)
{
    if (image == m_image)
        return;
    m_image = std::move(image);
    changed();
}

void BarItem::setAccessibilityLabel(std::string label)
{
    m_accessibilityLabel = std::move(label);
    changed();
}

} // namespace UIKit
