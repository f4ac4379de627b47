// The header of the tablet's show page: the show's banner picture (with its spinner), title,
// genres and description, a ribbon, the season selector button and two latest-episode season
// buttons, one placed for portrait and one for landscape. It is loaded from its own nib
// ("ArtworkHeaderViewController", found by its class name) and holds no data and makes no
// decisions: the show page fills the outlets, lays them out per orientation and puts the
// header's view over its episode grid; selectorHeaderView is the section header of that grid
// and the anchor of the season popover.
//
//     auto header = std::make_shared<ArtworkHeaderViewController>();
//     table->setTableHeaderView(header->view());
//     header->hideSelectorButton();
//     header->addLatestEpisodeButtonTarget(page, "seasonButtonClicked:");
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/ViewController.h"
#include "toolkit/activity/ActivityIndicatorView.h"
#include "toolkit/controls/SeasonSelectorButton.h"

#include <memory>
#include <string>

class ArtworkHeaderViewController
    : public Foundation::Named<ArtworkHeaderViewController, "ArtworkHeaderViewController",
                               UIKit::ViewController> {
public:
    using Named::Named;

    // Clears every outlet and the selector header view, then the superclass's behaviour.
    void viewDidUnload() override;

    // Both latest-episode buttons, portrait first, send the action on touch-up inside. Before
    // the view loads there are no buttons, and nothing is added.
    void addLatestEpisodeButtonTarget(std::weak_ptr<Foundation::Object> target, const std::string& action);
    void hideLatestEpisodeButton();
    void hideSelectorButton();
    // The title at its own x and width, from the top down the description view's height.
    void setupTitleForMusic();

    // The outlets, weak: the view holds them.
    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};
    Foundation::Outlet<ActivityIndicatorView> activityIndicatorView{this, "activityIndicatorView"};
    Foundation::Outlet<UIKit::View> bannerContainerView{this, "bannerContainerView"};
    Foundation::Outlet<UIKit::TextView> descriptionTextView{this, "descriptionTextView"};
    Foundation::Outlet<UIKit::Button> selectorButton{this, "selectorButton"};
    Foundation::Outlet<UIKit::ImageView> ribbonImageView{this, "ribbonImageView"};
    Foundation::Outlet<UIKit::Label> catsLabel2{this, "catsLabel2"};
    Foundation::Outlet<UIKit::Label> titleLabel2{this, "titleLabel2"};
    Foundation::Outlet<SeasonSelectorButton> latestEpisodeButtonLandscape{this,
                                                                          "latestEpisodeButtonLandscape"};
    Foundation::Outlet<UIKit::View> descriptionView{this, "descriptionView"};
    Foundation::Outlet<SeasonSelectorButton> latestEpisodeButtonPortrait{this, "latestEpisodeButtonPortrait"};
    Foundation::Outlet<UIKit::Label> catsLabel{this, "catsLabel"};
    Foundation::Outlet<UIKit::View> detailsContainerView{this, "detailsContainerView"};
    Foundation::Outlet<UIKit::ImageView> bannerImageView{this, "bannerImageView"};

    // Held: it lives outside the header's view, in the page's table.
    Foundation::StrongOutlet<UIKit::View> selectorHeaderView{this, "selectorHeaderView"};

private:
};
