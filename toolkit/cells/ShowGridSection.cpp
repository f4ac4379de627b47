#include "toolkit/cells/ShowGridSection.h"

#include "toolkit/cells/GridRows.h"

namespace Toolkit {

ShowGridSection::~ShowGridSection()
{
    if (m_fetchController)
        m_fetchController->setDelegate({});
}

int ShowGridSection::numberOfRowsInSection(UIKit::TableView&, int)
{
    return GridRows::rowCount(m_fetchController->fetchedObjects().size(), postersPerRow());
}

std::optional<UIKit::TableViewDelegate::Float>
ShowGridSection::heightForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath&)
{
    return PosterRowHeight;
}

std::shared_ptr<UIKit::TableViewCell>
ShowGridSection::cellForRowAtIndexPath(UIKit::TableView& tableView, const UIKit::IndexPath& indexPath)
{
    auto cell = artworkCellReuseOrCreateForTableView(tableView);
    if (cell)
        bindPosterRow(*cell, m_fetchController->fetchedObjects(), indexPath.row);
    return cell;
}

} // namespace Toolkit
