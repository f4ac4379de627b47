// The tablet's "My library" tab: a header with the title, the two mode buttons ("TV shows" for
// the favourites, "Downloaded files") and, in the downloaded-files mode, the yellow "Edit" /
// "Done" and "Delete" buttons at its right; below it the child of the chosen mode
// (MyMoviesViewController_iPad or FilesViewController_iPad). The mode is stored by
// MyMoviesFilterModel and restored when the view loads; the button of the shown mode is
// disabled. Every appearance and rotation places the buttons again and reloads both grids.
//
// Made once at launch (init; nib "MyLibraryViewController_iPad") at the root of tab 1:
//     auto library = std::make_shared<MyLibraryViewController_iPad>();
//     library->setViewControllers({std::make_shared<MyMoviesViewController_iPad>(),
//                                  std::make_shared<FilesViewController_iPad>()});
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "toolkit/controllers/UITabsViewController.h"
#include "toolkit/controls/CommonYellowButton.h"

#include <memory>
#include <string>

class FilesViewController_iPad;
class MyMoviesViewController_iPad;

class MyLibraryViewController_iPad
    : public Foundation::Named<MyLibraryViewController_iPad, "MyLibraryViewController_iPad",
                               UITabsViewController> {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    static constexpr float ContainerTopOffset = 88;
    static constexpr double AppearRotationDuration = 0.44;
    // Where the edit button ends. The tab's area beside the side menu is 668 points wide upright
    // and 924 lying; the buttons end 12 points inside it.
    static constexpr double PortraitRightEdge = 656;
    static constexpr double LandscapeRightEdge = 912;
    // Title width + 34, measured in the buttons' font within 500 x 34.
    static constexpr double ButtonPadding = 34;

    using Named::Named;

    Foundation::Outlet<CommonYellowButton> deleteButton{this, "deleteButton"};
    Foundation::Outlet<UIKit::Button> tvShowsFilterButton{this, "tvShowsFilterButton"};
    Foundation::Outlet<UIKit::Button> filesFilterButton{this, "filesFilterButton"};
    Foundation::Outlet<CommonYellowButton> editButton{this, "editButton"};
    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};

    std::shared_ptr<MyMoviesViewController_iPad> myMoviesViewController() const;
    std::shared_ptr<FilesViewController_iPad> filesViewController() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    void willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation, double duration) override;

    void tvShowsFilterButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void filesFilterButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void editButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void deleteButtonClicked(const std::shared_ptr<Foundation::Object>& sender);

    // The button of the stored mode disabled, the other enabled; neither highlighted.
    void updateFilterButtons();
    // Shows the child of the index; the files mode installs its edit controls, the favourites
    // mode refetches, ends the files' edit mode and hides the edit button.
    void updateTabIndex(int32_t index);

    void showEditButtonWithTitle(const std::string& title) override;
    void showDeleteButton(bool show) override;
    void updateButtonsPositions();

private:
};
