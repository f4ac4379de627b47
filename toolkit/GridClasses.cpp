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

void registerTiles()
{
    UIKit::registerNibClass<ActivityIndicatorView>();
    UIKit::registerNibClass<CommonYellowButton>();

    UIKit::registerNibClass<ArtworkView>();
    Runtime::registerWeakOutlet("posterImageView", &ArtworkView::setPosterImageView);
    Runtime::registerWeakOutlet("indicatorView", &ArtworkView::setIndicatorView);
    Runtime::registerWeakOutlet("titleLabel", &ArtworkView::setTitleLabel);
    Runtime::registerWeakOutlet("yearLabel", &ArtworkView::setYearLabel);
    Runtime::registerWeakOutlet("typeImageView", &ArtworkView::setTypeImageView);
    Runtime::registerWeakOutlet("starImageView", &ArtworkView::setStarImageView);

    UIKit::registerNibClass<EpisodeView>();
    Runtime::registerWeakOutlet("titleLabel", &EpisodeView::setTitleLabel);
    Runtime::registerWeakOutlet("indicatorView", &EpisodeView::setIndicatorView);
    Runtime::registerWeakOutlet("episodeImageView", &EpisodeView::setEpisodeImageView);
}

void registerCells()
{
    UIKit::registerNibClass<ArtworkCell>();
    Runtime::registerWeakOutlet("firstArtworkView", &ArtworkCell::setFirstArtworkView);
    Runtime::registerWeakOutlet("secondArtworkView", &ArtworkCell::setSecondArtworkView);
    Runtime::registerWeakOutlet("thirdArtworkView", &ArtworkCell::setThirdArtworkView);
    Runtime::registerWeakOutlet("fourthArtworkView", &ArtworkCell::setFourthArtworkView);
    Runtime::registerWeakOutlet("fiveArtworkView", &ArtworkCell::setFiveArtworkView);

    UIKit::registerNibClass<EpisodeCell>();
    Runtime::registerWeakOutlet("firstView", &EpisodeCell::setFirstView);
    Runtime::registerWeakOutlet("secondView", &EpisodeCell::setSecondView);
    Runtime::registerWeakOutlet("thirdView", &EpisodeCell::setThirdView);
    Runtime::registerWeakOutlet("fourthView", &EpisodeCell::setFourthView);

    UIKit::registerNibClass<NewsView>();
    UIKit::registerNibClass<NewsCell_iPad>();
    Runtime::registerWeakOutlet("firstNewsView", &NewsCell_iPad::setFirstNewsView);
    Runtime::registerWeakOutlet("secondNewsView", &NewsCell_iPad::setSecondNewsView);
    Runtime::registerWeakOutlet("thirdNewsView", &NewsCell_iPad::setThirdNewsView);

    UIKit::registerNibClass<NewsCell>();
    Runtime::registerWeakOutlet("posterImageView", &NewsCell::setPosterImageView);
    Runtime::registerWeakOutlet("indicatorView", &NewsCell::setIndicatorView);
    Runtime::registerWeakOutlet("titleLabel", &NewsCell::setTitleLabel);
    Runtime::registerWeakOutlet("dateLabel", &NewsCell::setDateLabel);
    Runtime::registerWeakOutlet("newsLabel", &NewsCell::setNewsLabel);
}

void registerSections()
{
    Runtime::registerClass<CommonSection>();
    Runtime::registerClass<TVShowSection>();
    Runtime::registerClass<MyMoviesSection>();
    Runtime::registerClass<EpisodeSection>();
    Runtime::registerClass<NewsSection>();
    Runtime::registerWeakOutlet("newsCell", &NewsSection::setNewsCell);
    Runtime::registerWeakOutlet("newsCell_iPhone", &NewsSection::setNewsCell_iPhone);
    Runtime::registerWeakOutlet("episodeCell_Landscape", &CommonSection::setEpisodeCell_Landscape);
    Runtime::registerWeakOutlet("episodeCell_Portrait", &CommonSection::setEpisodeCell_Portrait);
    Runtime::registerWeakOutlet("artWorkCell", &CommonSection::setArtWorkCell);
    Runtime::registerWeakOutlet("artWorkCell_Landscape", &CommonSection::setArtWorkCell_Landscape);
    Runtime::registerWeakOutlet("artWorkCell_Portrait", &CommonSection::setArtWorkCell_Portrait);
}

} // namespace

void registerGridClasses()
{
    registerTiles();
    registerCells();
    registerSections();
}

} // namespace Toolkit::detail
