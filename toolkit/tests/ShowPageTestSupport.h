// For the tests of what opens a show page (the grid sections of both families, the library,
// the news): a stand-in page installed as a family's page, with a plain view, that records
// every call of the opening order, in order:
//     "setFavMode: 1", "view loaded", "setViewedSeason: 3",
//     "showDetailsForTVShow: <title> (pushed)" (or "(not pushed)"), "updateTVshowInfo"
#pragma once

#include "app/Artwork.h"
#include "toolkit/controllers/ShowPage.h"

#include <memory>
#include <string>
#include <vector>

namespace ShowPageTesting {

inline std::vector<std::string>& showPageLog()
{
    static std::vector<std::string> log;
    return log;
}

// The titles of the shows the pages were given, in order.
inline std::vector<std::string> shownShows()
{
    const std::string call = "showDetailsForTVShow: ";
    std::vector<std::string> titles;
    for (const std::string& entry : showPageLog())
        if (entry.starts_with(call))
            titles.push_back(entry.substr(call.size(), entry.rfind(" (") - call.size()));
    return titles;
}

struct RecordingShowPage : Foundation::Named<RecordingShowPage, "RecordingShowPage", ShowPage> {
    // The real pages' nibs name outlets this stand-in does not have.
    void loadView() override { setView(std::make_shared<UIKit::View>()); }
    void viewDidLoad() override
    {
        ShowPage::viewDidLoad();
        showPageLog().push_back("view loaded");
    }
    void setFavMode(bool favMode) override
    {
        showPageLog().push_back("setFavMode: " + std::to_string(favMode));
    }
    void setViewedSeason(const Foundation::Value& season) override
    {
        showPageLog().push_back("setViewedSeason: " + season.description());
    }
    void showDetailsForTVShow(const std::shared_ptr<Artwork>& show) override
    {
        showPageLog().push_back("showDetailsForTVShow: " + show->title() +
                                (navigationController() ? " (pushed)" : " (not pushed)"));
    }
    void updateTVshowInfo() override { showPageLog().push_back("updateTVshowInfo"); }
};

inline void installShowPage(DeviceFamily::Kind family)
{
    ShowPage::setMaker(family, [] { return std::make_shared<RecordingShowPage>(); });
}

} // namespace ShowPageTesting
