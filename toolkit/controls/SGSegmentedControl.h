// A segmented control that draws its own segments: flat segments over a light gradient, the
// selected one filled with a gradient of the tint colour and shaded at its edges, embossed
// titles, thin separators between unselected segments, and an optional second, smaller line
// under each title (its description; the quality pickers show file sizes there). Titles lose
// the ordering prefixes "(0)" to "(3)" the quality names carry.
//
// The control keeps its own list of items and draws it; the platform control underneath still
// holds the selection, the enabled state of each segment, the tint, the style and the targets.
// Only the plain and bordered styles are drawn this way: bar and bezeled controls behave
// exactly as the platform's. A touch selects the segment under the finger as it lands, and
// every change of the selection, in code too, sends value-changed.
//
//     auto picker = std::make_shared<SGSegmentedControl>(
//         std::vector<std::string>{"(1)HD", "(0)SD"}, std::vector<std::string>{"700 Мб", "350 Мб"});
//     picker->setTintColor(UIKit::Color::colorWithBytes(0, 168, 231));
//
// Main-thread objects.
#pragma once

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/SegmentedControl.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SGSegmentedControl
    : public Foundation::Named<SGSegmentedControl, "SGSegmentedControl", UIKit::SegmentedControl> {
public:
    // What a nib makes; awakeFromNib takes the platform control's segments as the items.
    SGSegmentedControl();
    // initWithItems:andDescriptions: the titles cleaned of "(0)" to "(3)"; no descriptions
    // without a list.
    SGSegmentedControl(const std::vector<std::string>& titles,
                       std::optional<std::vector<std::string>> descriptions);

    void awakeFromNib() override;

    const std::vector<Item>& items() const { return m_items; }
    void setItems(std::vector<Item> items) { m_items = std::move(items); }
    const std::optional<std::vector<std::string>>& descriptions() const { return m_descriptions; }
    void setDescriptions(std::optional<std::vector<std::string>> descriptions)
    {
        m_descriptions = std::move(descriptions);
    }

    // Read lazily: the bold system font of 18 points, and the title font for descriptions.
    std::shared_ptr<UIKit::Font> font();
    void setFont(std::shared_ptr<UIKit::Font> font);
    std::shared_ptr<UIKit::Font> fontDesc();
    void setFontDesc(std::shared_ptr<UIKit::Font> font) { m_fontDesc = std::move(font); }
    // setFontDesc that redraws.
    void setDescriptionFont(std::shared_ptr<UIKit::Font> font);

    // Read lazily: white and the platform's grey.
    UIKit::Color selectedItemColor();
    void setSelectedItemColor(const UIKit::Color& color);
    UIKit::Color unselectedItemColor();
    void setUnselectedItemColor(const UIKit::Color& color);
    const UIKit::Color& selectedItemShadowColor() const { return m_selectedItemShadowColor; }
    void setSelectedItemShadowColor(const UIKit::Color& color);
    const UIKit::Color& unselectedItemShadowColor() const { return m_unselectedItemShadowColor; }
    void setUnselectedItemShadowColor(const UIKit::Color& color);
    float cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(float radius);
    // Exactly two colours, top to bottom, or nothing (no background gradient). A list of another
    // length is refused with a warning line and the old colours stay.
    const std::optional<std::vector<UIKit::Color>>& unSelectedItemBackgroundGradientColors() const
    {
        return m_backgroundColors;
    }
    void setUnSelectedItemBackgroundGradientColors(std::optional<std::vector<UIKit::Color>> colors);
    bool needButtomGradient() const { return m_needButtomGradient; }
    void setNeedButtomGradient(bool need) { m_needButtomGradient = need; }

    int numberOfSegments() const override;
    // Another index than the selected one is taken and, in custom mode, value-changed is sent.
    void setSelectedSegmentIndex(int index) override;
    void setSegmentedControlStyle(UIKit::SegmentedControlStyle style) override;
    void setTitle(std::string title, int segment) override;
    void setImage(std::shared_ptr<UIKit::Image> image, int segment) override;
    void insertSegmentWithTitle(std::string title, int index, bool animated) override;
    void insertSegmentWithImage(std::shared_ptr<UIKit::Image> image, int index, bool animated) override;
    void removeSegmentAtIndex(int index, bool animated) override;

    // The segment a touch at x selects: floor(x × segments / width), the right edge belonging
    // to the last segment.
    int segmentIndexAtX(CoreGraphics::Float x) const;

    void layoutSubviews() override;
    void touchesBegan(const UIKit::TouchSet& touches, const UIKit::Event* event) override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // The platform's facts with the drawn items as "segments", and "descriptions".
    void describe(Foundation::Dictionary& facts) const override;

private:
    // Custom behaviour applies to the plain and bordered styles only.
    bool mustCustomize() const;
    void initialize();
    bool hasDescription(size_t segment) const;
    void drawSelectedBackground(CoreGraphics::Context& context, float x, float s, float h, int segment,
                                int n);
    void drawItem(CoreGraphics::Context& context, int segment, float x, float s, float h, bool selected);

    std::vector<Item> m_items;
    std::optional<std::vector<std::string>> m_descriptions;
    std::shared_ptr<UIKit::Font> m_font;
    std::shared_ptr<UIKit::Font> m_fontDesc;
    std::optional<UIKit::Color> m_selectedItemColor;
    std::optional<UIKit::Color> m_unselectedItemColor;
    UIKit::Color m_selectedItemShadowColor = UIKit::Color::blackColor();
    UIKit::Color m_unselectedItemShadowColor = UIKit::Color::whiteColor();
    float m_cornerRadius = 5;
    std::optional<std::vector<UIKit::Color>> m_backgroundColors;
    std::vector<CoreGraphics::Color> m_backgroundCGColors;
    bool m_needButtomGradient = false;
};
