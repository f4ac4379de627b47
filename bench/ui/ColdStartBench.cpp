// The application's cold start: the `kelmora` program launched on a fresh home against the demo
// server (500 shows, --shows=N) until its first catalogue screen is drawn, that is until the
// catalogue's grid shows the first show of the server's catalogue (the catalogue sorts by
// rating) that the seed store the bundle carries lacks, and a picture of the screen has been
// written. On a fresh home this takes the copy of the bundle's
// seed store and the whole first update: the settings, the archive's date and download,
// unpacking and importing every genre and show, and the grid refilled from the store. The baseline is a warm
// start: the same program launched again on the same home, which finds the catalogue imported and draws it
// from the store. A script's `await` counts only what a person can see, and the launch splash is an
// opaque black view over the catalogue until its fade starts, 1.7 s after the launch put it up (then
// it fades over 1.0 s and leaves at 2.9 s), so both sides include that hold: the update, which runs
// beneath the splash, shows in the figures only once it takes longer than the hold. The demo server
// runs in this process, so neither side pays for making its data. Figures are the median of 5 runs
// (--runs=N), in seconds from the launch, with the spread of the cold/warm ratio of one run's pair.
// Prints
//   BENCH ui_cold_start ours=<s> warm_start=<s> ratio=<ours/warm_start> unit=s ratio_min=<r> ratio_max=<r>
#include "bench/common/BenchSupport.h"

#include "demo/DemoServer.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "ui_cold_start: %s\n", why.c_str());
    std::exit(1);
}

// Launches the program and answers the seconds until it printed a line holding `marker`;
// nothing when it never did or did not exit with 0.
std::optional<double> secondsUntilLine(const std::vector<std::string>& arguments, const std::string& marker)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    auto start = Bench::SteadyClock::now();
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::optional<double> seen;
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
        if (!seen && text.find(marker) != std::string::npos)
            seen = Bench::seconds(start);
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return seen;
}

// The title of the show the grid lists first among those the bundle's seed store lacks (the
// first 40 shows of the default catalogue), so that it shows only once the update has run.
std::string firstTitleFromServer(const Demo::Catalogue& served)
{
    const Demo::Catalogue seed(Demo::Catalogue::Parameters{.showCount = 40});
    std::set<std::string> seedTitles;
    for (const auto& show : seed.shows())
        seedTitles.insert(show.title);
    std::vector<const Demo::Catalogue::Show*> listed;
    for (const auto& show : served.shows())
        if (show.active)
            listed.push_back(&show);
    std::sort(listed.begin(), listed.end(), [](const auto* a, const auto* b) {
        int ra = std::stoi(a->rating), rb = std::stoi(b->rating);
        return ra != rb ? ra > rb : a->title < b->title;
    });
    // Within the first screen of the tablet's grid.
    for (size_t i = 0; i < std::min<size_t>(listed.size(), 12); ++i)
        if (!seedTitles.count(listed[i]->title))
            return listed[i]->title;
    die("the first screen holds only shows the seed store has");
}

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    const int runs = arguments.runs(5);
    const int shows = int(arguments.integer("shows", 500, 10, "shows in the catalogue"));
    arguments.check();

    auto scratch = Bench::scratchFolder("ui_cold_start");
    if (!scratch)
        die("no scratch folder");
    Foundation::setLogToStderr(false);
    Demo::DemoServer server;
    Demo::DemoServer::Options options;
    options.shows = shows;
    options.dataDir = *scratch + "/demo";
    std::string error;
    auto addresses = server.start(options, &error);
    if (!addresses)
        die("the demo server did not start: " + error);

    const std::string script = *scratch + "/first-screen.txt";
    if (!Foundation::Data::fromString("await " + firstTitleFromServer(server.catalogue()) +
                                      "\nsnapshot first\n")
             .writeToFile(script, true))
        die("cannot write the script");

    auto& files = Foundation::FileManager::defaultManager();
    Bench::Comparison pairs;
    std::vector<double>& cold = pairs.ours;
    std::vector<double>& warm = pairs.baseline;
    for (int run = 0; run < runs; ++run) {
        std::string home = *scratch + "/home-" + std::to_string(run);
        std::vector<std::string> launch = {
            KELMORA_PROGRAM, "--home",   home,   "--server",   addresses->baseURL, "--device",
            "ipad",          "--script", script, "--snapshot", *scratch + "/shots"};
        for (std::vector<double>* side : {&cold, &warm}) {
            auto took = secondsUntilLine(launch, "/first.png");
            if (!took)
                die(std::string("the ") + (side == &cold ? "cold" : "warm") +
                    " launch did not draw the catalogue");
            side->push_back(*took);
        }
        files.removeItemAtPath(home);
    }
    server.stop();
    files.removeItemAtPath(*scratch);
    Bench::report({.name = "ui_cold_start", .baselineName = "warm_start", .unit = "s"}, pairs);
    return 0;
}
