#include "platform/uikit/TableViewCell.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/detail/TableCellAccessoryView.h"
#include "platform/uikit/detail/TableCellBackgroundView.h"
#include "platform/uikit/detail/ViewSlot.h"

#include <algorithm>

namespace UIKit {

using CoreGraphics::Float;
using CoreGraphics::Rect;
using detail::TableCellAccessoryView;
using detail::TableCellBackgroundView;

namespace {

// Between the accessory and the cell's right edge (the group's, in a grouped table).
constexpr Float AccessoryInset = 10;

TableCellBackgroundView::Fill selectionFill(TableViewCellSelectionStyle style)
{
    return style == TableViewCellSelectionStyle::Gray ? TableCellBackgroundView::Fill::GrayGradient
                                                      : TableCellBackgroundView::Fill::BlueGradient;
}

} // namespace

TableViewCell::TableViewCell() : TableViewCell(TableViewCellStyle::Default, {}) {}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : Named(Rect{0, 0, 320, 44}), m_style(style), m_reuseIdentifier(std::move(reuseIdentifier)),
      m_contentView(std::make_shared<View>(Rect{0, 0, 320, 44}))
{
    m_contentView->setBackgroundColor(Color::clearColor());
    m_contentView->setOpaque(false);
}

TableViewCell::~TableViewCell() = default;

const std::shared_ptr<View>& TableViewCell::contentView()
{
    // A view cannot take subviews while it is being made: the content view joins the cell the
    // first time anyone asks for it or the cell is laid out, behind what was added to the cell
    // itself before (the tiles a nib puts on a row), which must stay in front to take touches.
    if (m_contentView->superview().get() != this) {
        insertSubviewAtIndex(m_contentView, 0);
        updateSelectionLook();
    }
    return m_contentView;
}

void TableViewCell::prepareForReuse()
{
    setHighlighted(false, false);
    setSelected(false, false);
}

// Accessories and backgrounds.

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    Foundation::checkMainThread();
    if (type == m_accessoryType)
        return;
    m_accessoryType = type;
    if (m_builtInAccessory) {
        m_builtInAccessory->removeFromSuperview();
        m_builtInAccessory.reset();
    }
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    Foundation::checkMainThread();
    detail::replaceView(m_accessoryView, std::move(view));
    setNeedsLayout();
}

std::shared_ptr<View> TableViewCell::currentAccessory()
{
    if (m_accessoryView) {
        if (m_builtInAccessory)
            m_builtInAccessory->removeFromSuperview();
        return m_accessoryView;
    }
    if (m_accessoryType == TableViewCellAccessoryType::None)
        return nullptr;
    if (!m_builtInAccessory) {
        m_builtInAccessory = std::make_shared<TableCellAccessoryView>(m_accessoryType);
        m_builtInAccessory->setHighlighted(showsSelection());
    }
    return m_builtInAccessory;
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    replaceBackdrop(m_backgroundView, effectiveBackgroundView(), std::move(view));
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    replaceBackdrop(m_selectedBackgroundView, effectiveSelectedBackgroundView(), std::move(view));
}

void TableViewCell::replaceBackdrop(std::shared_ptr<View>& slot, const std::shared_ptr<View>& shown,
                                    std::shared_ptr<View> view)
{
    Foundation::checkMainThread();
    if (shown && shown != view)
        shown->removeFromSuperview();
    slot = std::move(view);
    updateSelectionLook();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    if (style == m_selectionStyle)
        return;
    m_selectionStyle = style;
    if (m_defaultSelectedBackground)
        m_defaultSelectedBackground->setFill(selectionFill(style));
    updateSelectionLook();
}

std::shared_ptr<View> TableViewCell::effectiveBackgroundView()
{
    if (m_backgroundView || !m_look.grouped)
        return m_backgroundView;
    if (!m_groupBackground)
        m_groupBackground = makeBackdrop(false);
    return m_groupBackground;
}

std::shared_ptr<View> TableViewCell::effectiveSelectedBackgroundView()
{
    if (m_selectedBackgroundView)
        return m_selectedBackgroundView;
    if (!m_defaultSelectedBackground)
        m_defaultSelectedBackground = makeBackdrop(true);
    return m_defaultSelectedBackground;
}

std::shared_ptr<TableCellBackgroundView> TableViewCell::makeBackdrop(bool selection) const
{
    auto backdrop = std::make_shared<TableCellBackgroundView>(
        selection ? selectionFill(m_selectionStyle) : TableCellBackgroundView::Fill::White);
    shapeBackdrop(*backdrop);
    return backdrop;
}

void TableViewCell::shapeBackdrop(TableCellBackgroundView& backdrop) const
{
    backdrop.setGroupPiece(m_look.grouped, m_look.firstInSection, m_look.lastInSection,
                           m_look.separatorColor);
}

void TableViewCell::setTableLook(const TableLook& look)
{
    if (look == m_look)
        return;
    if (!look.grouped && m_groupBackground)
        m_groupBackground->removeFromSuperview();
    m_look = look;
    for (const auto& backdrop : {m_groupBackground, m_defaultSelectedBackground})
        if (backdrop)
            shapeBackdrop(*backdrop);
    updateSelectionLook();
    setNeedsLayout();
}

// Selection.

bool TableViewCell::showsSelection() const
{
    return (m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None;
}

void TableViewCell::setSelected(bool selected, bool)
{
    Foundation::checkMainThread();
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    Foundation::checkMainThread();
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateSelectionLook();
}

void TableViewCell::placeBehindContent(const std::shared_ptr<View>& view, bool shown)
{
    if (!view)
        return;
    if (!shown) {
        view->removeFromSuperview();
        return;
    }
    if (view->superview().get() != this)
        insertSubviewBelowSubview(view, m_contentView);
}

void TableViewCell::updateSelectionLook()
{
    // Until the content view has joined the cell there is nothing to stack behind it.
    if (m_contentView->superview().get() != this)
        return;
    bool selection = showsSelection();
    auto background = effectiveBackgroundView();
    auto selected = effectiveSelectedBackgroundView();
    placeBehindContent(background, true);
    placeBehindContent(selected, selection);
    if (background && selection && background->superview().get() == this)
        sendSubviewToBack(background);
    if (m_builtInAccessory)
        m_builtInAccessory->setHighlighted(selection);
}

// Layout.

void TableViewCell::layoutSubviews()
{
    View::layoutSubviews();
    auto content = contentView();
    Rect box = bounds();
    Float margin = m_look.margin;
    bool separated = m_look.separatorStyle != TableViewCellSeparatorStyle::None;
    Float height = std::max<Float>(0, box.height() - (separated ? 1 : 0));
    Rect piece{margin, 0, std::max<Float>(0, box.width() - 2 * margin), box.height()};
    if (auto background = effectiveBackgroundView())
        background->setFrame(piece);
    effectiveSelectedBackgroundView()->setFrame(piece);

    Float contentWidth = piece.width();
    if (auto accessory = currentAccessory()) {
        Size size = accessory->frame().size;
        Float x = piece.maxX() - AccessoryInset - size.width;
        if (accessory->superview().get() != this)
            insertSubviewAboveSubview(accessory, content);
        accessory->setFrame({x, (height - size.height) / 2, size.width, size.height});
        contentWidth = std::max<Float>(0, x - margin);
    }
    content->setFrame({margin, 0, contentWidth, height});

    // Plain rows end in the table's separator; grouped ones draw theirs in the group piece.
    if (separated && !m_look.grouped) {
        if (!m_separator)
            m_separator = std::make_shared<View>();
        m_separator->setBackgroundColor(m_look.separatorColor);
        m_separator->setFrame({0, box.height() - 1, box.width(), 1});
        if (m_separator->superview().get() != this)
            addSubview(m_separator);
        else
            bringSubviewToFront(m_separator);
    } else if (m_separator) {
        m_separator->removeFromSuperview();
    }
}

} // namespace UIKit
