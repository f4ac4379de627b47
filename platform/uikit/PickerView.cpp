#include "platform/uikit/PickerView.h"

#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/detail/InputDrawing.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace UIKit {

namespace {

using namespace detail::InputPalette;

using CoreGraphics::Float;

// The frame around the wheels and the space between them.
constexpr Float kFrameInset = 9;
constexpr Float kWheelInset = 6;
constexpr Float kGap = 4;
// A finger that moves less than this taps; more, and it turns the wheel.
constexpr Float kTapSlop = 10;

} // namespace

PickerView::PickerView() : PickerView(Rect{0, 0, 320, DefaultHeight}) {}

PickerView::PickerView(const Rect& frame) : Named(frame) {}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    m_loaded = false;
    contentChanged();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate)
{
    m_delegate = std::move(delegate);
    m_loaded = false;
    contentChanged();
}

void PickerView::setShowsSelectionIndicator(bool shows)
{
    m_showsSelectionIndicator = shows;
    setNeedsDisplay();
}

void PickerView::contentChanged()
{
    setNeedsLayout();
    setNeedsDisplay();
}

// Loading.

PickerView::Component PickerView::loadComponent(int component, int previousSelection) const
{
    // The data source and delegate take the picker as the platform hands it: not const.
    auto& self = const_cast<PickerView&>(*this);
    Component loaded;
    if (auto dataSource = this->dataSource())
        loaded.rows = std::max(0, dataSource->pickerViewNumberOfRowsInComponent(self, component));
    if (auto delegate = this->delegate())
        loaded.rowHeight =
            delegate->pickerViewRowHeightForComponent(self, component).value_or(DefaultRowHeight);
    if (loaded.rows > 0)
        loaded.selected = std::clamp(previousSelection, 0, loaded.rows - 1);
    return loaded;
}

void PickerView::loadIfNeeded() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    int count = 0;
    if (auto dataSource = this->dataSource())
        count = std::max(0, dataSource->numberOfComponentsInPickerView(const_cast<PickerView&>(*this)));
    std::vector<Component> components;
    for (int i = 0; i < count; ++i)
        components.push_back(loadComponent(i, i < int(m_components.size()) ? m_components[i].selected : 0));
    m_components = std::move(components);
}

void PickerView::reloadAllComponents()
{
    Foundation::checkMainThread();
    m_loaded = false;
    loadIfNeeded();
    contentChanged();
}

void PickerView::reloadComponent(int component)
{
    Foundation::checkMainThread();
    loadIfNeeded();
    if (component < 0 || component >= int(m_components.size()))
        return;
    m_components[component] = loadComponent(component, m_components[component].selected);
    contentChanged();
}

int PickerView::numberOfComponents() const
{
    loadIfNeeded();
    return int(m_components.size());
}

int PickerView::numberOfRowsInComponent(int component) const
{
    loadIfNeeded();
    return component >= 0 && component < int(m_components.size()) ? m_components[component].rows : 0;
}

// Selection.

void PickerView::selectRow(int row, int component, bool)
{
    Foundation::checkMainThread();
    loadIfNeeded();
    if (component < 0 || component >= int(m_components.size()) || row < 0 ||
        row >= m_components[component].rows)
        return;
    m_components[component].selected = row;
    contentChanged();
}

int PickerView::selectedRowInComponent(int component) const
{
    loadIfNeeded();
    return component >= 0 && component < int(m_components.size()) ? m_components[component].selected : -1;
}

void PickerView::userSelected(int row, int component)
{
    auto self = this->self<PickerView>();
    m_components[component].selected = row;
    contentChanged();
    if (auto delegate = this->delegate())
        delegate->pickerViewDidSelectRow(*this, row, component);
}

// Geometry.

View::Size PickerView::sizeThatFits(Size) const
{
    return {320, DefaultHeight};
}

std::vector<View::Rect> PickerView::columnFrames() const
{
    loadIfNeeded();
    Rect area = bounds().insetBy(kFrameInset, 0);
    int count = int(m_components.size());
    if (count == 0)
        return {};
    auto delegate = this->delegate();
    std::vector<std::optional<Float>> widths(count);
    Float fixed = 0;
    int shared = 0;
    for (int i = 0; i < count; ++i) {
        if (delegate)
            widths[i] = delegate->pickerViewWidthForComponent(const_cast<PickerView&>(*this), i);
        if (widths[i])
            fixed += *widths[i];
        else
            ++shared;
    }
    Float gaps = kGap * (count - 1);
    Float share = shared ? std::max(Float(0), (area.width() - gaps - fixed) / shared) : 0;
    Float total = fixed + share * shared + gaps;
    // Components narrower than the picker stand in its middle.
    Float x = area.minX() + std::max(Float(0), (area.width() - total) / 2);
    std::vector<Rect> frames;
    for (int i = 0; i < count; ++i) {
        Float width = widths[i].value_or(share);
        frames.push_back({x, area.minY(), width, area.height()});
        x += width + kGap;
    }
    return frames;
}

View::Rect PickerView::rowFrame(const Rect& column, const Component& component, int row) const
{
    Float h = component.rowHeight;
    int selected = std::max(0, component.selected);
    return {column.minX(), bounds().midY() - h / 2 + (row - selected) * h, column.width(), h};
}

void PickerView::layoutSubviews()
{
    auto columns = columnFrames();
    auto delegate = this->delegate();
    std::map<RowKey, std::shared_ptr<View>> shown;
    for (int c = 0; delegate && c < int(columns.size()); ++c) {
        const Component& component = m_components[c];
        for (int row = 0; row < component.rows; ++row) {
            Rect frame = rowFrame(columns[c], component, row);
            if (!frame.intersects(bounds()))
                continue;
            auto reusing = m_rowViews.find({c, row});
            auto view = delegate->pickerViewViewForRow(
                *this, row, c, reusing != m_rowViews.end() ? reusing->second : nullptr);
            if (!view)
                continue;
            view->setFrame(frame);
            if (view->superview().get() != this)
                addSubview(view);
            shown[{c, row}] = view;
        }
    }
    for (const auto& entry : m_rowViews) {
        const auto& old = entry.second;
        bool stays =
            std::any_of(shown.begin(), shown.end(), [&](const auto& kept) { return kept.second == old; });
        if (!stays && old->superview().get() == this)
            old->removeFromSuperview();
    }
    m_rowViews = std::move(shown);
}

std::shared_ptr<View> PickerView::viewForRow(int row, int component) const
{
    auto found = m_rowViews.find({component, row});
    return found != m_rowViews.end() ? found->second : nullptr;
}

// Touches: a tap chooses the row under it; a drag turns the wheel it started on by whole rows.

void PickerView::touchesBegan(const TouchSet& touches, const Event*)
{
    m_touchStart = touches.front()->locationInView(self<View>());
}

void PickerView::touchesEnded(const TouchSet& touches, const Event*)
{
    Point end = touches.front()->locationInView(self<View>());
    auto columns = columnFrames();
    for (int c = 0; c < int(columns.size()); ++c) {
        const Component& component = m_components[c];
        if (!columns[c].contains(m_touchStart) || component.rows == 0)
            continue;
        int row = component.selected;
        Float moved = end.y - m_touchStart.y;
        if (std::fabs(moved) < kTapSlop) {
            for (int r = 0; r < component.rows; ++r)
                if (rowFrame(columns[c], component, r).contains(end))
                    row = r;
        } else {
            row = std::clamp(component.selected - int(std::lround(moved / component.rowHeight)), 0,
                             component.rows - 1);
        }
        if (row != component.selected)
            userSelected(row, c);
        return;
    }
}

void PickerView::describe(Foundation::Dictionary& facts) const
{
    Named::describe(facts);
    loadIfNeeded();
    Foundation::Array selected;
    std::vector<std::string> titles;
    auto delegate = this->delegate();
    for (int c = 0; c < int(m_components.size()); ++c) {
        int row = m_components[c].selected;
        selected.emplace_back(row);
        if (delegate && row >= 0 && !m_rowViews.count({c, row}))
            titles.push_back(delegate->pickerViewTitleForRow(const_cast<PickerView&>(*this), row, c));
    }
    facts.set("selectedRows", selected);
    facts.set("text", Foundation::componentsJoinedByString(titles, ", "));
}

// Drawing.

void PickerView::drawRect(CoreGraphics::Context& context, const Rect&)
{
    Rect b = bounds();
    context.drawLinearGradient(CoreGraphics::Gradient({navyRaised, navyDeep}), {0, b.minY()}, {0, b.maxY()},
                               0);
    auto columns = columnFrames();
    auto delegate = this->delegate();
    auto font = Font::boldSystemFontOfSize(20);
    std::optional<Rect> band;
    for (int c = 0; c < int(columns.size()); ++c) {
        const Component& component = m_components[c];
        Rect wheel = columns[c].insetBy(0, kWheelInset);
        detail::fillRoundedBox(context, wheel, 4, silverTop, silverBottom);
        Rect selected = rowFrame(columns[c], component, std::max(0, component.selected));
        band = band ? band->unionWith(selected) : selected;
        context.saveGState();
        context.clipToRect(wheel);
        for (int row = 0; delegate && row < component.rows; ++row) {
            Rect frame = rowFrame(columns[c], component, row);
            if (!frame.intersects(wheel) || m_rowViews.count({c, row}))
                continue;
            auto title = delegate->pickerViewTitleForRow(*this, row, c);
            detail::drawLine(title, frame.insetBy(8, 0), *font,
                             row == component.selected ? ink : ink.withAlpha(0.55));
        }
        // The wheel turns away from the eye above and below the middle.
        Float shade = wheel.height() / 3;
        context.drawLinearGradient(CoreGraphics::Gradient({black.withAlpha(0.35), black.withAlpha(0)}),
                                   {0, wheel.minY()}, {0, wheel.minY() + shade}, 0);
        context.drawLinearGradient(CoreGraphics::Gradient({black.withAlpha(0), black.withAlpha(0.35)}),
                                   {0, wheel.maxY() - shade}, {0, wheel.maxY()}, 0);
        context.restoreGState();
    }
    if (!band)
        return;
    Rect across{b.minX() + kFrameInset / 2, band->minY(), b.width() - kFrameInset, band->height()};
    context.setFillColor(accent.withAlpha(0.18));
    context.fillRect(across);
    if (m_showsSelectionIndicator) {
        context.setStrokeColor(accent);
        context.setLineWidth(2);
        context.strokeLineSegments({{across.minX(), across.minY()},
                                    {across.maxX(), across.minY()},
                                    {across.minX(), across.maxY()},
                                    {across.maxX(), across.maxY()}});
    }
}

} // namespace UIKit
