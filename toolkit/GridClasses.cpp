#include "toolkit/detail/GridClasses.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/NibRegistration.h"
#include "toolkit/ActivityIndicatorView.h"
#include "toolkit/ArtworkCell.h"
#include "toolkit/ArtworkView.h"
#include "toolkit/CommonSection.h"
#include "toolkit/CommonYellowButton.h"
#include "toolkit/EpisodeCell.h"
#include "toolkit/EpisodeSection.h"
#include "toolkit/EpisodeView.h"
#include "toolkit/MyMoviesSection.h"
#include "toolkit/NewsCell.h"
#include "toolkit/NewsCell_iPad.h"
#include "toolkit/NewsSection.h"
#include "toolkit/NewsView.h"
#include "toolkit/TVShowSection.h"

#include <memory>
#include <string_view>

namespace Toolkit::detail {

namespace {

// An outlet a nib sets through the class's setter of a weak reference.
template <class T, class V> void registerGridOutlet(std::string_view name, void (T::*set)(std::weak_ptr<V>))
{
    Runtime::registerOutlet(
        T::staticClassName(), name,
        Runtime::outletOf<T, V>([set](T& target, std::shared_ptr<V> value) { (target.*set)(value); }));
}

void registerTiles()
{
    UIKit::registerNibClass<ActivityIndicatorView>();
    UIKit::registerNibClass<CommonYellowButton>();

    UIKit::registerNibClass<ArtworkView>();
    registerGridOutlet("posterImageView", &ArtworkView::setPosterImageView);
    registerGridOutlet("indicatorView", &ArtworkView::setIndicatorView);
    registerGridOutlet("titleLabel", &ArtworkView::setTitleLabel);
    registerGridOutlet("yearLabel", &ArtworkView::setYearLabel);
    registerGridOutlet("typeImageView", &ArtworkView::setTypeImageView);
    registerGridOutlet("starImageView", &ArtworkView::setStarImageView);

    UIKit::registerNibClass<EpisodeView>();
    registerGridOutlet("titleLabel", &EpisodeView::setTitleLabel);
    registerGridOutlet("indicatorView", &EpisodeView::setIndicatorView);
    registerGridOutlet("episodeImageView", &EpisodeView::setEpisodeImageView);
}

void registerCells()
{
    UIKit::registerNibClass<ArtworkCell>();
    registerGridOutlet("firstArtworkView", &ArtworkCell::setFirstArtworkView);
    registerGridOutlet("secondArtworkView", &ArtworkCell::setSecondArtworkView);
    registerGridOutlet("thirdArtworkView", &ArtworkCell::setThirdArtworkView);
    registerGridOutlet("fourthArtworkView", &ArtworkCell::setFourthArtworkView);
    registerGridOutlet("fiveArtworkView", &ArtworkCell::setFiveArtworkView);

    UIKit::registerNibClass<EpisodeCell>();
    registerGridOutlet("firstView", &EpisodeCell::setFirstView);
    registerGridOutlet("secondView", &EpisodeCell::setSecondView);
    registerGridOutlet("thirdView", &EpisodeCell::setThirdView);
    registerGridOutlet("fourthView", &EpisodeCell::setFourthView);

    UIKit::registerNibClass<NewsView>();
    UIKit::registerNibClass<NewsCell_iPad>();
    registerGridOutlet("firstNewsView", &NewsCell_iPad::setFirstNewsView);
    registerGridOutlet("secondNewsView", &NewsCell_iPad::setSecondNewsView);
    registerGridOutlet("thirdNewsView", &NewsCell_iPad::setThirdNewsView);

    UIKit::registerNibClass<NewsCell>();
    registerGridOutlet("posterImageView", &NewsCell::setPosterImageView);
    registerGridOutlet("indicatorView", &NewsCell::setIndicatorView);
    registerGridOutlet("titleLabel", &NewsCell::setTitleLabel);
    registerGridOutlet("dateLabel", &NewsCell::setDateLabel);
    registerGridOutlet("newsLabel", &NewsCell::setNewsLabel);
}

void registerSections()
{
    Runtime::registerClass<CommonSection>();
    Runtime::registerClass<TVShowSection>();
    Runtime::registerClass<MyMoviesSection>();
    Runtime::registerClass<EpisodeSection>();
    Runtime::registerClass<NewsSection>();
    registerGridOutlet("newsCell", &NewsSection::setNewsCell);
    registerGridOutlet("newsCell_iPhone", &NewsSection::setNewsCell_iPhone);
    registerGridOutlet("episodeCell_Landscape", &CommonSection::setEpisodeCell_Landscape);
    registerGridOutlet("episodeCell_Portrait", &CommonSection::setEpisodeCell_Portrait);
    registerGridOutlet("artWorkCell", &CommonSection::setArtWorkCell);
    registerGridOutlet("artWorkCell_Landscape", &CommonSection::setArtWorkCell_Landscape);
    registerGridOutlet("artWorkCell_Portrait", &CommonSection::setArtWorkCell_Portrait);
}

} // namespace

void registerGridClasses()
{
    registerTiles();
    registerCells();
    registerSections();
}

} // namespace Toolkit::detail
