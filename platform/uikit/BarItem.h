// What a bar shows for one entry (UIBarItem): a title, an image, whether it takes taps, a tag,
// and how accessibility names it. Bar button items and tab bar items build on it. The bar
// that shows an item hears of every change to it and redraws.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/uikit/detail/BarItemOwner.h"

#include <memory>
#include <string>

namespace UIKit {

class Image;

class BarItem : public Foundation::Named<BarItem, "UIBarItem">, public detail::BarItemHolder {
public:
    BarItem() = default;
    ~BarItem() override;

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // The name the touch driver and the dump give the item's view (its title when empty).
    const std::string& accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::string label);
    bool isAccessibilityElement() const { return m_accessibilityElement; }
    void setIsAccessibilityElement(bool element) { m_accessibilityElement = element; }

private:
    std::string m_title;
    std::shared_ptr<Image> m_image;
    std::string m_accessibilityLabel;
    int m_tag = 0;
    bool m_enabled = true;
    bool m_accessibilityElement = false;
};

} // namespace UIKit
