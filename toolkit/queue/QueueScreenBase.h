// The download-queue screen of either family, as far as the two do the same work: the list of
// Download rows (the screen is its delegate), the table of QueueCell rows 96 points high that
// it feeds (data source and delegate of `queueTableView`, taken from the screen's nib), the
// running transfer's progress passed to the visible row that shows it, and a removal confirmed
// by the user before the download model removes the download. Every change of the list sets
// the count on the family's queue badge and reloads the table; the badge is not set before the
// first change. Each family derives its screen from it over its own base controller and adds
// its title and the moment it becomes the download model's delegate:
//
//     class QueueViewController_iPad
//         : public Foundation::Named<QueueViewController_iPad, "QueueViewController_iPad",
//                                    QueueScreenBase<ViewControllerExtended>> { ... };
//
// Main-thread objects.
#pragma once

#include "app/DeviceFamily.h"
#include "app/Download.h"
#include "app/DownloadModel.h"
#include "app/DownloadModelDelegate.h"
#include "platform/coredata/FetchedResultsController.h"
#include "platform/coredata/FetchedResultsControllerDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Outlet.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/AlertViewDelegate.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TableViewDelegate.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/queue/QueueCell.h"
#include "toolkit/queue/QueueCellDelegate.h"
#include "toolkit/queue/QueueRows.h"

#include <memory>
#include <optional>
#include <string>

template <class Base>
class QueueScreenBase : public Base,
                        public DownloadModelDelegate,
                        public QueueCellDelegate,
                        public CoreData::FetchedResultsControllerDelegate,
                        public UIKit::TableViewDataSource,
                        public UIKit::TableViewDelegate,
                        public UIKit::AlertViewDelegate {
public:
    using Base::Base;

    ~QueueScreenBase() override
    {
        if (m_fetchController)
            m_fetchController->setDelegate({});
    }

    Foundation::Outlet<UITableViewWithNoDataHandler> queueTableView{this, "queueTableView"};
    // The outlet through which a freshly loaded row nib hands over its cell.
    Foundation::StrongOutlet<QueueCell> queueCell{this, "queueCell"};
    const std::shared_ptr<CoreData::FetchedResultsController>& fetchController() const
    {
        return m_fetchController;
    }
    // The key of the row whose removal is being confirmed.
    const Foundation::Dictionary& infoFromCell() const { return m_infoFromCell; }

    // The reuse identifier of the rows, also the name of their nib.
    virtual std::string cellReuseIdentifier() const = 0;

    void controllerDidChangeContent(CoreData::FetchedResultsController& controller) override
    {
        DeviceFamily::current()->updateQueueCount(int(controller.fetchedObjects().size()));
        if (auto table = queueTableView())
            table->reloadData();
    }
    void progressDidChanged(float progress) override
    {
        auto table = queueTableView();
        QueueRows::showProgress(table.get(), progress);
    }
    void askRemoveWithInfo(const Foundation::Dictionary& downloadInfo,
                           const std::string& downloadTitle) override
    {
        m_infoFromCell = downloadInfo;
        QueueRows::askRemove(downloadTitle, std::weak_ptr<UIKit::AlertViewDelegate>(screen()));
    }
    void alertViewClickedButtonAtIndex(UIKit::AlertView&, int buttonIndex) override
    {
        QueueRows::removeConfirmed(buttonIndex, m_infoFromCell);
    }

    int numberOfRowsInSection(UIKit::TableView&, int) override
    {
        return m_fetchController ? int(m_fetchController->fetchedObjects().size()) : 0;
    }
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override
    {
        auto cell = queueCellReuseOrCreateForTableView(tableView);
        auto download = QueueRows::downloadAt(m_fetchController.get(), indexPath.row);
        if (cell && download)
            QueueRows::fill(*cell, *download, std::weak_ptr<QueueCellDelegate>(screen()));
        return cell;
    }
    std::optional<UIKit::TableViewDelegate::Float> heightForRowAtIndexPath(UIKit::TableView&,
                                                                           const UIKit::IndexPath&) override
    {
        return QueueRows::RowHeight;
    }
    void didSelectRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath&) override {}

    std::shared_ptr<QueueCell> queueCellReuseOrCreateForTableView(UIKit::TableView& tableView)
    {
        return QueueRows::reuseOrCreateCell(tableView, cellReuseIdentifier(), screen(), [this] {
            auto cell = queueCell();
            queueCell.reset();
            return cell;
        });
    }

protected:
    std::shared_ptr<QueueScreenBase> screen() { return this->template self<QueueScreenBase>(); }

    // init: the list, fetched at once, with this screen as its delegate.
    void buildFetchController()
    {
        Foundation::checkMainThread();
        m_fetchController = QueueRows::newFetchController(
            std::weak_ptr<CoreData::FetchedResultsControllerDelegate>(screen()));
    }
    void becomeDownloadModelDelegate()
    {
        DownloadModel::sharedModel()->setDelegate(std::weak_ptr<DownloadModelDelegate>(screen()));
    }
    // viewDidLoad: the empty-list text, then the rows.
    void prepareTable()
    {
        if (auto table = queueTableView()) {
            if (const auto& empty = table->emptyResultLabel())
                empty->setText(Foundation::localizedString("Queue empty"));
            table->reloadData();
        }
    }
    void dropTable() { queueTableView.reset(); }
    void dropQueueCell() { queueCell.reset(); }

private:
    std::shared_ptr<CoreData::FetchedResultsController> m_fetchController;
    Foundation::Dictionary m_infoFromCell;
};
