#include "platform/uikit/TableViewCell.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/detail/TableCellAccessoryView.h"
#include "platform/uikit/detail/TableCellBackgroundView.h"
#include "platform/uikit/detail/ViewSlot.h"

#include <algorithm>
#include <cmath>

namespace UIKit {

using CoreGraphics::Float;
using CoreGraphics::Rect;
using detail::TableCellAccessoryView;
using detail::TableCellBackgroundView;

namespace {

// Between the accessory and the cell's right edge (the group's, in a grouped table).
constexpr Float AccessoryInset = 10;
// Between the labels and the content view's edges, and between the image and the text.
constexpr Float TextInset = 10;
// The text column of the value2 style, and where its detail starts.
constexpr Float Value2TextWidth = 67;
constexpr Float Value2DetailStart = 83;

Float lineHeight(const Label& label)
{
    return std::ceil(label.font()->lineHeight());
}

// Each style's fonts and colours of its text and detail labels.
struct LabelLook {
    std::shared_ptr<Font> font;
    Color color;
};

LabelLook labelLook(TableViewCellStyle style, bool detail)
{
    switch (style) {
    case TableViewCellStyle::Default:
        return {Font::boldSystemFontOfSize(20), Color::blackColor()};
    case TableViewCellStyle::Value1:
        return detail ? LabelLook{Font::systemFontOfSize(17), Color::colorWithBytes(56, 84, 135)}
                      : LabelLook{Font::boldSystemFontOfSize(17), Color::blackColor()};
    case TableViewCellStyle::Value2:
        return detail ? LabelLook{Font::boldSystemFontOfSize(15), Color::blackColor()}
                      : LabelLook{Font::boldSystemFontOfSize(12), Color::colorWithBytes(82, 102, 145)};
    case TableViewCellStyle::Subtitle:
        return detail ? LabelLook{Font::systemFontOfSize(14), Color::colorWithBytes(128, 128, 128)}
                      : LabelLook{Font::boldSystemFontOfSize(18), Color::blackColor()};
    }
    return {Font::boldSystemFontOfSize(20), Color::blackColor()};
}

void highlightTree(View& view, bool highlighted)
{
    if (auto* label = dynamic_cast<Label*>(&view))
        label->setHighlighted(highlighted);
    else if (auto* image = dynamic_cast<ImageView*>(&view))
        image->setHighlighted(highlighted);
    for (const auto& subview : view.subviews())
        highlightTree(*subview, highlighted);
}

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
    requireCreate();
    m_contentView->setBackgroundColor(Color::clearColor());
    m_contentView->setOpaque(false);
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::didCreate()
{
    Named::didCreate();
    // Behind whatever is added to the cell itself later (the tiles a nib puts on a row), which
    // must stay in front to take touches.
    insertSubviewAtIndex(m_contentView, 0);
    updateSelectionLook();
}

std::shared_ptr<Label> TableViewCell::makeLabel(bool detail)
{
    auto label = std::make_shared<Label>();
    LabelLook look = labelLook(m_style, detail);
    label->setFont(look.font);
    label->setTextColor(look.color);
    label->setHighlightedTextColor(Color::whiteColor());
    label->setBackgroundColor(Color::clearColor());
    label->setOpaque(false);
    if (m_style == TableViewCellStyle::Value2 && !detail)
        label->setTextAlignment(TextAlignment::Right);
    label->setHighlighted(m_contentHighlighted);
    contentView()->addSubview(label);
    setNeedsLayout();
    return label;
}

std::shared_ptr<Label> TableViewCell::textLabel()
{
    if (!m_textLabel)
        m_textLabel = makeLabel(false);
    return m_textLabel;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel()
{
    if (!m_detailTextLabel && m_style != TableViewCellStyle::Default)
        m_detailTextLabel = makeLabel(true);
    return m_detailTextLabel;
}

std::shared_ptr<ImageView> TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = std::make_shared<ImageView>();
        m_imageView->setHighlighted(m_contentHighlighted);
        // Behind the labels.
        contentView()->insertSubviewAtIndex(m_imageView, 0);
        setNeedsLayout();
    }
    return m_imageView;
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
    // A cell made without create (it raises when laid out) has nothing to stack behind.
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
    highlightContent(selection);
}

void TableViewCell::highlightContent(bool highlighted)
{
    if (highlighted == m_contentHighlighted)
        return;
    m_contentHighlighted = highlighted;
    // Also what was put on the cell itself (a nib's views), but not the cell's own backdrops.
    for (const auto& subview : subviews())
        if (subview != m_backgroundView && subview != m_selectedBackgroundView &&
            subview != m_groupBackground && subview != m_defaultSelectedBackground &&
            subview != m_builtInAccessory)
            highlightTree(*subview, highlighted);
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
    layoutStyle(content->bounds());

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

void TableViewCell::layoutStyle(const Rect& content)
{
    Float textX = TextInset;
    if (m_imageView && m_style != TableViewCellStyle::Value2) {
        Size size = m_imageView->image() ? m_imageView->sizeThatFits({}) : Size{};
        Float x = m_look.grouped ? TextInset : 0;
        m_imageView->setFrame({x, std::round((content.height() - size.height) / 2), size.width, size.height});
        if (size.width > 0)
            textX = x + size.width + TextInset;
    }
    Float textWidth = std::max<Float>(0, content.width() - textX - TextInset);
    auto text = m_textLabel;
    auto detail = m_detailTextLabel;
    switch (m_style) {
    case TableViewCellStyle::Default:
        if (text)
            text->setFrame({textX, 0, textWidth, content.height()});
        break;
    case TableViewCellStyle::Value1: {
        Float detailWidth = 0;
        if (detail) {
            detailWidth = std::min(detail->sizeThatFits({}).width, textWidth);
            detail->setFrame({content.width() - TextInset - detailWidth, 0, detailWidth, content.height()});
        }
        if (text)
            text->setFrame({textX, 0,
                            std::max<Float>(0, textWidth - detailWidth - (detailWidth > 0 ? TextInset : 0)),
                            content.height()});
        break;
    }
    case TableViewCellStyle::Value2:
        if (text)
            text->setFrame({TextInset, 0, Value2TextWidth, content.height()});
        if (detail)
            detail->setFrame({Value2DetailStart, 0,
                              std::max<Float>(0, content.width() - Value2DetailStart - TextInset),
                              content.height()});
        break;
    case TableViewCellStyle::Subtitle: {
        bool twoLines = detail && !detail->text().empty();
        Float textHeight = text ? lineHeight(*text) : 0;
        Float detailHeight = twoLines ? lineHeight(*detail) : 0;
        Float top = std::round((content.height() - textHeight - detailHeight) / 2);
        if (text)
            text->setFrame(twoLines ? Rect{textX, top, textWidth, textHeight}
                                    : Rect{textX, 0, textWidth, content.height()});
        if (detail)
            detail->setFrame({textX, top + textHeight, textWidth, detailHeight});
        break;
    }
    }
}

} // namespace UIKit
