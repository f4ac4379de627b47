// The downloaded-files mode of the tablet's library: the downloaded episode files in sections
// by show (a light band with the show's title), three tiles a row upright and four lying, 203
// points high; "Your files collection is empty." while there are none. A tile plays its file in
// the full-screen player; in edit mode (the library's "Edit" button) tiles are marked and the
// "Delete" button removes the marked files after a confirmation. Child 1 of
// MyLibraryViewController_iPad, which it asks to show its edit and delete buttons.
//
// The grid, the marks and the removal are FilesScreen's, shared with the phone.
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "screens/ipad/CommonTableVC_iPad.h"
#include "toolkit/cells/FileCell.h"
#include "toolkit/controllers/FilesScreen.h"
#include "toolkit/controllers/UITabsViewController.h"

#include <memory>

class FilesViewController_iPad
    : public Foundation::Named<FilesViewController_iPad, "FilesViewController_iPad", CommonTableVC_iPad>,
      public UITabsViewControllerChild,
      public FilesScreen<FilesViewController_iPad> {
public:
    static constexpr const char* PortraitIdentifier = "FileCellPortrait_Pad";
    static constexpr const char* LandscapeIdentifier = "FileCellLandscape_Pad";
    static constexpr int PortraitFiles = 3;
    static constexpr int LandscapeFiles = 4;
    static constexpr float RowHeight = 203;
    static constexpr float HeaderHeight = 40;
    static constexpr float PortraitHeaderInset = 20;
    static constexpr float LandscapeHeaderInset = 32;

    using Named::Named;

    std::shared_ptr<UITabsViewController> tabsViewController() const { return m_tabsViewController.lock(); }
    void setTabsViewController(std::weak_ptr<UITabsViewController> tabs) override
    {
        m_tabsViewController = std::move(tabs);
    }
    Foundation::Outlet<FileCell> fileCell_Landscape{this, "fileCell_Landscape"};
    Foundation::Outlet<FileCell> fileCell_Portrait{this, "fileCell_Portrait"};

    void viewDidLoad() override;

    // Three files a row while the library container is upright (orientation 1 or 2), else four.
    int filesPerRow() const;
    // A free cell of the orientation's layout, else a new one from it.
    std::shared_ptr<FileCell> reuseOrLoadFileCell(UIKit::TableView& tableView);
    // The "FilesHeader_iPad" band with the show's title in dark grey.
    std::shared_ptr<UIKit::View> viewForHeaderInSection(UIKit::TableView& tableView, int section) override;

    // The container's delete button for the edit mode, its edit button titled "Done" or "Edit";
    // then the grid reloads.
    void updateFilesModeAppearance();

private:
    bool isPortrait() const;

    std::weak_ptr<UITabsViewController> m_tabsViewController;
};
