// The phone's genre list, pushed by the filter screen (FilteViewController_Iphone): every genre
// of TVShowFilterModel with "All" first, the current choice carrying the check mark. A tap
// stores the genre in the model at once, hands it to the filter screen's row and moves the
// mark; the back button returns to the filter screen, which already shows it.
//
//     auto genres = std::make_shared<WideFilterViewController_iPhone>(ArtworkTypeTVShow, "Жанр");
//     genres->setFilterOwner(filterScreen);
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TableViewDelegate.h"
#include "screens/iphone/CommonTableVC_iPhone.h"

#include <memory>
#include <string>

class FilteViewController_Iphone;

class WideFilterViewController_iPhone
    : public Foundation::Named<WideFilterViewController_iPhone, "WideFilterViewController_iPhone",
                               CommonTableVC_iPhone>,
      public UIKit::TableViewDataSource,
      public UIKit::TableViewDelegate {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    static constexpr CoreGraphics::Float RowFontSize = 17;

    // initForArtworkType:andSubtype: on the grouped layout.
    WideFilterViewController_iPhone(int artworkType, std::string subtype);

    // The list with `all` moved to the front by changing places with the first entry; a list
    // without it stays as it is.
    static Foundation::Array withAllFirst(Foundation::Array list, const std::string& all);

    int filterArtworkType() const { return m_filterArtworkType; }
    const Foundation::Array& filterDataSet() const { return m_filterDataSet; }
    std::shared_ptr<FilteViewController_Iphone> filterOwner() const { return m_filterOwner.lock(); }
    void setFilterOwner(std::weak_ptr<FilteViewController_Iphone> owner) { m_filterOwner = std::move(owner); }
    const std::string& filterSelection() const { return m_filterSelection; }
    const std::string& filterDataType() const { return m_filterDataType; }

    // The model's genres with "All" first, title "Genre", the model's choice, back button "Filter".
    void viewDidLoad() override;
    // Pops this screen, animated.
    void leftBarButtonClicked();

    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override;
    // Stores the genre and shows it on the owner's row and here.
    void didSelectRowAtIndexPath(UIKit::TableView& tableView, const UIKit::IndexPath& indexPath) override;

private:
    std::string genreAt(int row) const;

    int m_filterArtworkType;
    Foundation::Array m_filterDataSet;
    std::weak_ptr<FilteViewController_Iphone> m_filterOwner;
    std::string m_filterSelection;
    std::string m_filterDataType;
};
