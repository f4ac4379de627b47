// The phone's "My library" tab: under the navigation bar a strip with the two mode buttons ("TV
// shows" for the favourites, "Downloaded files"), below it the child of the chosen mode
// (MyMoviesViewController_iPhone or FilesViewController_iPhone). The mode is stored by
// MyMoviesFilterModel and restored when the view loads; the button of the shown mode is
// disabled. The files mode puts its edit controls on this controller's navigation bar, whose
// buttons come back here: the right one toggles the edit mode, the left one deletes.
//
// Made once at launch (init; nib "MyLibraryViewController_iPhone") at the root of tab 1:
//     auto library = std::make_shared<MyLibraryViewController_iPhone>();
//     library->setViewControllers({std::make_shared<MyMoviesViewController_iPhone>(),
//                                  std::make_shared<FilesViewController_iPhone>()});
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/Button.h"
#include "toolkit/controllers/UITabsViewController.h"

#include <memory>

class FilesViewController_iPhone;
class MyMoviesViewController_iPhone;

class MyLibraryViewController_iPhone
    : public Foundation::Named<MyLibraryViewController_iPhone, "MyLibraryViewController_iPhone",
                               UITabsViewController> {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    static constexpr float ContainerTopOffset = 44;

    using Named::Named;

    Foundation::Outlet<UIKit::Button> filesFilterButton{this, "filesFilterButton"};
    Foundation::Outlet<UIKit::Button> tvShowsFilterButton{this, "tvShowsFilterButton"};

    std::shared_ptr<MyMoviesViewController_iPhone> myMoviesViewController() const;
    std::shared_ptr<FilesViewController_iPhone> filesViewController() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;

    void tvShowsFilterButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    void filesFilterButtonClicked(const std::shared_ptr<Foundation::Object>& sender);
    // The navigation bar's buttons that the files mode installs.
    void rightBarButtonClicked();
    void leftBarButtonClicked();

    void updateFilterButtons();
    // Shows the child of the index; the files mode installs its edit controls, the favourites
    // mode refetches, ends the files' edit mode and removes the right bar button.
    void updateTabIndex(int32_t index);

private:
};
