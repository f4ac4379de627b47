// The behaviour both downloaded-files screens (FilesViewController_iPad, _iPhone) share, mixed
// into each by its class: the table's data source and delegate over the FilesGrid (sections by
// show), the store's changes reloading it, the tiles' delegate (a tap plays the file, a mark
// toggles), the edit mode and the removal of the marked files after a confirmation.
//
//     class FilesViewController_iPhone : public Foundation::Named<..., CommonTableVC_iPhone>,
//                                        public FilesScreen<FilesViewController_iPhone> { ... };
//
// The screen supplies tableView(), updateFilesModeAppearance() (its edit controls, then a
// reload), its rows' layout (filesPerRow(), reuseOrLoadFileCell(table), RowHeight) and its
// section headers (HeaderHeight, viewForHeaderInSection). Main-thread objects.
#pragma once

#include "platform/coredata/FetchedResultsControllerDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TableViewDelegate.h"
#include "toolkit/cells/FilesViewDelegate.h"
#include "toolkit/cells/UITableViewWithNoDataHandler.h"
#include "toolkit/controllers/FilesGrid.h"

#include <cstdint>
#include <memory>
#include <vector>

template <class Screen>
class FilesScreen : public UIKit::TableViewDataSource,
                    public UIKit::TableViewDelegate,
                    public CoreData::FetchedResultsControllerDelegate,
                    public FilesViewDelegate {
public:
    const std::shared_ptr<PlayVideoModel>& playVideoModel() const { return m_files.playVideoModel(); }
    const std::shared_ptr<CoreData::FetchedResultsController>& fetchedResultsController() const
    {
        return m_files.fetchedResultsController();
    }
    std::vector<int32_t> idsForRemove() const { return m_files.idsForRemove(); }
    bool idInDeleteList(int32_t backendId) const { return m_files.idInDeleteList(backendId); }
    bool editModeEnabled() const { return m_files.editModeEnabled(); }

    int numberOfSectionsInTableView(UIKit::TableView&) override { return m_files.numberOfSections(); }
    // The section's files divided by the files a row, rounded up.
    int numberOfRowsInSection(UIKit::TableView&, int section) override
    {
        return m_files.numberOfRows(section, screen().filesPerRow());
    }
    // A row cell of the screen's layout bound to the row's files, the edit mode and the marks.
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override
    {
        auto cell = screen().reuseOrLoadFileCell(tableView);
        if (cell)
            m_files.bindRow(*cell, indexPath.section, indexPath.row, screen().filesPerRow(),
                            screen().template self<Screen>());
        return cell;
    }
    std::optional<Float> heightForRowAtIndexPath(UIKit::TableView&, const UIKit::IndexPath&) override
    {
        return Screen::RowHeight;
    }
    std::optional<Float> heightForHeaderInSection(UIKit::TableView&, int) override
    {
        return Screen::HeaderHeight;
    }
    void controllerDidChangeContent(CoreData::FetchedResultsController&) override { reloadTable(); }

    void languageSelected(const std::shared_ptr<Language>& language) override { m_files.play(language); }
    void editButtonPressed(int32_t backendId) override
    {
        m_files.toggleMark(backendId);
        reloadTable();
    }

    void toggleEditMode()
    {
        if (editModeEnabled())
            cancelEditMode();
        else
            switchToEditMode();
    }
    void switchToEditMode()
    {
        m_files.setEditMode(true);
        screen().updateFilesModeAppearance();
    }
    void cancelEditMode()
    {
        m_files.setEditMode(false);
        screen().updateFilesModeAppearance();
    }
    void deleteSelectedFiles()
    {
        std::weak_ptr<Screen> weakScreen = screen().template self<Screen>();
        m_files.deleteSelectedFiles([weakScreen] {
            if (auto shown = weakScreen.lock())
                shown->removeSelectedLanguages();
        });
    }
    // The marks are taken, the edit mode ends, then the files go.
    void removeSelectedLanguages()
    {
        auto marks = m_files.marks();
        cancelEditMode();
        FilesGrid::removeLanguages(std::move(marks));
    }

protected:
    // viewDidLoad's part: the screen becomes the table's data source and delegate, the empty
    // text is set, the files are fetched and the table reloads.
    void prepareFilesTable()
    {
        auto table = screen().tableView();
        auto self = screen().template self<Screen>();
        if (table) {
            table->setDelegate(std::weak_ptr<UIKit::TableViewDelegate>(self));
            table->setDataSource(std::weak_ptr<UIKit::TableViewDataSource>(self));
            if (const auto& label = table->emptyResultLabel())
                label->setText(Foundation::localizedString("Your files collection is empty."));
        }
        m_files.fetch(std::weak_ptr<CoreData::FetchedResultsControllerDelegate>(self));
        reloadTable();
    }
    void reloadTable()
    {
        if (auto table = screen().tableView())
            table->reloadData();
    }
    const FilesGrid& files() const { return m_files; }

private:
    Screen& screen() { return static_cast<Screen&>(*this); }

    FilesGrid m_files;
};
