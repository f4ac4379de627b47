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

    UIKit::registerNibClass<EpisodeView>();
}

void registerCells()
{
    UIKit::registerNibClass<ArtworkCell>();

    UIKit::registerNibClass<EpisodeCell>();

    UIKit::registerNibClass<NewsView>();
    UIKit::registerNibClass<NewsCell_iPad>();

    UIKit::registerNibClass<NewsCell>();
}

void registerSections()
{
    Runtime::registerClass<CommonSection>();
    Runtime::registerClass<TVShowSection>();
    Runtime::registerClass<MyMoviesSection>();
    Runtime::registerClass<EpisodeSection>();
    Runtime::registerClass<NewsSection>();
}

} // namespace

void registerGridClasses()
{
    registerTiles();
    registerCells();
    registerSections();
}

} // namespace Toolkit::detail
