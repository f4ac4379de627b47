#include "toolkit/detail/ShowPageClasses.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/NibRegistration.h"
#include "toolkit/ArtworkHeaderViewController.h"
#include "toolkit/SeasonSelectorButton.h"
#include "toolkit/UIPopoverCell.h"
#include "toolkit/UITabsViewController.h"

namespace Toolkit::detail {

void registerShowPageClasses()
{
    UIKit::registerNibClass<SeasonSelectorButton>();
    Runtime::registerClass<UIPopoverCell>();
    Runtime::registerClass<UITabsViewController>();

    using Header = ArtworkHeaderViewController;
    Runtime::registerClass<Header>();
    Runtime::registerWeakOutlet("titleLabel", &Header::setTitleLabel);
    Runtime::registerWeakOutlet("activityIndicatorView", &Header::setActivityIndicatorView);
    Runtime::registerWeakOutlet("bannerContainerView", &Header::setBannerContainerView);
    Runtime::registerWeakOutlet("descriptionTextView", &Header::setDescriptionTextView);
    Runtime::registerWeakOutlet("selectorButton", &Header::setSelectorButton);
    Runtime::registerWeakOutlet("ribbonImageView", &Header::setRibbonImageView);
    Runtime::registerWeakOutlet("catsLabel2", &Header::setCatsLabel2);
    Runtime::registerWeakOutlet("titleLabel2", &Header::setTitleLabel2);
    Runtime::registerWeakOutlet("latestEpisodeButtonLandscape", &Header::setLatestEpisodeButtonLandscape);
    Runtime::registerWeakOutlet("descriptionView", &Header::setDescriptionView);
    Runtime::registerWeakOutlet("latestEpisodeButtonPortrait", &Header::setLatestEpisodeButtonPortrait);
    Runtime::registerWeakOutlet("catsLabel", &Header::setCatsLabel);
    Runtime::registerWeakOutlet("detailsContainerView", &Header::setDetailsContainerView);
    Runtime::registerWeakOutlet("bannerImageView", &Header::setBannerImageView);
    Runtime::registerOutlet(
        Header::staticClassName(), "selectorHeaderView",
        Runtime::outletOf<Header, UIKit::View>([](Header& header, std::shared_ptr<UIKit::View> view) {
            header.setSelectorHeaderView(std::move(view));
        }));
}

} // namespace Toolkit::detail
