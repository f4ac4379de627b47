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
template <class T, class V> void outlet(std::string_view name, void (T::*set)(std::weak_ptr<V>))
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
    outlet("posterImageView", &ArtworkView::setPosterImageView);
    outlet("indicatorView", &ArtworkView::setIndicatorView);
    outlet("titleLabel", &ArtworkView::setTitleLabel);
    outlet("yearLabel", &ArtworkView::setYearLabel);
    outlet("typeImageView", &ArtworkView::setTypeImageView);
    outlet("starImageView", &ArtworkView::setStarImageView);

    UIKit::registerNibClass<EpisodeView>();
    outlet("titleLabel", &EpisodeView::setTitleLabel);
    outlet("indicatorView", &EpisodeView::setIndicatorView);
    outlet("episodeImageView", &EpisodeView::setEpisodeImageView);
}

void registerCells()
{
    UIKit::registerNibClass<ArtworkCell>();
    outlet("firstArtworkView", &ArtworkCell::setFirstArtworkView);
    outlet("secondArtworkView", &ArtworkCell::setSecondArtworkView);
    outlet("thirdArtworkView", &ArtworkCell::setThirdArtworkView);
    outlet("fourthArtworkView", &ArtworkCell::setFourthArtworkView);
    outlet("fiveArtworkView", &ArtworkCell::setFiveArtworkView);

    UIKit::registerNibClass<EpisodeCell>();
    outlet("firstView", &EpisodeCell::setFirstView);
    outlet("secondView", &EpisodeCell::setSecondView);
    outlet("thirdView", &EpisodeCell::setThirdView);
    outlet("fourthView", &EpisodeCell::setFourthView);

    UIKit::registerNibClass<NewsView>();
    UIKit::registerNibClass<NewsCell_iPad>();
    outlet("firstNewsView", &NewsCell_iPad::setFirstNewsView);
    outlet("secondNewsView", &NewsCell_iPad::setSecondNewsView);
    outlet("thirdNewsView", &NewsCell_iPad::setThirdNewsView);

    UIKit::registerNibClass<NewsCell>();
    outlet("posterImageView", &NewsCell::setPosterImageView);
    outlet("indicatorView", &NewsCell::setIndicatorView);
    outlet("titleLabel", &NewsCell::setTitleLabel);
    outlet("dateLabel", &NewsCell::setDateLabel);
    outlet("newsLabel", &NewsCell::setNewsLabel);
}

void registerSections()
{
    Runtime::registerClass<CommonSection>();
    Runtime::registerClass<TVShowSection>();
    Runtime::registerClass<MyMoviesSection>();
    Runtime::registerClass<EpisodeSection>();
    Runtime::registerClass<NewsSection>();
    outlet("newsCell", &NewsSection::setNewsCell);
    outlet("newsCell_iPhone", &NewsSection::setNewsCell_iPhone);
    outlet("episodeCell_Landscape", &CommonSection::setEpisodeCell_Landscape);
    outlet("episodeCell_Portrait", &CommonSection::setEpisodeCell_Portrait);
    outlet("artWorkCell", &CommonSection::setArtWorkCell);
    outlet("artWorkCell_Landscape", &CommonSection::setArtWorkCell_Landscape);
    outlet("artWorkCell_Portrait", &CommonSection::setArtWorkCell_Portrait);
}

} // namespace

void registerGridClasses()
{
    registerTiles();
    registerCells();
    registerSections();
}

} // namespace Toolkit::detail
