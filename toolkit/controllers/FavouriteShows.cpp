#include "toolkit/controllers/FavouriteShows.h"

#include "app/Artwork.h"
#include "libs/datastack/DataStackSaves.h"
#include "libs/datastack/DataStackThreading.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ThreadChecker.h"
#include "toolkit/activity/ShadeBezelActivityView.h"

namespace FavouriteShows {

void setFavourite(Artwork& show, bool favourite, const std::shared_ptr<UIKit::View>& over)
{
    Foundation::checkMainThread();
    if (favourite)
        show.setFavoriteDate(Foundation::Date::now());
    show.setInFavorite(favourite);
    show.setIsWatchLater(favourite);
    DataStackSaves::DS_saveToPersistentStoreAndWait(DataStackThreading::DS_contextForCurrentThread());

    auto confirmation = ShadeBezelActivityView::activityNonIndicatorViewForView(
        over, favourite ? Foundation::localizedString("Added to fav")
                        : Foundation::localizedString("Removed from fav"));
    std::weak_ptr<ShadeActivityView> shown = confirmation;
    Dispatch::Queue::main().after(ConfirmationDuration, [shown] {
        auto confirmation = shown.lock();
        if (confirmation && ShadeActivityView::currentActivityView() == confirmation)
            ShadeBezelActivityView::removeViewAnimated(true);
    });
}

} // namespace FavouriteShows
