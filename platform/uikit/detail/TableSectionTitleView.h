// A section header or footer that a table draws from the title its data source gives: in the
// plain style a grey-blue bar with the title in white bold letters at its left; in the grouped
// style the title as a caption over the group (bold, left) or under it (smaller, centred), in
// slate grey with a white shadow, wrapped to the group's width. A header too short for its
// caption and the gaps above and below centres the caption in its height (or starts it at its
// top): the caption never starts above the header, where the table would cut it off.
#pragma once

#include "platform/uikit/View.h"

#include <string>

namespace UIKit::detail {

class TableSectionTitleView
    : public Foundation::Named<TableSectionTitleView, "UITableViewHeaderFooterView", View> {
public:
    using Float = CoreGraphics::Float;

    enum class Kind { Header, Footer };

    TableSectionTitleView(std::string title, Kind kind, bool grouped, Float margin);

    const std::string& title() const { return m_title; }

    // The height of a grouped section's header or footer with this title in a table this wide.
    static Float groupedHeight(const std::string& title, Kind kind, Float tableWidth, Float margin);

    // Where the title's lines go, in the view's bounds.
    Rect captionRect() const;

    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // "text": the title; "textFrame": captionRect() as [x, y, width, height].
    void describe(Foundation::Dictionary& facts) const override;

private:
    std::string m_title;
    Kind m_kind;
    bool m_grouped;
    Float m_margin;
};

} // namespace UIKit::detail
