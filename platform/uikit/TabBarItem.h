// One entry of a tab bar (UITabBarItem): a title and an icon, a tag, and a badge value shown in
// a red-orange capsule at the icon's top right (empty: no badge). Each view controller has one
// (ViewController::tabBarItem), made with its title; the tab bar redraws when it changes.
#pragma once

#include "platform/uikit/BarItem.h"

#include <memory>
#include <string>

namespace UIKit {

class TabBarItem : public Foundation::Named<TabBarItem, "UITabBarItem", BarItem> {
public:
    TabBarItem() = default;
    // initWithTitle:image:tag:
    TabBarItem(std::string title, std::shared_ptr<Image> image, int tag);

    const std::string& badgeValue() const { return m_badgeValue; }
    void setBadgeValue(std::string value);

private:
    std::string m_badgeValue;
};

} // namespace UIKit
