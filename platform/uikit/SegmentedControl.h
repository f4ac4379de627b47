// UISegmentedControl: a row of segments, each showing a title or an image, at most one of
// them selected. Segments share the width equally unless given a width of their own. A tap
// selects the enabled segment under the finger when the finger lifts inside the control and
// sends value-changed when that changed the selection; a momentary control sends it on every
// such tap and shows the segment only while it is touched. Selecting in code sends nothing.
//
// The styles draw a rounded row (plain and bordered, 44 points high), a flat bar (30 points)
// or a bezel (40 points): light segments with thin dividers, the selected one filled with the
// tint colour (the system blue without one). Disabled segments draw faded and take no taps.
//
// Indexes are the platform's NSInteger: -1 (noSegment) is no selection.
//
//     auto picker = std::make_shared<UIKit::SegmentedControl>(
//         std::vector<UIKit::SegmentedControl::Item>{std::string("Рус"), std::string("Англ")});
//     picker->addTarget(view, "languagesControlDidChange:", UIKit::ControlEventValueChanged);
//
// Segmented controls are main-thread objects.
#pragma once

#include "platform/uikit/Control.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace UIKit {

enum class SegmentedControlStyle : int { Plain = 0, Bordered = 1, Bar = 2, Bezeled = 3 };

class SegmentedControl : public Foundation::Named<SegmentedControl, "UISegmentedControl", Control> {
public:
    using Item = std::variant<std::string, std::shared_ptr<Image>>;
    static constexpr int noSegment = -1;

    SegmentedControl();
    explicit SegmentedControl(const Rect& frame);
    // The segments in order, the control sized to fit them.
    explicit SegmentedControl(const std::vector<Item>& items);

    SegmentedControlStyle segmentedControlStyle() const { return m_style; }
    virtual void setSegmentedControlStyle(SegmentedControlStyle style);
    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool momentary);
    // No colour: the system blue.
    const std::optional<Color>& tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<Color> color);

    virtual int numberOfSegments() const;
    int selectedSegmentIndex() const { return m_selectedSegmentIndex; }
    // An index outside the segments (other than noSegment) changes nothing.
    virtual void setSelectedSegmentIndex(int index);

    // An index past the end inserts at the end.
    virtual void insertSegmentWithTitle(std::string title, int index, bool animated);
    virtual void insertSegmentWithImage(std::shared_ptr<Image> image, int index, bool animated);
    // Removing the selected segment leaves no selection.
    virtual void removeSegmentAtIndex(int index, bool animated);
    // A segment shows a title or an image: setting one clears the other.
    virtual void setTitle(std::string title, int segment);
    virtual void setImage(std::shared_ptr<Image> image, int segment);
    std::optional<std::string> titleForSegmentAtIndex(int segment) const;
    std::shared_ptr<Image> imageForSegmentAtIndex(int segment) const;
    // 0: an equal share of what the segments with widths of their own leave.
    void setWidth(Float width, int segment);
    Float widthForSegmentAtIndex(int segment) const;
    using Control::setEnabled;
    void setEnabled(bool enabled, int segment);
    bool isEnabledForSegmentAtIndex(int segment) const;

    // Where segment `segment` lies in the bounds, and the segment under a point.
    Rect rectForSegment(int segment) const;
    int segmentAtPoint(Point point) const;
    // The segment the finger is on while tracking (noSegment otherwise).
    int highlightedSegmentIndex() const { return m_highlightedSegment; }

    // The widest segment's content for every segment without a width of its own, and the
    // style's height.
    Size sizeThatFits(Size size) const override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // The state, "segments" (titles, or the names of the images) and "selectedSegmentIndex".
    void describe(Foundation::Dictionary& facts) const override;

    bool beginTrackingWithTouch(const Touch& touch, const Event* event) override;
    bool continueTrackingWithTouch(const Touch& touch, const Event* event) override;
    void endTrackingWithTouch(const Touch& touch, const Event* event) override;
    void cancelTrackingWithEvent(const Event* event) override;

private:
    struct Segment {
        Item content;
        Float width = 0;
        bool enabled = true;
    };
    bool isValid(int segment) const { return segment >= 0 && segment < int(m_segments.size()); }
    void insert(Item content, int index);
    void setHighlightedSegment(int segment);
    Size contentSize(const Segment& segment) const;
    void drawSegmentContent(CoreGraphics::Context& context, int segment, bool selected);

    std::vector<Segment> m_segments;
    std::shared_ptr<Font> m_font;
    std::optional<Color> m_tintColor;
    SegmentedControlStyle m_style = SegmentedControlStyle::Plain;
    int m_selectedSegmentIndex = noSegment;
    int m_highlightedSegment = noSegment;
    bool m_momentary = false;
};

} // namespace UIKit
