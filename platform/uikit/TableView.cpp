#include "platform/uikit/TableView.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/graphics/Context.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/detail/TableSectionTitleView.h"
#include "platform/uikit/detail/ViewSlot.h"

#include <algorithm>
#include <cmath>

namespace UIKit {

using CoreGraphics::Float;
using CoreGraphics::Rect;
using detail::TableSectionTitleView;

namespace {

constexpr Float GroupedMarginNarrow = 10;
constexpr Float GroupedMarginWide = 45;
constexpr Float WideTable = 400;
// What sets an untitled grouped section off from its neighbours, above and below.
constexpr Float GroupedSectionGap = 10;

TableSectionTitleView::Kind titleKind(bool header)
{
    return header ? TableSectionTitleView::Kind::Header : TableSectionTitleView::Kind::Footer;
}

// Runs a cell update at most once at a time: a data source asked for a cell may ask the
// table about its rows in turn.
class UpdateGuard {
public:
    explicit UpdateGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~UpdateGuard() { m_flag = false; }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    bool& m_flag;
};

} // namespace

TableView::TableView() : TableView(Rect{}, TableViewStyle::Plain) {}

TableView::TableView(const Rect& frame, TableViewStyle style) : Named(frame), m_style(style)
{
    // Tables bounce along their rows even when those do not fill them.
    setAlwaysBounceVertical(true);
    applyStyleLook();
}

TableView::~TableView() = default;

void TableView::applyStyleLook()
{
    bool grouped = m_style == TableViewStyle::Grouped;
    setBackgroundColor(grouped ? Color::colorWithBytes(197, 204, 212) : Color::whiteColor());
    m_separatorColor = grouped ? Color::colorWithBytes(171, 171, 171) : Color::colorWithBytes(224, 224, 224);
    m_sectionHeaderHeight = grouped ? GroupedSectionGap : 22;
    m_sectionFooterHeight = grouped ? GroupedSectionGap : 22;
}

void TableView::setStyle(TableViewStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    applyStyleLook();
    setNeedsReload();
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    setNeedsReload();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    m_delegate = delegate;
    ScrollView::setDelegate(std::move(delegate));
    setNeedsReload();
}

void TableView::setRowHeight(Float height)
{
    m_rowHeight = height;
    setNeedsReload();
}

void TableView::setSectionHeaderHeight(Float height)
{
    m_sectionHeaderHeight = height;
    setNeedsReload();
}

void TableView::setSectionFooterHeight(Float height)
{
    m_sectionFooterHeight = height;
    setNeedsReload();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    m_separatorStyle = style;
    separatorsChanged();
}

void TableView::setSeparatorColor(Color color)
{
    m_separatorColor = color;
    separatorsChanged();
}

void TableView::separatorsChanged()
{
    // The cells in view take the new separators at the next layout; the table's own lines
    // below the last row are drawn again.
    m_cellsStale = true;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    setTableEndView(m_tableHeaderView, m_tableHeaderHeight, std::move(view));
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    setTableEndView(m_tableFooterView, m_tableFooterHeight, std::move(view));
}

void TableView::setTableEndView(std::shared_ptr<View>& slot, Float& height, std::shared_ptr<View> view)
{
    Foundation::checkMainThread();
    detail::replaceView(slot, std::move(view));
    height = slot ? slot->frame().height() : 0;
    if (slot)
        addSubview(slot);
    m_cellsStale = true;
    updateContentSize();
    setNeedsLayout();
    setNeedsDisplay();
}

void TableView::setBackgroundView(std::shared_ptr<View> view)
{
    Foundation::checkMainThread();
    detail::replaceView(m_backgroundView, std::move(view));
    if (m_backgroundView)
        insertSubviewAtIndex(m_backgroundView, 0);
    setNeedsLayout();
}

// Measuring.

void TableView::setNeedsReload()
{
    m_needsReload = true;
    m_cellsStale = true;
    setNeedsLayout();
}

void TableView::updateGeometryIfNeeded()
{
    if (m_needsReload)
        measure();
}

std::string TableView::supplementTitle(SupplementKind kind, int section)
{
    auto dataSource = this->dataSource();
    if (!dataSource)
        return {};
    return kind == SupplementKind::Header ? dataSource->titleForHeaderInSection(*this, section)
                                          : dataSource->titleForFooterInSection(*this, section);
}

Float TableView::defaultSupplementHeight(SupplementKind kind, int section)
{
    bool header = kind == SupplementKind::Header;
    std::string title = supplementTitle(kind, section);
    if (m_style == TableViewStyle::Grouped && !title.empty())
        return TableSectionTitleView::groupedHeight(title, titleKind(header), bounds().width(),
                                                    groupMargin());
    // A plain section shows a header or footer only for a title.
    if (m_style == TableViewStyle::Plain && title.empty())
        return 0;
    return header ? m_sectionHeaderHeight : m_sectionFooterHeight;
}

void TableView::measure()
{
    m_needsReload = false;
    m_cellsStale = true;
    m_geometry.clear();
    auto self = this->self<TableView>();
    auto dataSource = this->dataSource();
    auto delegate = this->delegate();
    int sections = dataSource ? std::max(0, dataSource->numberOfSectionsInTableView(*this)) : 0;
    for (int section = 0; section < sections; ++section) {
        auto header = delegate ? delegate->heightForHeaderInSection(*this, section) : std::nullopt;
        m_geometry.beginSection(header ? *header : defaultSupplementHeight(SupplementKind::Header, section));
        int rows = std::max(0, dataSource->numberOfRowsInSection(*this, section));
        for (int row = 0; row < rows; ++row) {
            auto height = delegate ? delegate->heightForRowAtIndexPath(*this, {section, row}) : std::nullopt;
            m_geometry.addRow(height ? *height : m_rowHeight);
        }
        auto footer = delegate ? delegate->heightForFooterInSection(*this, section) : std::nullopt;
        m_geometry.endSection(footer ? *footer : defaultSupplementHeight(SupplementKind::Footer, section));
    }
    updateContentSize();
    setNeedsDisplay();
    // Fewer rows than before: the offset comes back within the content, unless a finger or
    // the motion after it holds the content.
    if (!isDragging() && !isDecelerating()) {
        Point kept = clampedContentOffset(contentOffset());
        if (kept != contentOffset())
            setContentOffset(kept);
    }
}

Float TableView::sectionsTop() const
{
    return m_tableHeaderHeight;
}

Float TableView::groupMargin() const
{
    if (m_style != TableViewStyle::Grouped)
        return 0;
    return bounds().width() >= WideTable ? GroupedMarginWide : GroupedMarginNarrow;
}

void TableView::updateContentSize()
{
    setContentSize({bounds().width(), sectionsTop() + m_geometry.height() + m_tableFooterHeight});
}

void TableView::reloadData()
{
    Foundation::checkMainThread();
    auto self = this->self<TableView>();
    m_reloaded = true;
    removeVisibleCellsAndSupplements();
    m_selectedRow.reset();
    m_highlightedRow.reset();
    m_selectionTouch.reset();
    measure();
    setNeedsLayout();
}

int TableView::numberOfSections()
{
    updateGeometryIfNeeded();
    return m_geometry.numberOfSections();
}

int TableView::numberOfRowsInSection(int section)
{
    updateGeometryIfNeeded();
    return m_geometry.numberOfRows(section);
}

// Layout and the cells in view.

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // A table shown before anyone reloaded it loads through reloadData, as subclasses that
    // act after a reload expect; a row selected before that stays selected.
    if (!m_reloaded) {
        auto selected = m_selectedRow;
        reloadData();
        if (selected && m_geometry.contains(*selected))
            m_selectedRow = selected;
    }
    updateGeometryIfNeeded();
    updateContentSize();
    Float width = bounds().width();
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    if (m_tableHeaderView)
        m_tableHeaderView->setFrame({0, 0, width, m_tableHeaderHeight});
    if (m_tableFooterView)
        m_tableFooterView->setFrame({0, sectionsTop() + m_geometry.height(), width, m_tableFooterHeight});
    updateVisibleCells();
}

size_t TableView::firstCellIndex() const
{
    return m_backgroundView && m_backgroundView->superview().get() == this ? 1 : 0;
}

void TableView::updateVisibleCellsIfNeeded()
{
    if (m_needsReload || m_cellsStale || bounds() != m_cellsBounds)
        updateVisibleCells();
}

void TableView::updateVisibleCells()
{
    if (m_updatingCells)
        return;
    UpdateGuard guard(m_updatingCells);
    auto self = this->self<TableView>();
    updateGeometryIfNeeded();
    m_cellsStale = false;
    m_cellsBounds = bounds();
    auto wanted =
        m_geometry.rowsIn(m_cellsBounds.minY() - sectionsTop(), m_cellsBounds.maxY() - sectionsTop());

    // Rows that left the view give their cells back first, so the new rows find them in the pool.
    std::vector<VisibleCell> kept;
    kept.reserve(wanted.size());
    auto next = wanted.begin();
    for (auto& shown : m_visibleCells) {
        next = std::lower_bound(next, wanted.end(), shown.indexPath);
        if (next != wanted.end() && *next == shown.indexPath)
            kept.push_back(std::move(shown));
        else
            recycle(shown.cell);
    }
    m_visibleCells.clear();

    auto dataSource = this->dataSource();
    auto delegate = this->delegate();
    auto keep = kept.begin();
    for (const auto& indexPath : wanted) {
        if (keep != kept.end() && keep->indexPath == indexPath) {
            configureCell(*keep->cell, indexPath, false);
            m_visibleCells.push_back(std::move(*keep++));
            continue;
        }
        auto cell = dataSource ? dataSource->cellForRowAtIndexPath(*this, indexPath) : nullptr;
        if (!cell)
            continue;
        configureCell(*cell, indexPath, true);
        insertSubviewAtIndex(cell, firstCellIndex());
        m_visibleCells.push_back({indexPath, cell});
        if (delegate)
            delegate->willDisplayCell(*this, cell, indexPath);
    }
    updateSupplements(SupplementKind::Header);
    updateSupplements(SupplementKind::Footer);
}

void TableView::configureCell(TableViewCell& cell, const IndexPath& indexPath, bool appearing)
{
    cell.setFrame(rectForRowAtIndexPath(indexPath));
    TableViewCell::TableLook look;
    look.grouped = m_style == TableViewStyle::Grouped;
    look.firstInSection = indexPath.row == 0;
    look.lastInSection = indexPath.row == m_geometry.numberOfRows(indexPath.section) - 1;
    look.margin = groupMargin();
    look.separatorStyle = m_separatorStyle;
    look.separatorColor = m_separatorColor;
    cell.setTableLook(look);
    if (!appearing)
        return;
    // A cell coming into view shows its row's selection; later changes are the cell's own.
    if (bool selected = m_selectedRow == indexPath; cell.isSelected() != selected)
        cell.setSelected(selected, false);
    if (bool highlighted = m_highlightedRow == indexPath; cell.isHighlighted() != highlighted)
        cell.setHighlighted(highlighted, false);
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell)
{
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty())
        m_reusePool[cell->reuseIdentifier()].push_back(cell);
}

void TableView::removeVisibleCellsAndSupplements()
{
    for (const auto& shown : m_visibleCells)
        recycle(shown.cell);
    m_visibleCells.clear();
    for (auto* views : {&m_headerViews, &m_footerViews}) {
        for (const auto& [section, view] : *views)
            view->removeFromSuperview();
        views->clear();
    }
    m_cellsStale = true;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    Foundation::checkMainThread();
    auto it = m_reusePool.find(identifier);
    if (it == m_reusePool.end() || it->second.empty())
        return nullptr;
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

// Section headers and footers.

Rect TableView::supplementRect(SupplementKind kind, int section) const
{
    const auto& s = m_geometry.section(section);
    Float top = sectionsTop();
    Float width = bounds().width();
    bool header = kind == SupplementKind::Header;
    Float height = header ? s.headerHeight : s.footerHeight;
    Float natural = top + (header ? s.top : s.rowsBottom);
    if (m_style == TableViewStyle::Grouped)
        return {0, natural, width, height};
    // The plain style keeps a header at the top of the view (a footer at the bottom) while its
    // section's rows pass.
    Rect visible = bounds();
    Float y;
    if (header) {
        Float pinned = std::min(visible.minY() + contentInset().top, top + s.rowsBottom - height);
        y = std::max(natural, pinned);
    } else {
        Float pinned = std::max(visible.maxY() - contentInset().bottom - height, top + s.rowsTop());
        y = std::min(natural, pinned);
    }
    return {0, y, width, height};
}

std::shared_ptr<View> TableView::makeSupplementView(SupplementKind kind, int section)
{
    bool header = kind == SupplementKind::Header;
    if (auto delegate = this->delegate()) {
        auto view = header ? delegate->viewForHeaderInSection(*this, section)
                           : delegate->viewForFooterInSection(*this, section);
        if (view)
            return view;
    }
    std::string title = supplementTitle(kind, section);
    if (title.empty())
        return nullptr;
    return std::make_shared<TableSectionTitleView>(std::move(title), titleKind(header),
                                                   m_style == TableViewStyle::Grouped, groupMargin());
}

void TableView::updateSupplements(SupplementKind kind)
{
    bool header = kind == SupplementKind::Header;
    auto& views = header ? m_headerViews : m_footerViews;
    std::map<int, std::shared_ptr<View>> shown;
    Rect visible = bounds();
    for (int section :
         m_geometry.sectionsIn(visible.minY() - sectionsTop(), visible.maxY() - sectionsTop())) {
        const auto& s = m_geometry.section(section);
        if ((header ? s.headerHeight : s.footerHeight) <= 0)
            continue;
        Rect rect = supplementRect(kind, section);
        if (!rect.intersects(visible))
            continue;
        std::shared_ptr<View> view;
        if (auto it = views.find(section); it != views.end()) {
            view = std::move(it->second);
            views.erase(it);
        } else {
            view = makeSupplementView(kind, section);
            if (!view)
                continue;
            // Above the cells, below every other subview.
            insertSubviewAtIndex(view, firstCellIndex() + m_visibleCells.size());
        }
        view->setFrame(rect);
        shown.emplace(section, std::move(view));
    }
    for (const auto& [section, view] : views)
        view->removeFromSuperview();
    views = std::move(shown);
}

// Questions about rows.

std::shared_ptr<TableViewCell> TableView::shownCell(const IndexPath& indexPath) const
{
    auto it = std::lower_bound(
        m_visibleCells.begin(), m_visibleCells.end(), indexPath,
        [](const VisibleCell& shown, const IndexPath& path) { return shown.indexPath < path; });
    return it != m_visibleCells.end() && it->indexPath == indexPath ? it->cell : nullptr;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath)
{
    Foundation::checkMainThread();
    updateVisibleCellsIfNeeded();
    return shownCell(indexPath);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    Foundation::checkMainThread();
    updateVisibleCellsIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    cells.reserve(m_visibleCells.size());
    for (const auto& shown : m_visibleCells)
        cells.push_back(shown.cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    Foundation::checkMainThread();
    updateVisibleCellsIfNeeded();
    std::vector<IndexPath> paths;
    paths.reserve(m_visibleCells.size());
    for (const auto& shown : m_visibleCells)
        paths.push_back(shown.indexPath);
    return paths;
}

std::optional<IndexPath> TableView::indexPathForCell(const std::shared_ptr<TableViewCell>& cell)
{
    Foundation::checkMainThread();
    updateVisibleCellsIfNeeded();
    for (const auto& shown : m_visibleCells)
        if (shown.cell == cell)
            return shown.indexPath;
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point)
{
    updateGeometryIfNeeded();
    return m_geometry.rowAt(point.y - sectionsTop());
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath)
{
    updateGeometryIfNeeded();
    if (!m_geometry.contains(indexPath))
        return {};
    return {0, sectionsTop() + m_geometry.rowTop(indexPath), bounds().width(),
            m_geometry.rowHeight(indexPath)};
}

Rect TableView::rectForSection(int section)
{
    updateGeometryIfNeeded();
    if (section < 0 || section >= m_geometry.numberOfSections())
        return {};
    const auto& s = m_geometry.section(section);
    return {0, sectionsTop() + s.top, bounds().width(), s.bottom() - s.top};
}

Rect TableView::rectForHeaderInSection(int section)
{
    updateGeometryIfNeeded();
    if (section < 0 || section >= m_geometry.numberOfSections())
        return {};
    const auto& s = m_geometry.section(section);
    return {0, sectionsTop() + s.top, bounds().width(), s.headerHeight};
}

Rect TableView::rectForFooterInSection(int section)
{
    updateGeometryIfNeeded();
    if (section < 0 || section >= m_geometry.numberOfSections())
        return {};
    const auto& s = m_geometry.section(section);
    return {0, sectionsTop() + s.rowsBottom, bounds().width(), s.footerHeight};
}

void TableView::checkRow(const IndexPath& indexPath, const char* method) const
{
    if (!m_geometry.contains(indexPath))
        Foundation::Exception::raise(
            Foundation::RangeException,
            Foundation::format("-[UITableView %s]: row (%d) beyond bounds (%d) for section (%d).", method,
                               indexPath.row, m_geometry.numberOfRows(indexPath.section), indexPath.section));
}

// Scrolling and selection.

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position,
                                       bool animated)
{
    Foundation::checkMainThread();
    updateGeometryIfNeeded();
    checkRow(indexPath, "scrollToRowAtIndexPath:atScrollPosition:animated:");
    Rect row = rectForRowAtIndexPath(indexPath);
    const EdgeInsets& inset = contentInset();
    Float offset = contentOffset().y;
    Float shownHeight = bounds().height() - inset.top - inset.bottom;
    Float shownTop = offset + inset.top;
    switch (position) {
    case TableViewScrollPosition::Top:
        offset = row.minY() - inset.top;
        break;
    case TableViewScrollPosition::Middle:
        offset = row.midY() - inset.top - shownHeight / 2;
        break;
    case TableViewScrollPosition::Bottom:
        offset = row.maxY() - inset.top - shownHeight;
        break;
    case TableViewScrollPosition::None:
        if (row.minY() < shownTop)
            offset = row.minY() - inset.top;
        else if (row.maxY() > shownTop + shownHeight)
            offset = row.maxY() - inset.top - shownHeight;
        break;
    }
    Point target = clampedContentOffset({contentOffset().x, offset});
    if (target != contentOffset())
        setContentOffset(target, animated);
}

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                                     TableViewScrollPosition position)
{
    Foundation::checkMainThread();
    updateGeometryIfNeeded();
    if (!indexPath) {
        if (m_selectedRow)
            deselectRowAtIndexPath(*m_selectedRow, animated);
        return;
    }
    checkRow(*indexPath, "selectRowAtIndexPath:animated:scrollPosition:");
    if (m_selectedRow && *m_selectedRow != *indexPath)
        deselectRowAtIndexPath(*m_selectedRow, animated);
    m_selectedRow = indexPath;
    if (auto cell = shownCell(*indexPath))
        cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    Foundation::checkMainThread();
    if (m_selectedRow != indexPath)
        return;
    m_selectedRow.reset();
    if (auto cell = shownCell(indexPath))
        cell->setSelected(false, animated);
}

// Touches: a tap selects the row under it.

std::optional<IndexPath> TableView::rowUnderTouch(const TouchSet& touches)
{
    if (touches.size() != 1)
        return std::nullopt;
    return indexPathForRowAtPoint(touches.front()->locationInView(self<View>()));
}

void TableView::setRowHighlighted(const std::optional<IndexPath>& indexPath)
{
    if (m_highlightedRow == indexPath)
        return;
    if (m_highlightedRow)
        if (auto cell = shownCell(*m_highlightedRow))
            cell->setHighlighted(false, false);
    m_highlightedRow = indexPath;
    if (indexPath)
        if (auto cell = shownCell(*indexPath))
            cell->setHighlighted(true, false);
}

void TableView::selectRowByTouch(const IndexPath& indexPath)
{
    auto self = this->self<TableView>();
    auto delegate = this->delegate();
    auto target = delegate ? delegate->willSelectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!target || !m_geometry.contains(*target))
        return;
    if (auto previous = m_selectedRow; previous && *previous != *target) {
        deselectRowAtIndexPath(*previous, false);
        if (delegate)
            delegate->didDeselectRowAtIndexPath(*this, *previous);
    }
    m_selectedRow = target;
    if (auto cell = shownCell(*target))
        cell->setSelected(true, false);
    if (delegate)
        delegate->didSelectRowAtIndexPath(*this, *target);
}

void TableView::touchesBegan(const TouchSet& touches, const Event* event)
{
    auto row = m_allowsSelection ? rowUnderTouch(touches) : std::nullopt;
    if (!row)
        return ScrollView::touchesBegan(touches, event);
    m_selectionTouch = touches.front();
    setRowHighlighted(row);
}

void TableView::touchesMoved(const TouchSet& touches, const Event* event)
{
    if (auto touch = m_selectionTouch.lock(); !touch || touches.size() != 1 || touches.front() != touch)
        ScrollView::touchesMoved(touches, event);
}

void TableView::touchesEnded(const TouchSet& touches, const Event* event)
{
    auto touch = m_selectionTouch.lock();
    if (!touch || touches.size() != 1 || touches.front() != touch)
        return ScrollView::touchesEnded(touches, event);
    m_selectionTouch.reset();
    auto row = m_highlightedRow;
    setRowHighlighted(std::nullopt);
    if (row && rowUnderTouch(touches) == row)
        selectRowByTouch(*row);
}

void TableView::touchesCancelled(const TouchSet& touches, const Event* event)
{
    if (auto touch = m_selectionTouch.lock();
        touch && std::find(touches.begin(), touches.end(), touch) != touches.end()) {
        m_selectionTouch.reset();
        setRowHighlighted(std::nullopt);
    }
    ScrollView::touchesCancelled(touches, event);
}

void TableView::describe(Foundation::Dictionary& facts) const
{
    ScrollView::describe(facts);
    Foundation::Array sections;
    for (int section = 0; section < m_geometry.numberOfSections(); ++section)
        sections.push_back(m_geometry.numberOfRows(section));
    Foundation::Array rows;
    for (const auto& shown : m_visibleCells)
        rows.push_back(Foundation::Array{shown.indexPath.section, shown.indexPath.row});
    facts.set("sections", std::move(sections));
    facts.set("visibleRows", std::move(rows));
}

// Drawing: the lines of the rows a plain table does not have, below its last one.

void TableView::drawRect(CoreGraphics::Context& context, const Rect& rect)
{
    if (m_style != TableViewStyle::Plain || m_separatorStyle == TableViewCellSeparatorStyle::None ||
        m_tableFooterView || m_rowHeight <= 0)
        return;
    Float end = sectionsTop() + m_geometry.height();
    Float first = std::max<Float>(1, std::floor((rect.minY() - end) / m_rowHeight));
    context.setFillColor(m_separatorColor.cgColor());
    for (Float line = first;; ++line) {
        Float y = end + line * m_rowHeight - 1;
        if (y >= rect.maxY())
            break;
        context.fillRect({rect.minX(), y, rect.width(), 1});
    }
}

} // namespace UIKit
