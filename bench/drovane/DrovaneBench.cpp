// What the performance agent costs the application's traffic, in the same run, sides taking
// turns: with the agent started (connected to the demo server's collector, its hooks on the
// request library and the URL loading installed, its harvest timer running) against the same
// work with the agent destroyed (every hook back to the class's own). Prints
//   BENCH drovane_road ours=<MB/s> no_agent=<MB/s> ratio=<ours/no_agent> unit=MB/s
//       the episode road's download: the best quality of one voice-over (--mb=N, 200 MB by
//       default) resolved on the demo video site and downloaded through the download queue;
//   BENCH drovane_requests ours=<requests/s> no_agent=<requests/s> ratio=... unit=requests/s
//       1,000 small GETs (--requests=N) of the request library a side, one after the other,
//       against a loopback server in this process, in 10 blocks a side (--blocks=N) that take
//       turns with the other side's; a side's figure is the rate of its median request (see
//       compareRequests);
//   BENCH drovane_requests_cpu ours=<requests/cpu_s> no_agent=<requests/cpu_s> ratio=...
//       the same requests counted in the processor time of the whole process (the request's
//       thread, the main thread, the server's threads and the agent's drain), all of them.
// The side with the agent ends its run by handing the agent's waiting notices to its intake,
// so what the agent does for the run's requests is inside the run's figures.
// --only=road or --only=requests runs one comparison alone (for a profile, say).
// Goal for all: ratio >= 0.95.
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

#include <algorithm>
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

// One run of the small requests: its wall time and the processor time of the whole process,
// in seconds.
struct RequestsRun {
    double wall = 0;
    double cpu = 0;
};

// `count` small GETs of the request library, one after the other (each started by the one
// before it as it completes); `finish` runs after the last has completed, inside the run. The
// wall time each request took, from the completion of the one before it (or the run's start)
// to its own, is appended to `times`.
RequestsRun requestsRun(const Testing::HttpServer& server, int count, const std::function<void()>& finish,
                        std::vector<double>& times)
{
    int finished = 0;
    int failed = 0;
    std::function<void()> next;
    std::shared_ptr<HttpRequest> current;
    int started = 0;
    auto start = SteadyClock::now();
    auto last = start;
    next = [&] {
        if (started >= count)
            return;
        auto request = HttpRequest::requestWithURL(
            Foundation::URL::fromString(server.url("/small/" + std::to_string(started++))));
        request->setCompletionBlock([&] {
            auto now = SteadyClock::now();
            times.push_back(std::chrono::duration<double>(now - last).count());
            last = now;
            ++finished;
            next();
        });
        request->setFailedBlock([&] { ++failed; });
        current = request;
        request->startAsynchronous();
    };
    start = last = SteadyClock::now();
    double cpuStart = processCpuSeconds();
    next();
    Foundation::RunLoop::main().runUntil([&] { return finished + failed >= count; }, std::chrono::minutes(5));
    if (finish)
        finish();
    RequestsRun run{seconds(start), processCpuSeconds() - cpuStart};
    if (finished != count)
        die("small requests failed");
    return run;
}

// The agent's notices still waiting for their batch, handed to its intake now.
void drainAgent()
{
    if (auto agent = DrovaneAgentInternal::sharedInstance())
        agent->lifetimeRequestCount();
}

// A pause before a block's clock starts, the main loop running: what the last block, or the
// agent's start or end, left for the main loop and for the other threads (the collector's
// side of the agent's connection closing, the harvest timer's thread starting or ending) is
// done before it, so a block counts the requests' work and not the start's.
void settle()
{
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(20));
}

// Each side's requests/s round by round: over the wall time of the round's median request,
// and over the process's processor time for all the round's requests.
struct RequestsComparison {
    Comparison wall;
    Comparison processor;
};

// `runs` rounds of `count` requests a side. A round's requests go in `blocks` blocks a side,
// the agent's and the plain ones taking turns (the side that begins alternates too): a burst
// of other work on the machine that lasts longer than a block falls on both sides of the
// round alike rather than on whichever side happened to run through it. Each of the agent's
// blocks is one agent, started before the block's clock starts and destroyed after it stops.
//
// A side's wall figure for the round is its median request's time. The requests hop between
// threads (the main thread, the request's own, the server's) several times each, and on a
// busy machine every hop may wait for a processor: a few requests of a round take many times
// the others' time, and a total over all of them moves with those waits far more than with
// what either side does. The median request is what a request costs when the machine lets it
// run; the processor figure keeps the total, which those waits do not enter.
//
// Like compare(), a comparison whose first round is short takes at least MinShortRuns rounds.
RequestsComparison compareRequests(Agent& agent, const Testing::HttpServer& server, int runs, int count,
                                   int blocks)
{
    RequestsComparison c;
    std::vector<double> oursTimes;
    std::vector<double> plainTimes;
    for (int round = 0; round < runs; ++round) {
        RequestsRun ours;
        RequestsRun plain;
        oursTimes.clear();
        plainTimes.clear();
        for (int block = 0; block < blocks; ++block) {
            const int size = (block + 1) * count / blocks - block * count / blocks;
            auto withAgent = [&] {
                agent.with([&] {
                    settle();
                    RequestsRun run = requestsRun(server, size, drainAgent, oursTimes);
                    ours.wall += run.wall;
                    ours.cpu += run.cpu;
                    return 0.0;
                });
            };
            auto withoutAgent = [&] {
                settle();
                RequestsRun run = requestsRun(server, size, {}, plainTimes);
                plain.wall += run.wall;
                plain.cpu += run.cpu;
            };
            if ((round + block) % 2 == 0) {
                withAgent();
                withoutAgent();
            } else {
                withoutAgent();
                withAgent();
            }
        }
        c.wall.ours.push_back(1 / median(oursTimes));
        c.wall.baseline.push_back(1 / median(plainTimes));
        c.processor.ours.push_back(count / ours.cpu);
        c.processor.baseline.push_back(count / plain.cpu);
        if (round == 0 && std::max(ours.wall, plain.wall) < ShortRunSeconds)
            runs = std::max(runs, MinShortRuns);
    }
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments(argc, argv);
    const int runs = arguments.runs(3);
    const auto megabytes = uint64_t(arguments.integer("mb", 200, 8, "size of the voice-over's files in MB"));
    const int count = int(arguments.integer("requests", 1000, 10, "small requests per run"));
    const int blocks = int(arguments.integer("blocks", 10, 1, "blocks a side of each round of small requests"));
    const std::string only = arguments.text("only", "", "run one comparison alone: road or requests");
    arguments.check();
    if (!only.empty() && only != "road" && only != "requests")
        die("--only takes road or requests");
    if (blocks > count)
        die("--blocks cannot be more than --requests");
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

    if (only != "requests") {
        Comparison road = compare(
            runs,
            [&] { return agent.with([&] { return double(size) / 1e6 / roadDownloadSeconds(episode, size); }); },
            [&] { return double(size) / 1e6 / roadDownloadSeconds(episode, size); });
        report({.name = "drovane_road", .baselineName = "no_agent", .unit = "MB/s"}, road);
    }

    Testing::HttpServer small;
    small.onPrefix("GET", "/small/", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("{\"ok\":true}", "application/json");
    });
    small.start();
    if (only != "road") {
        RequestsComparison requests = compareRequests(agent, small, runs, count, blocks);
        report({.name = "drovane_requests", .baselineName = "no_agent", .unit = "requests/s"}, requests.wall);
        report({.name = "drovane_requests_cpu", .baselineName = "no_agent", .unit = "requests/cpu_s"},
               requests.processor);
    }

    small.stop();
    server.stop();
    DataStack::cleanUp();
    files.removeItemAtPath(root);
    return 0;
}
