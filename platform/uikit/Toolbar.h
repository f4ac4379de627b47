// A bar of buttons (UIToolbar), 44 points tall unless its frame says otherwise. Its items are
// laid out from the left in order, 6 points in from each edge and 10 points apart: a fixed
// space takes its width, a flexible space shares what is left over with the other flexible
// spaces, a custom view keeps its size, and other items take their width (or their content's)
// and a bordered body unless their style is plain. Without flexible spaces the items gather at
// the left. Items sit centred in the bar's height.
//
// The bar draws the application's dark-blue band (black for the black styles, shaded from the
// tint colour when one is set) unless a background image is set. Layout runs in the layout
// pass; a change to an item rebuilds the item views at once and asks for layout and display.
#pragma once

#include "platform/uikit/BarStyle.h"
#include "platform/uikit/View.h"
#include "platform/uikit/detail/BarButtonView.h"
#include "platform/uikit/detail/BarItemOwner.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace UIKit {

class BarButtonItem;
class Image;

class Toolbar : public Foundation::Named<Toolbar, "UIToolbar", View>, public detail::BarItemOwner {
public:
    static constexpr CoreGraphics::Float Height = 44;

    Toolbar();
    explicit Toolbar(const Rect& frame);
    ~Toolbar() override;

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return m_items; }
    // Animated or not, the new items show at once.
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

    BarStyle barStyle() const { return m_look.style; }
    void setBarStyle(BarStyle style);
    const std::optional<Color>& tintColor() const { return m_look.tint; }
    void setTintColor(std::optional<Color> color);
    std::shared_ptr<Image> backgroundImageForToolbarPosition(ToolbarPosition position,
                                                             BarMetrics metrics) const;
    // Drawn for any position with the default metrics.
    void setBackgroundImage(std::shared_ptr<Image> image, ToolbarPosition position, BarMetrics metrics);

    // The view showing the item (its custom view, or the bar's button for it); none for a
    // space or an item not on the bar.
    std::shared_ptr<View> viewForItem(const std::shared_ptr<BarButtonItem>& item) const;

    Size sizeThatFits(Size size) const override { return {size.width, Height}; }
    void layoutSubviews() override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    void barItemChanged() override;

private:
    void rebuildItemViews();

    std::vector<std::shared_ptr<BarButtonItem>> m_items;
    detail::BarLook m_look;
    std::map<std::pair<ToolbarPosition, BarMetrics>, std::shared_ptr<Image>> m_backgroundImages;
    detail::BarButtonViews m_buttonViews;
    // One per item, in order; null for spaces.
    std::vector<std::shared_ptr<View>> m_itemViews;
};

} // namespace UIKit
