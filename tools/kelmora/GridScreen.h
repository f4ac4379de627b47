// The shell's test screen of the catalogue grid (--screen grid), until the catalogue screens
// exist: the catalogue's shows as rows of posters, under a navigation bar titled "TV shows",
// at the root of the key window in place of the family's root. The tablet's grid is the
// toolkit's catalogue section itself (4 posters a row in portrait, 5 in landscape); the
// phone's rows hold 3 small posters from the phone's row layout ("ArtworkCell_iPhone"). A
// rotation reloads the grid for the new orientation.
//
//     window->setRootViewController(GridScreen::makeRoot());
//
// Main thread only.
#pragma once

#include "toolkit/cells/TVShowSection.h"
#include "toolkit/controllers/ViewControllerExtended.h"

#include <memory>

class GridScreen : public Foundation::Named<GridScreen, "GridScreen", ViewControllerExtended> {
public:
    // A navigation controller with the screen at its root (registering the classes its rows
    // need).
    static std::shared_ptr<UIKit::ViewController> makeRoot();

    void loadView() override;
    void viewDidLoad() override;
    void didRotateFromInterfaceOrientation(UIKit::InterfaceOrientation fromInterfaceOrientation) override;

    const std::shared_ptr<TVShowSection>& section() const { return m_section; }

private:
    std::shared_ptr<TVShowSection> m_section;
};
