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

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "toolkit/CommonYellowButton.h"
#include "toolkit/UITabsViewController.h"

#include <memory>
#include <string>

class FilesViewController_iPad;
class MyMoviesViewController_iPad;

class MyLibraryViewController_iPad
    : public Foundation::Named<MyLibraryViewController_iPad, "MyLibraryViewController_iPad",
                               UITabsViewController> {
public:
    static constexpr float ContainerTopOffset = 88;
    static constexpr double AppearRotationDuration = 0.44;
    // Where the edit button ends. The tab's area beside the side menu is 668 points wide upright
    // and 924 lying; the buttons end 12 points inside it.
    static constexpr double PortraitRightEdge = 656;
    static constexpr double LandscapeRightEdge = 912;
    // Title width + 34, measured in the buttons' font within 500 x 34.
    static constexpr double ButtonPadding = 34;

    using Named::Named;

    std::shared_ptr<CommonYellowButton> deleteButton() const { return m_deleteButton.lock(); }
    void setDeleteButton(std::weak_ptr<CommonYellowButton> button) { m_deleteButton = std::move(button); }
    std::shared_ptr<UIKit::Button> tvShowsFilterButton() const { return m_tvShowsFilterButton.lock(); }
    void setTvShowsFilterButton(std::weak_ptr<UIKit::Button> button)
    {
        m_tvShowsFilterButton = std::move(button);
    }
    std::shared_ptr<UIKit::Button> filesFilterButton() const { return m_filesFilterButton.lock(); }
    void setFilesFilterButton(std::weak_ptr<UIKit::Button> button)
    {
        m_filesFilterButton = std::move(button);
    }
    std::shared_ptr<CommonYellowButton> editButton() const { return m_editButton.lock(); }
    void setEditButton(std::weak_ptr<CommonYellowButton> button) { m_editButton = std::move(button); }
    std::shared_ptr<UIKit::Label> titleLabel() const { return m_titleLabel.lock(); }
    void setTitleLabel(std::weak_ptr<UIKit::Label> label) { m_titleLabel = std::move(label); }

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
    std::weak_ptr<CommonYellowButton> m_deleteButton;
    std::weak_ptr<UIKit::Button> m_tvShowsFilterButton;
    std::weak_ptr<UIKit::Button> m_filesFilterButton;
    std::weak_ptr<CommonYellowButton> m_editButton;
    std::weak_ptr<UIKit::Label> m_titleLabel;
};
