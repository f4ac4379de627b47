// What the library containers of both families (MyLibraryViewController_iPad, _iPhone) share
// about their two modes, 0 the favourite shows and 1 the downloaded files, stored by
// MyMoviesFilterModel: the mode buttons' titles and states, and their children by mode.
//
//     LibraryModes::choose(*this, LibraryModes::Files);   // a mode button's action
//     LibraryModes::updateFilterButtons(tvShowsFilterButton(), filesFilterButton());
//     auto files = LibraryModes::child<FilesViewController_iPad>(*this, LibraryModes::Files);
//
// Main thread only.
#pragma once

#include "platform/uikit/Button.h"
#include "toolkit/controllers/UITabsViewController.h"

#include <cstdint>
#include <memory>

namespace LibraryModes {

inline constexpr int32_t Favourites = 0;
inline constexpr int32_t Files = 1;

// The stored mode.
int32_t current();
// Stores the mode at once.
void store(int32_t mode);
// "TV shows" and "Downloaded files", localised.
void titleFilterButtons(const std::shared_ptr<UIKit::Button>& tvShows,
                        const std::shared_ptr<UIKit::Button>& files);
// The button of the stored mode disabled (it cannot be chosen again), the other enabled;
// neither highlighted.
void updateFilterButtons(const std::shared_ptr<UIKit::Button>& tvShows,
                         const std::shared_ptr<UIKit::Button>& files);

// The child showing the mode, when it is of that class.
template <class Child> std::shared_ptr<Child> child(const UITabsViewController& library, int32_t mode)
{
    const auto& children = library.viewControllers();
    if (mode < 0 || size_t(mode) >= children.size())
        return nullptr;
    return std::dynamic_pointer_cast<Child>(children[size_t(mode)]);
}

// Stores the mode and shows it: the buttons follow, then the container's updateTabIndex.
template <class Library> void choose(Library& library, int32_t mode)
{
    store(mode);
    library.updateFilterButtons();
    library.updateTabIndex(mode);
}

// The shared steps of updateTabIndex: the mode's child shown; the files mode installs its edit
// controls; the favourites mode refetches and ends the files' edit mode, and then the family
// takes its own edit controls away (`removeEditControls`).
template <class FavouritesScreen, class FilesScreen, class RemoveEditControls>
void showMode(UITabsViewController& library, int32_t mode, RemoveEditControls removeEditControls)
{
    if (mode != library.selectedIndex())
        library.setSelectedIndex(mode);
    auto files = child<FilesScreen>(library, Files);
    if (mode == Files) {
        if (files)
            files->updateFilesModeAppearance();
    } else if (mode == Favourites) {
        if (auto favourites = child<FavouritesScreen>(library, Favourites))
            favourites->reloadMoviesSection();
        if (files)
            files->cancelEditMode();
        removeEditControls();
    }
}

} // namespace LibraryModes
