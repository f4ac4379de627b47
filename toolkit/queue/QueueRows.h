// What the download-queue screens of both families share: the list (every Download row,
// oldest createDate first, in the main-queue context), how a row cell is made and filled from
// its Download row, how the running transfer's progress reaches the visible row that shows it,
// and the confirmation that precedes a removal. Each family's screen keeps its own list, cell
// outlet and confirmed key, and calls these from its table, list and alert callbacks:
//
//     m_fetchController = QueueRows::newFetchController(self);
//     auto cell = QueueRows::reuseOrCreateCell(table, "QueueCell", self, [&] { ... });
//     QueueRows::fill(*cell, *download, self);
//     QueueRows::showProgress(table, progress);
//     QueueRows::askRemove(title, self);
//
// Main thread only.
#pragma once

#include "platform/coredata/FetchedResultsController.h"
#include "platform/coredata/FetchedResultsControllerDelegate.h"
#include "platform/foundation/Dictionary.h"
#include "platform/uikit/AlertViewDelegate.h"
#include "platform/uikit/TableView.h"
#include "toolkit/queue/QueueCell.h"

#include <functional>
#include <memory>
#include <string>

class Download;

namespace QueueRows {

inline constexpr double RowHeight = 96;

// The Download rows, sorted by createDate ascending, fetched at once, with the delegate set.
std::shared_ptr<CoreData::FetchedResultsController>
newFetchController(std::weak_ptr<CoreData::FetchedResultsControllerDelegate> delegate);

// The Download at the row, none past the end.
std::shared_ptr<Download> downloadAt(const CoreData::FetchedResultsController* list, int row);

// A cell the table has for reuse under the identifier, else one from the nib of that name
// loaded with `owner` as owner, taken (and cleared) from the owner's cell outlet.
std::shared_ptr<QueueCell>
reuseOrCreateCell(UIKit::TableView& table, const std::string& reuseIdentifier,
                  const std::shared_ptr<Foundation::Object>& owner,
                  const std::function<std::shared_ptr<QueueCell>()>& takeFromOutlet);

// Fills the cell from the row in the order the cell expects: delegate, poster, title, size,
// download key, then its progress and status line.
void fill(QueueCell& cell, const Download& download, std::weak_ptr<QueueCellDelegate> delegate);

// Moves the status line of the first visible cell whose key is the running download's; no
// visible match (or nothing running) changes nothing.
void showProgress(UIKit::TableView* table, float progress);

// The confirmation "Remove from queue?" with the title in straight double quotes, "No" (0)
// and "Yes" (1), told to the delegate.
void askRemove(const std::string& downloadTitle, std::weak_ptr<UIKit::AlertViewDelegate> delegate);

// What the confirmation's button does: any button but "No" removes the download of the key.
void removeConfirmed(int buttonIndex, const Foundation::Dictionary& downloadInfo);

} // namespace QueueRows
