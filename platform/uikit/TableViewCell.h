// One row of a table (UITableViewCell). What a row shows goes into its content view; cells of
// the built-in styles also have a text label, a detail text label (not in the default style)
// and an image view there, made when first asked for and laid out by the style:
//   Default   the image at the left, then the text (bold 20) over the rest;
//   Value1    the text (bold 17) at the left, the detail (17, blue-grey) at the right;
//   Value2    the text (bold 12, blue, right-aligned) in a narrow column, the detail (bold 15)
//             after it;
//   Subtitle  the text (bold 18) above the detail (14, grey), both after the image.
// At the right the cell shows its accessory view, or else the accessory its type draws (a
// chevron, a round blue button, a check mark); the content view takes the rest of the width.
//
// A cell behind its content shows its background view and, while it is selected or
// highlighted and its selection style is not None, its selected background view (by default a
// blue or grey gradient), with its labels and image views highlighted. The table marks the
// cells it shows: the separator at the bottom of each plain row, and the rounded group piece
// (first, middle, last or only row) and side margins of grouped rows.
//
// A cell comes back to a table through the reuse pool of its reuse identifier; prepareForReuse
// runs as it leaves the pool (the base clears the highlight and the selection). Subclasses
// that lay out their own subviews override layoutSubviews and call the base first.
//
//     auto cell = tableView.dequeueReusableCellWithIdentifier("Genre");
//     if (!cell)
//         cell = Foundation::Object::create<UIKit::TableViewCell>(UIKit::TableViewCellStyle::Default,
//         "Genre");
//
// The content view is a built-in part: cells (and every subclass) are made with
// Object::create (Object.h), which puts it in the cell, behind anything added later.
//
// Cells are main-thread objects.
#pragma once

#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace UIKit {

class ImageView;
class Label;

namespace detail {
class TableCellAccessoryView;
class TableCellBackgroundView;
} // namespace detail

enum class TableViewCellStyle : int { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellAccessoryType : int {
    None = 0,
    DisclosureIndicator = 1,
    DetailDisclosureButton = 2,
    Checkmark = 3,
};
enum class TableViewCellSelectionStyle : int { None = 0, Blue = 1, Gray = 2 };
enum class TableViewCellSeparatorStyle : int { None = 0, SingleLine = 1, SingleLineEtched = 2 };

class TableViewCell : public Foundation::Named<TableViewCell, "UITableViewCell", View> {
public:
    using Float = CoreGraphics::Float;

    // The default style without a reuse identifier (as a nib makes one and then sets it).
    TableViewCell();
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    ~TableViewCell() override;

    TableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(std::string identifier) { m_reuseIdentifier = std::move(identifier); }
    virtual void prepareForReuse();

    // Made with the cell, and in it from the start.
    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    // The style's labels and image view, made (in the content view) when first asked for;
    // the default style has no detail label.
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Shown in place of the type's accessory.
    const std::shared_ptr<View>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view);
    // Nothing: the style's own (the group piece in a grouped table, else none).
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Nothing: the selection style's gradient.
    const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style);

    bool isSelected() const { return m_selected; }
    // The animated forms change the state at once as well.
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    void layoutSubviews() override;

protected:
    // Puts the content view in the cell.
    void didCreate() override;

private:
    friend class TableView;

    // How the table shows this cell's row.
    struct TableLook {
        bool grouped = false;
        bool firstInSection = false;
        bool lastInSection = false;
        Float margin = 0;
        TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::None;
        Color separatorColor;
        friend bool operator==(const TableLook&, const TableLook&) = default;
    };
    void setTableLook(const TableLook& look);
    // A background of the cell's own (white, or the selection's gradient), shaped as the row's
    // piece of its group.
    std::shared_ptr<detail::TableCellBackgroundView> makeBackdrop(bool selection) const;
    void shapeBackdrop(detail::TableCellBackgroundView& backdrop) const;
    bool showsSelection() const;
    void updateSelectionLook();
    std::shared_ptr<View> currentAccessory();
    // The background behind the content: the one set, else the group piece when grouped.
    std::shared_ptr<View> effectiveBackgroundView();
    std::shared_ptr<View> effectiveSelectedBackgroundView();
    void placeBehindContent(const std::shared_ptr<View>& view, bool shown);
    std::shared_ptr<Label> makeLabel(bool detail);
    // Places the labels and the image view in the content view's bounds as the style does.
    void layoutStyle(const Rect& content);
    // Labels and image views on the cell show the selection.
    void highlightContent(bool highlighted);
    // Sets a background (or selected background) view in place of the one shown now.
    void replaceBackdrop(std::shared_ptr<View>& slot, const std::shared_ptr<View>& shown,
                         std::shared_ptr<View> view);

    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    TableViewCellAccessoryType m_accessoryType = TableViewCellAccessoryType::None;
    std::shared_ptr<View> m_accessoryView;
    std::shared_ptr<detail::TableCellAccessoryView> m_builtInAccessory;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    std::shared_ptr<detail::TableCellBackgroundView> m_groupBackground;
    std::shared_ptr<detail::TableCellBackgroundView> m_defaultSelectedBackground;
    std::shared_ptr<View> m_separator;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Blue;
    TableLook m_look;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_contentHighlighted = false;
};

} // namespace UIKit
