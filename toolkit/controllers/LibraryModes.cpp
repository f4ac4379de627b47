#include "toolkit/controllers/LibraryModes.h"

#include "app/MyMoviesFilterModel.h"
#include "platform/foundation/Bundle.h"

namespace LibraryModes {

int32_t current()
{
    return MyMoviesFilterModel::sharedInstance()->currentMyMoviesFilter();
}

void store(int32_t mode)
{
    MyMoviesFilterModel::sharedInstance()->updateSelectedFilter(mode);
}

void titleFilterButtons(const std::shared_ptr<UIKit::Button>& tvShows,
                        const std::shared_ptr<UIKit::Button>& files)
{
    if (tvShows)
        tvShows->setTitle(Foundation::localizedString("TV shows"), UIKit::ControlStateNormal);
    if (files)
        files->setTitle(Foundation::localizedString("Downloaded files"), UIKit::ControlStateNormal);
}

void updateFilterButtons(const std::shared_ptr<UIKit::Button>& tvShows,
                         const std::shared_ptr<UIKit::Button>& files)
{
    const bool filesShown = current() == Files;
    if (tvShows) {
        tvShows->setEnabled(filesShown);
        tvShows->setHighlighted(false);
    }
    if (files) {
        files->setEnabled(!filesShown);
        files->setHighlighted(false);
    }
}

} // namespace LibraryModes
