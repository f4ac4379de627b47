// What a table asks of and tells its delegate, besides what every scroll view tells its own:
// the heights of rows, section headers and footers (no answer: the table's own defaults), the
// views of section headers and footers (asked as they come into view; a view needs a height
// from heightForHeaderInSection or heightForFooterInSection to show), that a cell is about to
// be shown, and the selection of rows by touch: willSelectRow may pick another row or none,
// then the row selected before is deselected (didDeselectRow) and the new one selected
// (didSelectRow). Selection made in code (selectRowAtIndexPath, deselectRowAtIndexPath) tells
// the delegate nothing.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/uikit/IndexPath.h"
#include "platform/uikit/ScrollViewDelegate.h"

#include <memory>
#include <optional>

namespace UIKit {

class TableView;
class TableViewCell;
class View;

class TableViewDelegate : public ScrollViewDelegate {
public:
    using Float = CoreGraphics::Float;

    virtual std::optional<Float> heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath)
    {
        return std::nullopt;
    }
    virtual std::optional<Float> heightForHeaderInSection(TableView& tableView, int section)
    {
        return std::nullopt;
    }
    virtual std::optional<Float> heightForFooterInSection(TableView& tableView, int section)
    {
        return std::nullopt;
    }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView& tableView, int section)
    {
        return nullptr;
    }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView& tableView, int section)
    {
        return nullptr;
    }
    // tableView:willDisplayCell:forRowAtIndexPath:
    virtual void willDisplayCell(TableView& tableView, const std::shared_ptr<TableViewCell>& cell,
                                 const IndexPath& indexPath)
    {
    }
    // The row to select instead, or nothing to select none.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView& tableView,
                                                              const IndexPath& indexPath)
    {
        return indexPath;
    }
    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual void didDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
};

} // namespace UIKit
