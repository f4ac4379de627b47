// Scrolling the catalogue grid of 10,000 shows (--shows=N) from top to bottom, one screen a
// step, on the tablet in portrait: the catalogue section (TVShowSection) serves rows of four
// poster tiles from its fetched-results controller over the store, and each tile loads its
// poster through the image cache from the in-process demo server. Ours waits at every step
// until the posters of the rows in view are shown (downloaded, decoded, cached in memory and
// on disk), as a person scrolling sees them; the baseline scrolls the same table over the
// same number of shows without poster addresses, so its tiles show their stand-in at once.
// Each run starts with an empty image cache; figures are the median of 3 runs (--runs=N) in
// milliseconds per row. Memory must stay flat however many posters went by: the line adds how
// much the resident size grew from the first screen to the last with posters in the first
// run (the memory cache filling up to its bound, and the shows coming into memory as they
// scroll by) and at most in a later run (over shows already in memory, an emptied cache
// refilling), and the requests the server answered per run. Prints
//   BENCH ui_grid_scroll ours=<ms/row> no_images=<ms/row> ratio=<ours/no_images> unit=ms/row
//         peak_rss_mb=<n> first_rss_growth_mb=<n> later_rss_growth_mb=<n> poster_requests=<n>
#include "bench/common/BenchSupport.h"
#include "bench/ui/UiBenchHome.h"

#include "app/Artwork.h"
#include "app/CatalogueModel.h"
#include "demo/DemoServer.h"
#include "demo/Documents.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackSaves.h"
#include "platform/coredata/Predicate.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Window.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/activity/ActivityIndicatorView.h"
#include "toolkit/cells/TVShowSection.h"
#include "toolkit/images/WebImageCache.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr CoreGraphics::Rect Screen{0, 0, 768, 1024};
// Shows without posters are stored under identifiers from here on.
constexpr int64_t NoImagesFrom = 100'000'000;

[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "ui_grid_scroll: %s\n", why.c_str());
    std::exit(1);
}

// The catalogue's shows twice: with their posters' addresses on the server, and without.
void storeShows(const Demo::Catalogue& catalogue, const std::string& base)
{
    auto context = DataStackContext::DS_defaultContext();
    for (const auto& show : catalogue.shows()) {
        for (bool images : {true, false}) {
            auto artwork = context->insertNewObject<Artwork>(Artwork::EntityName);
            artwork->setBackendId(int32_t(images ? show.id : NoImagesFrom + show.id));
            artwork->setType(1);
            artwork->setActive(1);
            artwork->setTitle(show.title);
            artwork->setRating(int32_t(show.id));
            artwork->setPoster(images ? Demo::Documents::posterURL(base, show.id) : "");
        }
    }
    DataStackSaves::DS_saveToPersistentStoreAndWait(context);
}

// Whether a poster tile in view still waits for its poster.
bool waitingForPosters(UIKit::TableView& table)
{
    for (const auto& cell : table.visibleCells())
        for (const auto& tile : cell->subviews()) {
            auto poster = std::dynamic_pointer_cast<ArtworkView>(tile);
            if (!poster || poster->isHidden())
                continue;
            if (auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(poster->indicatorView());
                spinner && spinner->isAnimating())
                return true;
        }
    return false;
}

struct Scroll {
    double msPerRow = 0;
    double growthMb = 0;
};

// Shows the shows of one kind and scrolls them from top to bottom, a screen a step, each step
// until no tile in view waits for its poster.
Scroll scroll(TVShowSection& section, UIKit::TableView& table, bool images)
{
    auto controller = section.fetchController();
    controller->fetchRequest()->setPredicate(CoreData::Predicate::predicateWithFormat(
        images ? "(type == 1) AND (backendId < %d)" : "(type == 1) AND (backendId >= %d)", NoImagesFrom));
    if (!controller->performFetch())
        die("the shows cannot be fetched");
    table.setContentOffset({0, 0});
    table.reloadData();
    const int rows = table.numberOfRowsInSection(0);
    auto settle = [&] {
        if (!Foundation::RunLoop::main().runUntil([&] { return !waitingForPosters(table); },
                                                  std::chrono::seconds(30)))
            die("posters did not arrive");
    };

    auto start = Bench::SteadyClock::now();
    table.layoutIfNeeded();
    settle();
    double firstScreenMb = Bench::statusMb("VmRSS:");
    const double height = table.contentSize().height;
    for (double y = Screen.height(); y < height; y += Screen.height()) {
        table.setContentOffset({0, std::min(y, height - Screen.height())});
        table.layoutIfNeeded();
        settle();
    }
    Scroll result;
    result.msPerRow = Bench::seconds(start) * 1e3 / rows;
    result.growthMb = Bench::statusMb("VmRSS:") - firstScreenMb;
    if (table.indexPathsForVisibleRows().back().row != rows - 1)
        die("the grid did not reach its last row");
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    const int runs = arguments.runs(3);
    const int shows = int(arguments.integer("shows", 10000, 100, "shows in the catalogue"));
    arguments.check();

    const std::string scratch = UiBench::tabletHome("ui_grid_scroll");
    auto& files = Foundation::FileManager::defaultManager();
    Toolkit::registerClasses();

    Demo::DemoServer server;
    Demo::DemoServer::Options options;
    options.shows = shows;
    options.dataDir = scratch + "/demo";
    std::string error;
    auto addresses = server.start(options, &error);
    if (!addresses)
        die("the demo server did not start: " + error);
    std::atomic<int> posterRequests{0};
    auto counting = Foundation::addLogObserver([&](const std::string& line) {
        if (line.find(Demo::Documents::PosterPath) != std::string::npos)
            ++posterRequests;
    });

    CatalogueModel::registerBundleModel();
    DataStack::setupAutoMigratingCoreDataStack();
    storeShows(server.catalogue(), addresses->baseURL);

    auto screen = std::make_shared<ViewControllerExtended>();
    screen->setOrientation(1);
    auto window = std::make_shared<UIKit::Window>(Screen);
    auto table = Foundation::Object::create<UIKit::TableView>(Screen);
    table->setSeparatorStyle(UIKit::TableViewCellSeparatorStyle::None);
    window->addSubview(table);
    window->makeKeyAndVisible();
    auto section = TVShowSection::create(table, nullptr, screen);

    auto cache = WebImageCache::sharedImageCache();
    std::vector<double> oursMs, noImagesMs;
    double firstGrowthMb = 0, laterGrowthMb = 0;
    int requests = 0;
    for (int run = 0; run < runs; ++run) {
        cache->clearMemory();
        cache->clearDisk();
        Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
        // Each side goes first every other run.
        for (bool images : {run % 2 == 0, run % 2 != 0}) {
            int before = posterRequests;
            Scroll result = scroll(*section, *table, images);
            (images ? oursMs : noImagesMs).push_back(result.msPerRow);
            if (!images)
                continue;
            requests = posterRequests - before;
            if (run == 0)
                firstGrowthMb = result.growthMb;
            else
                laterGrowthMb = std::max(laterGrowthMb, result.growthMb);
        }
    }
    Foundation::removeLogObserver(counting);
    section.reset();
    window.reset();
    server.stop();
    DataStack::cleanUp();
    files.removeItemAtPath(scratch);
    Bench::report({.name = "ui_grid_scroll",
                   .ours = Bench::median(oursMs),
                   .baselineName = "no_images",
                   .baseline = Bench::median(noImagesMs),
                   .unit = "ms/row",
                   .peakRssMb = Bench::peakRssMb(),
                   .extras = {{"first_rss_growth_mb", firstGrowthMb},
                              {"later_rss_growth_mb", laterGrowthMb},
                              {"poster_requests", requests}}});
    return 0;
}
