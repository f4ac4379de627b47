// What the performance agent costs the application's traffic, in the same run, sides taking
// turns: with the agent started (connected to the demo server's collector, its hooks on the
// request library and the URL loading installed, its harvest timer running) against the same
// work with the agent destroyed (every hook back to the class's own). Prints
//   BENCH drovane_road ours=<MB/s> no_agent=<MB/s> ratio=<ours/no_agent> unit=MB/s
//       the episode road's download: the best quality of one voice-over (--mb=N, 200 MB by
//       default) resolved on the demo video site and downloaded through the download queue;
//   BENCH drovane_requests ours=<requests/s> no_agent=<requests/s> ratio=... unit=requests/s
//       1,000 small GETs (--requests=N) of the request library, one after the other, against a
//       loopback server.
// Goal for both: ratio >= 0.95.
#include "app/AppClasses.h"
#include "app/CatalogueModel.h"
#include "bench/common/BenchSupport.h"
#include "bench/road/RoadSteps.h"
#include "demo/DemoServer.h"
#include "libs/datastack/DataStack.h"
#include "libs/http/HttpRequest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/network/TrustSettings.h"
#include "platform/runtime/FoundationClasses.h"
#include "sdk/drovane/DrovaneAgentInternal.h"
#include "sdk/drovane/DrovaneInternalUtils.h"
#include "testing/HttpServer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace Bench;

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "drovane bench: %s\n", message.c_str());
    std::exit(1);
}

// A main bundle with an identity for the agent to connect with.
void useBundle(const std::string& folder)
{
    Foundation::FileManager::defaultManager().createDirectoryAtPath(folder, true);
    std::ofstream(folder + "/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleDisplayName</key><string>Kelmora</string>"
           "<key>CFBundleShortVersionString</key><string>2.5</string>"
           "<key>CFBundleIdentifier</key><string>ru.kelmora.Bench</string></dict></plist>\n";
    Foundation::Bundle::setMainBundlePath(folder);
}

class Agent {
public:
    explicit Agent(std::string collectorHost) : m_host(std::move(collectorHost)) {}

    // Runs `work` with the agent started and measuring; destroys it afterwards.
    double with(const std::function<double()>& work)
    {
        DrovaneAgentInternal::startWithApplicationToken("AA0123456789abcdef0123456789abcdef01234567", m_host,
                                                        true);
        auto agent = DrovaneAgentInternal::sharedInstance();
        if (!agent || !agent->isConnected())
            die("the agent did not connect");
        double figure = work();
        uint32_t measured = agent->lifetimeRequestCount();
        agent->destroyAgent();
        if (measured == 0)
            die("the agent measured nothing");
        return figure;
    }

private:
    std::string m_host;
};

// `count` small GETs of the request library, one after the other; seconds.
double requestsSeconds(const Testing::HttpServer& server, int count)
{
    int finished = 0;
    int failed = 0;
    std::function<void()> next;
    std::shared_ptr<HttpRequest> current;
    int started = 0;
    next = [&] {
        if (started >= count)
            return;
        auto request = HttpRequest::requestWithURL(
            Foundation::URL::fromString(server.url("/small/" + std::to_string(started++))));
        request->setCompletionBlock([&] {
            ++finished;
            next();
        });
        request->setFailedBlock([&] { ++failed; });
        current = request;
        request->startAsynchronous();
    };
    auto start = SteadyClock::now();
    next();
    Foundation::RunLoop::main().runUntil([&] { return finished + failed >= count; }, std::chrono::minutes(5));
    double elapsed = seconds(start);
    if (finished != count)
        die("small requests failed");
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments(argc, argv);
    const int runs = arguments.runs(3);
    const auto megabytes = uint64_t(arguments.integer("mb", 200, 8, "size of the voice-over's files in MB"));
    const int count = int(arguments.integer("requests", 1000, 10, "small requests per run"));
    arguments.check();
    const uint64_t size = megabytes * 1000 * 1000;
    auto scratch = scratchFolder("drovane");
    if (!scratch)
        return 1;
    const std::string root = *scratch;
    auto& files = Foundation::FileManager::defaultManager();
    files.createDirectoryAtPath(root + "/home", true);
    Foundation::Sandbox::setHomeDirectory(root + "/home");
    useBundle(root + "/bundle");
    App::registerClasses();
    Runtime::registerFoundationClasses();
    DrovaneInternalUtils::setCarrierCheckHost("127.0.0.1");
    DrovaneAgentInternal::engageTestMode();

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
    Agent agent(server.videoSiteHost());

    Comparison road = compare(
        runs,
        [&] { return agent.with([&] { return double(size) / 1e6 / roadDownloadSeconds(episode, size); }); },
        [&] { return double(size) / 1e6 / roadDownloadSeconds(episode, size); });
    report({.name = "drovane_road", .baselineName = "no_agent", .unit = "MB/s"}, road);

    Testing::HttpServer small;
    small.onPrefix("GET", "/small/", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("{\"ok\":true}", "application/json");
    });
    small.start();
    Comparison requests = compare(
        runs, [&] { return agent.with([&] { return count / requestsSeconds(small, count); }); },
        [&] { return count / requestsSeconds(small, count); });
    report({.name = "drovane_requests", .baselineName = "no_agent", .unit = "requests/s"}, requests);

    small.stop();
    server.stop();
    DataStack::cleanUp();
    files.removeItemAtPath(root);
    return 0;
}
