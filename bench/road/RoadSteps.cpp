#include "bench/road/RoadSteps.h"

#include "app/Artwork.h"
#include "app/DownloadModel.h"
#include "app/EpisodeParseOperation.h"
#include "app/Language.h"
#include "app/Quality.h"
#include "bench/common/BenchSupport.h"
#include "demo/VideoSite.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackSaves.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace Bench {

namespace {

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "road: %s\n", message.c_str());
    std::exit(1);
}

} // namespace

std::shared_ptr<Episode> storeEpisode(const Demo::Catalogue::Place& place, const std::string& siteBase)
{
    auto context = DataStackContext::DS_defaultContext();
    auto show = context->insertNewObject<Artwork>(Artwork::EntityName);
    show->setBackendId(int32_t(place.show->id));
    show->setType(1);
    show->setActive(1);
    show->setTitle(place.show->title);
    auto episode = context->insertNewObject<Episode>(Episode::EntityName);
    episode->setParentId(int32_t(place.show->id));
    episode->setSeasonNumber(place.season->number);
    episode->setEpisodeNumber(place.episode->number);
    episode->setLanguagesWasStored(true);
    auto language = context->insertNewObject<Language>(Language::EntityName);
    language->setBackendId(int32_t(place.voiceOver->id));
    language->setArtworkType(1);
    language->setLanguageName("RU");
    language->setIsActive(true);
    language->setVkLink(Demo::VideoSite::embedURL(siteBase, place));
    episode->addLanguagesObject(language);
    DataStackSaves::DS_saveToPersistentStoreAndWait(context);
    return episode;
}

double roadDownloadSeconds(const std::shared_ptr<Episode>& episode, uint64_t expected,
                           double* resolutionSeconds)
{
    auto language = episode->activeLanguages().front();
    std::string path = DownloadModel::downloadedFilePath(1, language->backendId());
    ::unlink(path.c_str());
    bool resolved = false, downloaded = false;
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        kSuccessfulDownloadNotification, {}, [&](const Foundation::Notification&) { downloaded = true; });
    auto queue = Foundation::OperationQueue::create("bench.popup");
    auto start = SteadyClock::now();
    auto operation = std::make_shared<EpisodeParseOperation>(episode, 0);
    operation->setCompletionBlock([&] { Dispatch::Queue::main().async([&] { resolved = true; }); });
    queue->addOperation(operation);
    if (!Foundation::RunLoop::main().runUntil([&] { return resolved; }, std::chrono::minutes(1)))
        die("the resolution did not end");
    if (resolutionSeconds)
        *resolutionSeconds = seconds(start);
    auto qualities = language->sortedQualities();
    if (qualities.empty())
        die("the resolution found no usable file");
    auto best = qualities.back();
    if (!DownloadModel::sharedModel()->addFileToQueue(1, language->backendId(), best->directURL(), "bench",
                                                      "", int64_t(best->fileBytes())))
        die("the queue did not take the file");
    if (!Foundation::RunLoop::main().runUntil([&] { return downloaded; }, std::chrono::minutes(10)))
        die("the download did not end");
    double elapsed = seconds(start);
    if (fileSize(path) != expected)
        die("the downloaded file has the wrong size");
    return elapsed;
}

} // namespace Bench
