// The page of one TV show as the grid sections open it for a tapped show: a screen that takes,
// in the opening order, its favourites mode, the season to view, the show and a refresh of the
// show's details. Each family's page derives from it (TVShowItemViewController_iPad,
// TVShowItemViewController_iPhone), and each family's screens install the maker of their page
// when they register their classes: the toolkit's grid sections open the tablet's page, the
// phone's sections the phone's. A test installs a stand-in the same way.
//
//     ShowPage::setMaker(DeviceFamily::Kind::Tablet,
//                        [] { return std::make_shared<TVShowItemViewController_iPad>(); });
//     auto page = ShowPage::make(DeviceFamily::Kind::Tablet);
//
// A family whose page was never installed is a program built wrong, not a state to live with
// (its grids would take taps and open nothing): make raises. Main-thread objects.
#pragma once

#include "app/DeviceFamily.h"
#include "platform/foundation/Value.h"
#include "toolkit/controllers/ViewControllerExtended.h"

#include <functional>
#include <memory>

class Artwork;

class ShowPage : public ViewControllerExtended {
public:
    using Maker = std::function<std::shared_ptr<ShowPage>()>;

    using ViewControllerExtended::ViewControllerExtended;

    // The family's page maker from now on (an empty one takes it back).
    static void setMaker(DeviceFamily::Kind kind, Maker maker);
    // A new page of the family; raises NSInternalInconsistencyException while none is installed.
    static std::shared_ptr<ShowPage> make(DeviceFamily::Kind kind);

    // setFavMode: opened from the favourites, the page leaves when the show stops being one.
    virtual void setFavMode(bool favMode) = 0;
    // setViewedSeason: the season to show (a number; null shows season 1).
    virtual void setViewedSeason(const Foundation::Value& season) = 0;
    // showDetailsForTVShow: makes the show the page's show and fills the page; nothing for none.
    virtual void showDetailsForTVShow(const std::shared_ptr<Artwork>& show) = 0;
    // updateTVshowInfo: asks the server for the season's details unless they are fresh.
    virtual void updateTVshowInfo() = 0;
};
