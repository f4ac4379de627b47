// A keystroke in the catalogue's search field over 10,000 shows (--shows=N), on the tablet in
// portrait: the tablet family's interface as the application shows it, the catalogue at the
// root of tab 0, the shows in the store as an import leaves them (without poster addresses, so
// the tiles show their stand-in at once and no download is measured). Each keystroke is typed
// through the touch driver into the search field; it counts until the grid has been refetched
// with the new text, laid out and the whole screen painted. The queries are the first four
// letters of a few shows' titles, typed a letter at a time and then deleted a letter at a time.
// The screen is painted once before the first keystroke, as the launch shows it: no one types
// into a field that was never on the screen, and the process's first picture (font set-up, the
// first touch of the screen's pixels) belongs to the launch, not to a keystroke.
// The baseline is the fetch alone: the same predicate and sort run on the store for the same
// texts. Figures are the median over every keystroke of 3 runs (--runs=N), in milliseconds.
// Prints
//   BENCH ui_search_keystroke ours=<ms> fetch_only=<ms> ratio=<ours/fetch_only> unit=ms
//         keystrokes=<n> slowest_ms=<n> ratio_min=<v> ratio_max=<v>   (the spread over keystrokes)
#include "bench/common/BenchSupport.h"
#include "bench/ui/UiBenchHome.h"

#include "app/Artwork.h"
#include "app/CatalogueModel.h"
#include "app/DeviceFamily.h"
#include "app/TVShowFilterModel.h"
#include "demo/Catalogue.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackSaves.h"
#include "platform/coredata/FetchRequest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/String.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/ScreensIPadClasses.h"
#include "screens/ipad/TVshowsViewController_iPad.h"
#include "screens/ipad/TabBarController_iPad.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "ui_search_keystroke: %s\n", why.c_str());
    std::exit(1);
}

void storeShows(const Demo::Catalogue& catalogue)
{
    auto context = DataStackContext::DS_defaultContext();
    for (const auto& show : catalogue.shows()) {
        auto artwork = context->insertNewObject<Artwork>(Artwork::EntityName);
        artwork->setBackendId(int32_t(show.id));
        artwork->setType(1);
        artwork->setActive(show.active ? 1 : 0);
        artwork->setTitle(show.title);
        artwork->setRating(std::stoi(show.rating));
    }
    DataStackSaves::DS_saveToPersistentStoreAndWait(context);
}

// The first `letters` letters of a text (whole UTF-8 characters).
std::string prefix(const std::string& text, size_t letters)
{
    size_t at = 0;
    for (size_t n = 0; n < letters && at < text.size(); ++n)
        do
            ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    return text.substr(0, at);
}

// The texts the field holds after each keystroke of typing the query and deleting it again.
std::vector<std::string> fieldTexts(const std::string& query)
{
    std::vector<std::string> texts;
    size_t letters = 0;
    while (prefix(query, letters) != query)
        texts.push_back(prefix(query, ++letters));
    while (letters > 0)
        texts.push_back(prefix(query, --letters));
    return texts;
}

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    const int runs = arguments.runs(3);
    const int shows = int(arguments.integer("shows", 10000, 100, "shows in the catalogue"));
    arguments.check();

    const std::string scratch = UiBench::tabletHome("ui_search_keystroke");
    auto& files = Foundation::FileManager::defaultManager();
    Screens_iPad::registerClasses();

    Demo::Catalogue::Parameters parameters;
    parameters.showCount = shows;
    const Demo::Catalogue catalogue(parameters);
    CatalogueModel::registerBundleModel();
    DataStack::setupAutoMigratingCoreDataStack();
    storeShows(catalogue);

    // The family's interface in the key window, as the launch shows it.
    auto tablet = std::make_shared<DeviceFamily_iPad>();
    DeviceFamily::setCurrent(tablet);
    auto window = std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    window->setBackgroundColor(UIKit::Color::blackColor());
    tablet->setupAppearance();
    window->setRootViewController(tablet->rootViewController());
    window->makeKeyAndVisible();
    UIKit::TouchDriver driver;
    driver.runUntilIdle();
    auto tab = std::dynamic_pointer_cast<UIKit::NavigationController>(
        tablet->tabBarController_iPad()->viewControllers().at(0));
    auto screen =
        tab ? std::dynamic_pointer_cast<TVshowsViewController_iPad>(tab->viewControllers().front()) : nullptr;
    if (!screen || !screen->searchTextField())
        die("the catalogue screen has no search field");
    if (!driver.tapLabel("search field").ok)
        die("the search field cannot be tapped");
    // The screen as the launch shows it, with the keyboard up.
    window->layoutIfNeeded();
    if (!UIKit::Painter::renderScreen(window))
        die("the screen cannot be painted");

    std::vector<std::string> queries;
    for (size_t i = 0; i < catalogue.shows().size(); i += catalogue.shows().size() / 4)
        queries.push_back(Foundation::lowercase(prefix(catalogue.shows()[i].title, 4)));

    auto filter = TVShowFilterModel::sharedInstance();
    auto context = DataStackContext::DS_defaultContext();
    std::vector<double> oursMs, fetchMs;
    for (int run = 0; run < runs; ++run) {
        for (const std::string& query : queries) {
            std::string before;
            for (const std::string& text : fieldTexts(query)) {
                auto start = Bench::SteadyClock::now();
                auto typed = text.size() > before.size() ? driver.typeText(text.substr(before.size()))
                                                         : driver.deleteBackward();
                if (!typed.ok)
                    die("a keystroke failed: " + typed.message);
                window->layoutIfNeeded();
                auto picture = UIKit::Painter::renderScreen(window);
                oursMs.push_back(Bench::seconds(start) * 1e3);
                if (!picture || screen->searchTextField()->text() != text)
                    die("the keystroke did not reach the field");
                before = text;

                auto request = CoreData::FetchRequest::fetchRequestWithEntityName(Artwork::EntityName);
                start = Bench::SteadyClock::now();
                request->setPredicate(filter->fetchPredicateWithSearchText(text));
                request->setSortDescriptors(filter->fetchSortDescriptors());
                auto found = context->fetchObjects(*request);
                fetchMs.push_back(Bench::seconds(start) * 1e3);
                if (!found)
                    die("the fetch failed");
            }
        }
    }
    const double slowest = *std::max_element(oursMs.begin(), oursMs.end());
    const size_t keystrokes = oursMs.size();
    screen.reset();
    tab.reset();
    window.reset();
    DeviceFamily::setCurrent(nullptr);
    tablet.reset();
    DataStack::cleanUp();
    files.removeItemAtPath(scratch);
    // The spread pairs each keystroke with its own fetch.
    Bench::report({.name = "ui_search_keystroke",
                   .baselineName = "fetch_only",
                   .unit = "ms",
                   .peakRssMb = Bench::peakRssMb(),
                   .extras = {{"keystrokes", double(keystrokes)}, {"slowest_ms", slowest}}},
                  Bench::Comparison{oursMs, fetchMs});
    return 0;
}
