#include "toolkit/queue/QueueRows.h"

#include "app/Download.h"
#include "app/DownloadModel.h"
#include "libs/datastack/JCFetchedResultsController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Label.h"
#include "toolkit/cells/GridRows.h"

namespace QueueRows {

using Foundation::localizedString;

std::shared_ptr<CoreData::FetchedResultsController>
newFetchController(std::weak_ptr<CoreData::FetchedResultsControllerDelegate> delegate)
{
    auto list = JCFetchedResultsController<Download>::newFetchedResultsControllerWithPredicate(
        std::nullopt, "", CoreData::SortDescriptor("createDate", true));
    if (list)
        list->setDelegate(std::move(delegate));
    return list;
}

std::shared_ptr<Download> downloadAt(const CoreData::FetchedResultsController* list, int row)
{
    if (!list || row < 0 || size_t(row) >= list->fetchedObjects().size())
        return nullptr;
    return std::dynamic_pointer_cast<Download>(list->fetchedObjects()[size_t(row)]);
}

std::shared_ptr<QueueCell>
reuseOrCreateCell(UIKit::TableView& table, const std::string& reuseIdentifier,
                  const std::shared_ptr<Foundation::Object>& owner,
                  const std::function<std::shared_ptr<QueueCell>()>& takeFromOutlet)
{
    return std::dynamic_pointer_cast<QueueCell>(Toolkit::GridRows::reuseOrLoadRowCell(
        table, reuseIdentifier, reuseIdentifier, owner,
        [&]() -> std::shared_ptr<UIKit::TableViewCell> { return takeFromOutlet(); }));
}

void fill(QueueCell& cell, const Download& download, std::weak_ptr<QueueCellDelegate> delegate)
{
    Foundation::checkMainThread();
    cell.setDelegate(std::move(delegate));
    cell.setPosterForUrl(download.postal());
    if (auto title = cell.titleLabel())
        title->setText(download.title());
    cell.setFileSizeInBytes(download.fileSize());
    cell.setInfoForDownload(download.artworkType(), download.languageId());
    cell.setupProgressViewForUrl(download.fileUrl(), download.isWaiting(), download.isPaused(),
                                 download.storedProgress());
}

void showProgress(UIKit::TableView* table, float progress)
{
    Foundation::checkMainThread();
    auto running = DownloadModel::sharedModel()->nowDownloadInfo();
    if (!table || !running)
        return;
    const int type = (*running)["type"].intValue();
    const int id = (*running)["id"].intValue();
    for (const auto& visible : table->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<QueueCell>(visible);
        if (!cell || cell->downloadInfo().empty())
            continue;
        if (cell->downloadInfo()["type"].intValue() == type && cell->downloadInfo()["id"].intValue() == id) {
            cell->updateStatusLabelForProgress(progress);
            return;
        }
    }
}

void askRemove(const std::string& downloadTitle, std::weak_ptr<UIKit::AlertViewDelegate> delegate)
{
    Foundation::checkMainThread();
    auto alert = std::make_shared<UIKit::AlertView>(
        localizedString("Remove from queue?"), "\"" + downloadTitle + "\"", std::move(delegate),
        localizedString("No"), std::vector<std::string>{localizedString("Yes")});
    alert->show();
}

void removeConfirmed(int buttonIndex, const Foundation::Dictionary& downloadInfo)
{
    if (buttonIndex == 0 || downloadInfo.empty())
        return;
    DownloadModel::sharedModel()->removeDownload(downloadInfo);
}

} // namespace QueueRows
