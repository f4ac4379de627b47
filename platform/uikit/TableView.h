// A scroll view that shows a list of rows in sections (UITableView). Its data source says how
// many sections and rows there are and gives the cell of each row it shows; its delegate gives
// heights and section header and footer views and hears of selections. A table's content is,
// from the top: its table header view, then each section's header, rows and footer, then its
// table footer view; the header and footer views keep the height their frame had when they
// were set, and take the table's width.
//
// Geometry is measured on reload: reloadData (also the first layout of a table never
// reloaded, and after the data source, the delegate or a default height changes) asks the
// data source for the counts and the delegate for every height, once, and keeps them, so
// scrolling never asks again; the content size follows, and the content offset is kept
// within the new content. Only the rows in view have cells: on every layout (a scroll asks
// for one; the questions below about the rows in view run it at once) cells of rows that left
// the view go to the reuse pool of their reuse identifier (cells without one are dropped),
// then the data source is asked for the cells of rows that came into view, which it takes
// from the pool with dequeueReusableCellWithIdentifier (which tells the cell prepareForReuse).
// Cells lie behind section headers and footers and every other subview; in the plain style a
// section's header stays at the top of the view (and its footer at the bottom) while the
// section's rows pass under it. Section headers and footers with a title (and no view from
// the delegate) are drawn by the table: the plain style's bars, the grouped style's captions.
//
// The grouped style insets its rows from the sides (10 points, 45 on a table 400 points wide
// or more) and draws them as rounded groups; a section without a title is set off by 10
// points above and below. Rows are separated by a line of the separator colour at the bottom
// of each cell; a plain table also draws lines below its last row, as far as the view goes,
// unless it has a table footer view.
//
// A tap on a row (a touch that ends on the cell where it began without dragging) highlights
// the row while the finger is down and selects it when it lifts, with the delegate's
// willSelect, didDeselect (of the row selected before) and didSelect, in that order.
//
//     auto table = Foundation::Object::create<UIKit::TableView>(CoreGraphics::Rect{0, 0, 320, 416});
//     table->setDataSource(section);
//     table->setDelegate(section);
//     table->reloadData();
//
// Tables are main-thread objects.
#pragma once

#include "platform/uikit/IndexPath.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TableViewDelegate.h"
#include "platform/uikit/detail/TableGeometry.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace UIKit {

enum class TableViewStyle : int { Plain = 0, Grouped = 1 };
enum class TableViewScrollPosition : int { None = 0, Top = 1, Middle = 2, Bottom = 3 };

class TableView : public Foundation::Named<TableView, "UITableView", ScrollView> {
public:
    using Float = CoreGraphics::Float;

    // A plain table without a frame (as a nib makes one; the nib then sets the style).
    TableView();
    explicit TableView(const Rect& frame, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }
    // The style is fixed when the table is made; nibs set it here, before the table shows rows.
    void setStyle(TableViewStyle style);

    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return m_delegate.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    // Defaults when the delegate gives no height: rows 44; plain section headers and footers
    // with a title 22.
    Float rowHeight() const { return m_rowHeight; }
    void setRowHeight(Float height);
    Float sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(Float height);
    Float sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(Float height);

    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    const Color& separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(Color color);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }

    std::shared_ptr<View> tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Behind everything, filling the view whatever the offset.
    std::shared_ptr<View> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);

    // Asks the data source and the delegate again; every cell in view goes to the reuse pool
    // and the selection is cleared. The first layout of a table never reloaded calls it.
    // Subclasses that override it call this one.
    virtual void reloadData();
    int numberOfSections();
    int numberOfRowsInSection(int section);

    // A cell that left the view with this reuse identifier (told prepareForReuse), or nothing.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The cell of a row in view; nothing for a row out of view.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForCell(const std::shared_ptr<TableViewCell>& cell);
    // Of the row under a point of the content (the table's coordinates); nothing over
    // headers, footers and empty space.
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);

    // In the table's coordinates (the content's). A row outside the table, or a section,
    // answers the zero rectangle.
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);

    // Moves the content (within its edges) so the row shows at the top, middle or bottom of
    // the view inside the content inset, or, for None, as little as makes it all visible.
    // Raises NSRangeException for a row the table does not have.
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);
    // Selects the row (nothing: deselects every row) and scrolls to it as
    // scrollToRowAtIndexPath does, except that None does not scroll.
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                              TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selectedRow; }

    void layoutSubviews() override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // "sections": the row count of each section; "visibleRows": the rows in view as laid out,
    // [section, row] pairs.
    void describe(Foundation::Dictionary& facts) const override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

private:
    struct VisibleCell {
        IndexPath indexPath;
        std::shared_ptr<TableViewCell> cell;
    };
    // Where a section's header or footer view comes from.
    enum class SupplementKind { Header, Footer };

    void setNeedsReload();
    void separatorsChanged();
    // The table header or footer view: it keeps the height its frame has now.
    void setTableEndView(std::shared_ptr<View>& slot, Float& height, std::shared_ptr<View> view);
    // Measures again when something changed since the last reload.
    void updateGeometryIfNeeded();
    void measure();
    Float defaultSupplementHeight(SupplementKind kind, int section);
    std::string supplementTitle(SupplementKind kind, int section);
    // The content's y of the geometry's y = 0: below the table header view.
    Float sectionsTop() const;
    Float groupMargin() const;
    void updateContentSize();
    // Brings the cells (and section headers and footers) in line with the rows in view.
    void updateVisibleCells();
    void updateVisibleCellsIfNeeded();
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    // Places the cell on its row; one coming into view also takes the row's selection.
    void configureCell(TableViewCell& cell, const IndexPath& indexPath, bool appearing);
    // The cell in view for the row as the last update left them, without updating.
    std::shared_ptr<TableViewCell> shownCell(const IndexPath& indexPath) const;
    void applyStyleLook();
    void updateSupplements(SupplementKind kind);
    Rect supplementRect(SupplementKind kind, int section) const;
    std::shared_ptr<View> makeSupplementView(SupplementKind kind, int section);
    void removeVisibleCellsAndSupplements();
    size_t firstCellIndex() const;
    Rect scrollTarget(const IndexPath& indexPath, TableViewScrollPosition position);
    std::optional<IndexPath> rowUnderTouch(const TouchSet& touches);
    void setRowHighlighted(const std::optional<IndexPath>& indexPath);
    void selectRowByTouch(const IndexPath& indexPath);
    void checkRow(const IndexPath& indexPath, const char* method) const;

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    Float m_rowHeight = 44;
    Float m_sectionHeaderHeight = 22;
    Float m_sectionFooterHeight = 22;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    Color m_separatorColor;
    std::shared_ptr<View> m_tableHeaderView;
    std::shared_ptr<View> m_tableFooterView;
    std::shared_ptr<View> m_backgroundView;
    Float m_tableHeaderHeight = 0;
    Float m_tableFooterHeight = 0;

    detail::TableGeometry m_geometry;
    bool m_needsReload = true;
    bool m_reloaded = false;
    // Something the cells in view depend on changed since they were brought in line, besides
    // the bounds (compared with those they were laid out for).
    bool m_cellsStale = true;
    Rect m_cellsBounds;
    bool m_updatingCells = false;
    // Sorted by index path.
    std::vector<VisibleCell> m_visibleCells;
    std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_reusePool;
    std::map<int, std::shared_ptr<View>> m_headerViews;
    std::map<int, std::shared_ptr<View>> m_footerViews;

    std::optional<IndexPath> m_selectedRow;
    std::optional<IndexPath> m_highlightedRow;
    // The touch that highlighted it.
    std::weak_ptr<Touch> m_selectionTouch;
    bool m_allowsSelection = true;
};

} // namespace UIKit
