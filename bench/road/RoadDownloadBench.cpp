// The episode road's transfer against curl, in the same run, on the in-process demo server: one
// voice-over's files are made 200 MB (--mb=N); the application resolves the episode on the demo
// video site (EpisodeParseOperation: the embed page over TLS, the size probes, the Quality rows)
// and downloads the best quality through the download queue (DownloadModel: the request
// library's transfer into the temporary file, the move into "Artworks", the size check, the
// voice-over marked downloaded); the baseline is `curl -s -o` fetching the same file's bytes
// from the same server. Medians of 3 runs each (--runs=N), alternating. Ours is timed from the
// start of the resolution to the download notification. Prints
//   BENCH road_download ours=<MB/s> curl=<MB/s> ratio=<ours/curl> unit=MB/s peak_rss_mb=<n>
// (goal: ratio >= 0.8), the peak being the process's resident high-water mark during our runs;
// each run's split (resolution, download, curl) goes to standard error.
#include "app/CatalogueModel.h"
#include "app/Episode.h"
#include "bench/common/BenchSupport.h"
#include "bench/road/RoadSteps.h"
#include "demo/DemoServer.h"
#include "demo/VideoSite.h"
#include "libs/datastack/DataStack.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/network/TrustSettings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace Bench;

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "road bench: %s\n", message.c_str());
    std::exit(1);
}

// The curl tool fetching the address into the file; the seconds it took.
double curlSeconds(const std::string& url, const std::string& destination)
{
    ::unlink(destination.c_str());
    auto elapsed = runProgram({"curl", "-s", "-o", destination, url});
    if (!elapsed)
        die("curl failed");
    return *elapsed;
}

// The popup's resolution and the queue's download; the seconds it took.
double oursSeconds(const std::shared_ptr<Episode>& episode, uint64_t expected)
{
    double resolution = 0;
    double elapsed = roadDownloadSeconds(episode, expected, &resolution);
    std::fprintf(stderr, "road bench: resolution %.0f ms, download %.0f ms\n", resolution * 1000,
                 (elapsed - resolution) * 1000);
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments(argc, argv);
    const int runs = arguments.runs(3);
    const auto megabytes = uint64_t(arguments.integer("mb", 200, 8, "size of the voice-over's files in MB"));
    arguments.check();
    const uint64_t size = megabytes * 1000 * 1000;
    auto scratch = scratchFolder("road");
    if (!scratch)
        return 1;
    const std::string root = *scratch;
    auto& files = Foundation::FileManager::defaultManager();
    files.createDirectoryAtPath(root + "/home", true);
    Foundation::Sandbox::setHomeDirectory(root + "/home");

    Demo::DemoServer server;
    Demo::DemoServer::Options options;
    options.shows = 4;
    options.seed = 1;
    options.dataDir = root + "/demo";
    options.largeFileSize = size;
    std::string error;
    auto addresses = server.start(options, &error);
    if (!addresses)
        die("the demo server did not start: " + error);
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({addresses->caFile});
    auto place = server.catalogue().largeFileVoiceOver();
    if (!place)
        die("the demo has no large voice-over");

    CatalogueModel::registerBundleModel();
    DataStack::setupAutoMigratingCoreDataStack();
    auto episode = storeEpisode(*place, addresses->tlsBaseURL);

    // The file the resolution picks (the last usable size), fetched by curl from the same address.
    size_t best = 0;
    for (size_t i = 1; i < place->voiceOver->fileSizes.size(); ++i)
        if (place->voiceOver->fileSizes[i])
            best = i;
    std::string url = Demo::VideoSite::fileURL(addresses->baseURL, *place->voiceOver, best);
    std::string curlFile = root + "/curl.mp4";

    std::vector<double> ours, theirs;
    double peak = 0;
    for (int run = 0; run < runs; ++run) {
        double fetched = curlSeconds(url, curlFile);
        std::fprintf(stderr, "road bench: curl %.0f ms\n", fetched * 1000);
        theirs.push_back(fetched);
        if (fileSize(curlFile) != size)
            die("curl fetched the wrong size");
        ::unlink(curlFile.c_str());
        resetPeakMemory();
        ours.push_back(oursSeconds(episode, size));
        peak = std::max(peak, peakMemoryMb());
    }
    server.stop();
    DataStack::cleanUp();
    files.removeItemAtPath(root);
    double mb = double(size) / 1e6;
    report({.name = "road_download",
            .ours = mb / median(ours),
            .baselineName = "curl",
            .baseline = mb / median(theirs),
            .unit = "MB/s",
            .peakRssMb = peak});
    return 0;
}
