#include "toolkit/cells/detail/GridClasses.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/NibRegistration.h"
#include "toolkit/activity/ActivityIndicatorView.h"
#include "toolkit/cells/ArtworkCell.h"
#include "toolkit/cells/ArtworkView.h"
#include "toolkit/cells/CommonSection.h"
#include "toolkit/cells/EpisodeCell.h"
#include "toolkit/cells/EpisodeSection.h"
#include "toolkit/cells/EpisodeView.h"
#include "toolkit/cells/MyMoviesSection.h"
#include "toolkit/cells/NewsCell.h"
#include "toolkit/cells/NewsCell_iPad.h"
#include "toolkit/cells/NewsSection.h"
#include "toolkit/cells/NewsView.h"
#include "toolkit/cells/TVShowSection.h"
#include "toolkit/controls/CommonYellowButton.h"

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
