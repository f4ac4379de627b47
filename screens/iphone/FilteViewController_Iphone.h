// The phone catalogue's filter screen, pushed from the catalogue: a grouped list with the sort
// orders ("Rating", "A-Z", "Added"; a tap stores the choice at once and moves the check mark)
// and one filter row showing the chosen genre, which pushes the genre list
// (WideFilterViewController_iPhone). Choices go to TVShowFilterModel, which keeps them in the
// user defaults; the catalogue applies them when it is shown again. Made by name as well.
//
//     auto filter = std::make_shared<FilteViewController_Iphone>(ArtworkTypeTVShow);
//     filter->setFilterOwner(catalogue);
//     navigationController->pushViewController(filter, true);
//
// Main-thread objects.
#pragma once

#include "app/ArtworkType.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TableViewDelegate.h"
#include "screens/iphone/CommonTableVC_iPhone.h"

#include <memory>
#include <string>

class FilteViewController_Iphone
    : public Foundation::Named<FilteViewController_Iphone, "FilteViewController_Iphone",
                               CommonTableVC_iPhone>,
      public UIKit::TableViewDataSource,
      public UIKit::TableViewDelegate {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    static constexpr int SortSection = 0;
    static constexpr int FilterSection = 1;
    static constexpr CoreGraphics::Float RowFontSize = 17;

    // initForArtworkType: on the grouped layout; the default is the catalogue's TV shows.
    explicit FilteViewController_Iphone(int artworkType = ArtworkTypeTVShow);
    // Lets go of the table's delegate and data source.
    ~FilteViewController_Iphone() override;

    int filterType() const { return m_filterType; }
    const Foundation::Array& sortDataSet() const { return m_sortDataSet; }
    std::shared_ptr<Foundation::Object> filterOwner() const { return m_filterOwner.lock(); }
    void setFilterOwner(std::weak_ptr<Foundation::Object> owner) { m_filterOwner = std::move(owner); }
    const std::string& currentGenreSelection() const { return m_currentGenreSelection; }
    void setCurrentGenreSelection(std::string genre) { m_currentGenreSelection = std::move(genre); }
    const std::string& currentYearSelection() const { return m_currentYearSelection; }
    void setCurrentYearSelection(std::string year) { m_currentYearSelection = std::move(year); }
    const std::string& currentSortSelection() const { return m_currentSortSelection; }
    void setCurrentSortSelection(std::string sort) { m_currentSortSelection = std::move(sort); }

    // Title "Filter", the model's lists and choices, the back button "TV shows".
    void viewDidLoad() override;
    // Pops this screen, animated.
    void leftBarButtonClicked();

    int numberOfSectionsInTableView(UIKit::TableView& tableView) override { return 2; }
    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;
    std::string titleForHeaderInSection(UIKit::TableView& tableView, int section) override;
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override;
    // A sort row stores its order; the filter row pushes the genre list.
    void didSelectRowAtIndexPath(UIKit::TableView& tableView, const UIKit::IndexPath& indexPath) override;

private:
    // The text of a sort row, fixed by position; empty past the three orders.
    static std::string sortRowText(int row);

    int m_filterType;
    Foundation::Array m_sortDataSet;
    std::weak_ptr<Foundation::Object> m_filterOwner;
    std::string m_currentGenreSelection;
    std::string m_currentYearSelection;
    std::string m_currentSortSelection;
};
