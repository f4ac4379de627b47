// What the downloaded-files screens of both families share (the tablet's and the phone's
// FilesViewController): the downloaded voice-overs in sections by show title, each show's files
// newest first, laid out n a row into FileCell rows; the playback model that plays a tapped
// file; the edit mode and the marks (the backendIds of the marked voice-overs, in the order
// marked, each once); the confirmation before removal and the removal itself.
//
//     m_files.fetch(self<FetchedResultsControllerDelegate>());
//     m_files.bindRow(*cell, indexPath.section, indexPath.row, 3, self<FilesViewDelegate>());
//     m_files.deleteSelectedFiles([weak] { ...->removeSelectedLanguages(); });
//
// A removal works in a block save off the main thread: each marked voice-over still in the
// store loses its downloaded state and its file (DownloadModel::removeDownloadedLanguage, with
// the library-flags rule on its show), and "successfulEpisodeRemoveNotification" (TV shows) and
// "successfulRemoveNotification" are posted on the main queue. A mark whose voice-over has gone
// from the store meanwhile (the clean-up removed it) is skipped: no file is deleted for it.
//
// Main thread only, but for the removal's block.
#pragma once

#include "platform/coredata/FetchedResultsController.h"
#include "platform/coredata/FetchedResultsControllerDelegate.h"
#include "toolkit/cells/FileCell.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Language;
class PlayVideoModel;

class FilesGrid {
public:
    // A marked file: the voice-over's backendId and artwork type, which name it together.
    struct Mark {
        int32_t backendId = 0;
        int32_t artworkType = 0;
    };

    FilesGrid();

    // The controller over "alreadyDownloaded == YES", sections by "artworkTitle", sorted by it
    // and then by "downloadedDate" descending, fetched at once, with the delegate.
    void fetch(std::weak_ptr<CoreData::FetchedResultsControllerDelegate> delegate);
    const std::shared_ptr<CoreData::FetchedResultsController>& fetchedResultsController() const
    {
        return m_fetchedResultsController;
    }
    const std::shared_ptr<PlayVideoModel>& playVideoModel() const { return m_playVideoModel; }

    int numberOfSections() const;
    // The section's files divided by perRow, rounded up.
    int numberOfRows(int section, int perRow) const;
    // The show's title the section is named by.
    std::string sectionName(int section) const;
    // The files of the row, nil past the section's end and in the slots beyond perRow.
    std::array<std::shared_ptr<Language>, 4> rowLanguages(int section, int row, int perRow) const;
    // Binds the row to the cell: its files with the delegate, the edit mode, the marks.
    void bindRow(FileCell& cell, int section, int row, int perRow,
                 const std::weak_ptr<FilesViewDelegate>& delegate) const;

    // languageSelected: the voice-over's episode becomes the one whose position is kept, and
    // its downloaded file plays.
    void play(const std::shared_ptr<Language>& language);

    bool editModeEnabled() const { return m_editModeEnabled; }
    // Empties the marks and sets the mode.
    void setEditMode(bool enabled);
    // Unmarks a marked file, marks another one (its artwork type taken from the grid).
    void toggleMark(int32_t backendId);
    bool idInDeleteList(int32_t backendId) const;
    // The marked backendIds, in the order marked.
    std::vector<int32_t> idsForRemove() const;
    // A copy of the marks, for the removal.
    const std::vector<Mark>& marks() const { return m_marks; }

    // Nothing marked: the alert "Please, select at least one downloaded file". Otherwise the
    // confirmation "Remove selected files?"; its "Yes" calls removeSelected, "No" changes
    // nothing.
    void deleteSelectedFiles(std::function<void()> removeSelected) const;
    // The removal of the files, in a block save (see above).
    static void removeLanguages(std::vector<Mark> marks);

private:
    std::shared_ptr<CoreData::FetchedResultsController> m_fetchedResultsController;
    std::shared_ptr<PlayVideoModel> m_playVideoModel;
    std::vector<Mark> m_marks;
    bool m_editModeEnabled = false;
};
