// The downloaded-files mode of the phone's library: the downloaded episode files in sections by
// show (a grey band with the show's title in white), two tiles a row, 122 points high; "Your
// files collection is empty." while there are none. A tile plays its file in the full-screen
// player. The library's navigation bar carries the edit controls: "Edit" on the right; in edit
// mode "Done" on the right and "Delete" on the left, which removes the marked files after a
// confirmation. Child 1 of MyLibraryViewController_iPhone.
//
// The grid, the marks and the removal are FilesScreen's, shared with the tablet.
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "screens/iphone/CommonTableVC_iPhone.h"
#include "toolkit/cells/FileCell.h"
#include "toolkit/controllers/FilesScreen.h"
#include "toolkit/controllers/UITabsViewController.h"

#include <memory>

class FilesViewController_iPhone
    : public Foundation::Named<FilesViewController_iPhone, "FilesViewController_iPhone",
                               CommonTableVC_iPhone>,
      public UITabsViewControllerChild,
      public FilesScreen<FilesViewController_iPhone> {
public:
    static constexpr const char* Identifier = "FileCell_iPhone";
    static constexpr int FilesPerRow = 2;
    static constexpr float RowHeight = 122;
    static constexpr float HeaderHeight = 24;
    static constexpr float HeaderInset = 8;

    // initWithPlainStyle.
    FilesViewController_iPhone();

    Foundation::Outlet<FileCell> fileCell{this, "fileCell"};
    std::shared_ptr<UITabsViewController> tabsViewController() const { return m_tabsViewController.lock(); }
    void setTabsViewController(std::weak_ptr<UITabsViewController> tabs) override
    {
        m_tabsViewController = std::move(tabs);
    }

    void viewDidLoad() override;

    int filesPerRow() const { return FilesPerRow; }
    // A free cell of the layout, else a new one from it.
    std::shared_ptr<FileCell> reuseOrLoadFileCell(UIKit::TableView& tableView);
    std::shared_ptr<UIKit::View> viewForHeaderInSection(UIKit::TableView& tableView, int section) override;

    // The container's bar buttons for the mode (see above); then the grid reloads.
    void updateFilesModeAppearance();

private:
    std::weak_ptr<UITabsViewController> m_tabsViewController;
};
