// The application shell: reads the command line (ShellOptions), checks the script and makes the
// snapshot folder, opens the app home (AppHome: made when missing, checked, and locked for this
// process), sets up the device profile and the bundle, starts the built-in demo server
// in-process at the home's address (DemoServerAddress; unless --server names another server,
// which it asks beside the launch whether it answers: ServerCheck), hands every part the one set
// of endpoints for that server (Endpoints), then launches the application (UIApplication with the
// application's delegate) and runs its main loop, for --for SECONDS, until the headless job
// (--until-catalogue) ends, through a script of actions (--script), in a desktop window until it
// is closed (--window), or until interrupted, with pictures and dumps of the screen (--snapshot),
// in place of the family's root with one of the test screens (--screen NAME, TestScreens.h);
// --tour instead walks the main road step by step (TourJob). Every alert shown is written out
// (ShellFamily). See README.
#include "AppHome.h"
#include "CatalogueJob.h"
#include "DemoServerAddress.h"
#include "Endpoints.h"
#include "FirstUpdateFailure.h"
#include "ServerCheck.h"
#include "ShellApplicationDelegate.h"
#include "ShellFamily.h"
#include "ShellOptions.h"
#include "ShellScript.h"
#include "ShellTermination.h"
#include "ShellWindow.h"
#include "TestScreens.h"
#include "TourJob.h"
#include "ZorvelAdsScreen.h"
#include "app/AppDelegate.h"
#include "app/AppParts.h"
#include "demo/DemoServer.h"
#include "demo/drovane/Collector.h"
#include "platform/foundation/AddressSanitizer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/ProcessorWait.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedHeap.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runtime/FoundationClasses.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/EventStore.h"
#include "platform/services/IdentifierManager.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/system/Crypto.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/View.h"
#include "toolkit/ToolkitClasses.h"
#include "toolkit/ToolkitParts.h"

#include <sys/stat.h>
#include <unistd.h>

#if KELMORA_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Foundation;

namespace {

// The headless job's time-out when --for does not give one.
constexpr std::chrono::seconds DefaultJobTimeLimit{120};
// How long a run that only takes pictures waits for the launch splash to leave (it leaves
// 2.9 s after the launch by the clock; a loaded machine may take longer to get there).
constexpr std::chrono::seconds SplashWaitLimit{60};

// --for's seconds (or any other such count the command line gives) as the loops take them.
std::chrono::milliseconds millisecondsOf(double seconds)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
}

int check(bool ok, const char* what, int& failures)
{
    std::printf("self-check: %-40s %s\n", what, ok ? "ok" : "FAILED");
    if (!ok)
        ++failures;
    return failures;
}

// Proves the sandbox, the bundle, the user defaults and the main loop work on this machine.
int selfCheck()
{
    int failures = 0;
    FileManager& fm = FileManager::defaultManager();
    bool folders = true;
    for (const std::string& dir : {Sandbox::documentsDirectory(), Sandbox::libraryDirectory(),
                                   Sandbox::cachesDirectory(), Sandbox::preferencesDirectory()}) {
        bool isDir = false;
        folders = folders && fm.fileExistsAtPath(dir, isDir) && isDir;
    }
    check(folders, "sandbox folders", failures);

    std::string probe = Sandbox::temporaryDirectory() + "self-check.bin";
    Data bytes = Data::fromString("kelmora");
    bool written = bytes.writeToFile(probe, true) && Data::contentsOfFile(probe) == bytes;
    fm.removeItemAtPath(probe);
    check(written, "atomic file write", failures);

    auto bundle = Bundle::mainBundle();
    check(!bundle->bundleIdentifier().empty(), "bundle identifier", failures);
    check(bundle->localizedString("Cancel") != "Cancel" || bundle->preferredLocalizations().front() == "en",
          "localised strings", failures);

    auto defaults = UserDefaults::standardUserDefaults();
    double stamp = Clock::now();
    defaults->setDouble(stamp, "kelmora.self-check");
    bool synced = defaults->synchronize();
    auto onDisk =
        PropertyList::fromFile(Sandbox::preferencesDirectory() + "/" + bundle->bundleIdentifier() + ".plist");
    check(synced && onDisk && (*onDisk)["kelmora.self-check"].doubleValue() == stamp, "user defaults on disk",
          failures);

    bool timerFired = false, mainQueueRan = false;
    RunLoop::main().addTimer(Timer::create(0.01, false, [&](Timer&) { timerFired = true; }));
    Dispatch::Queue::global().async([&] { Dispatch::Queue::main().async([&] { mainQueueRan = true; }); });
    bool loopOk =
        RunLoop::main().runUntil([&] { return timerFired && mainQueueRan; }, std::chrono::seconds(5));
    check(loopOk, "main loop, timers and queues", failures);
    return failures;
}

// Makes the snapshot folder (with the folders on its way) and proves a file can be written in
// it; nothing when it can, else why not. The nearest part of the path that exists is looked at
// first, so that a file on the way is named as such.
std::optional<std::string> makeSnapshotFolder(const std::string& folder)
{
    std::filesystem::path at = std::filesystem::absolute(folder).lexically_normal();
    if (at.has_relative_path() && !at.has_filename())
        at = at.parent_path();
    const std::filesystem::path wanted = at;
    for (;;) {
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return at.string() +
                       (S_ISREG(info.st_mode) ? " is a file, not a folder" : " is not a folder");
            break;
        }
        if (errno != ENOENT && errno != ENOTDIR)
            return "cannot reach " + at.string() + " (" + std::strerror(errno) + ")";
        if (!at.has_relative_path())
            return "no folder on its way exists";
        at = at.parent_path();
    }
    // Permission bits alone do not say it: a superuser passes them where the file system itself
    // refuses (/proc, a read-only mount).
    std::error_code error;
    std::filesystem::create_directories(wanted, error);
    if (error)
        return "cannot make " + wanted.string() + " (" + error.message() + ")";
    std::string probe = (wanted / ".kelmora-probe-XXXXXX").string();
    int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return "cannot write in " + wanted.string() + " (" + std::strerror(errno) + ")";
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

// Set as a sanitizer build's leak check begins: the signal thread lets it run to its end.
std::atomic<bool> s_checkingLeaks{false};

// Ends the process once a run is over. Threads of the application may still be at work then (an
// SDK's last digest, a TLS handshake with a server that never answers): the libraries' exit
// handlers would tear the TLS library down under them, which crashes, so the process ends without
// them, once what it wrote is flushed (and, in a sanitizer build, its memory checked for leaks).
// Everything the run keeps is already written: the store closed, the defaults synchronized, the
// demo server stopped.
[[noreturn]] void endProcess(int status)
{
    std::fflush(nullptr);
#if KELMORA_ADDRESS_SANITIZER
    s_checkingLeaks = true;
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

std::atomic<bool> s_interrupted{false};

// The demo server's data folder while it runs: a run the signal thread ends by force removes it,
// as the demo's stop does at every other end.
std::mutex s_demoFolderMutex;
Foundation::NoDestructor<std::string> s_demoFolder;

void setDemoFolder(const std::string& folder)
{
    std::lock_guard lock(s_demoFolderMutex);
    *s_demoFolder = folder;
}

// How much of the main thread's processor time the shell may spend after SIGINT or SIGTERM before
// it begins to end on its own: a main thread that spends it without getting there is busy where
// the flag cannot reach it (a script, a layout). Counted in the main thread's own time, so that
// a main thread that merely waits its turn on a loaded machine is not taken for a stuck one.
constexpr std::chrono::milliseconds SignalGrace{700};
// The same in the main thread's running time (real time less what it waited for a processor), at
// most: a main thread blocked without running does not end the wait.
constexpr std::chrono::milliseconds SignalGraceAtMost{3000};
// How long the termination may overrun its own bound (the main thread getting back from its wait
// and closing the store), in the main thread's running time.
constexpr std::chrono::milliseconds AfterBackgroundTasks{500};
// How long what follows the termination (the defaults written, the demo server stopped, the output
// flushed) may take in the main thread's running time before the shell is taken for hung there:
// a busy machine that hands the thread its processor slowly does not pass for a hung shell. A
// sanitizer build's leak check, the last thing the process does, runs to its end: it is bounded
// work, which a busy machine makes take many times its second or so.
constexpr std::chrono::milliseconds AfterTermination{5000};
// How often the signal thread looks at the main thread while it waits.
constexpr std::chrono::milliseconds SignalWatchStep{50};

timespec timespecOf(std::chrono::nanoseconds duration)
{
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

std::chrono::nanoseconds timeOn(clockid_t clock)
{
    timespec now{};
    if (::clock_gettime(clock, &now) != 0)
        return {};
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// SIGINT and SIGTERM end the shell promptly in every state. Both are blocked in every thread
// (this runs on the main thread before any other thread is made) and taken by a thread of their
// own, which sets the flag the jobs and loops look at and wakes the main run loop. Should the
// main thread not begin to end (ShellTermination) within the grace, or should a second signal
// come, that thread ends the process itself; a termination begun runs to its bound first, so
// that what the application sends at its end still leaves, and what follows it gets its time.
// The grace and the times after the termination are the main thread's, not the machine's.
void watchSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    clockid_t mainClock{};
    if (pthread_getcpuclockid(pthread_self(), &mainClock) != 0)
        mainClock = CLOCK_MONOTONIC;
    const pid_t mainThread = Foundation::currentThreadId();
    std::thread([signals, mainClock, mainThread, loop = RunLoop::main().shared()] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        s_interrupted = true;
        loop->wakeUp();
        // Waits at most until `done` says so, in steps; false when a second signal came.
        auto waitUntil = [&](auto done) {
            const timespec step = timespecOf(SignalWatchStep);
            while (!done()) {
                if (sigtimedwait(&signals, nullptr, &step) >= 0)
                    return false;
            }
            return true;
        };
        // The main thread's running time, from the signal on.
        const Foundation::RunningStopwatch sinceSignal(mainThread);
        const auto mainTimeAtSignal = timeOn(mainClock);
        bool patient = waitUntil([&] {
            return ShellTermination::waitEnds() || timeOn(mainClock) - mainTimeAtSignal >= SignalGrace ||
                   sinceSignal.elapsed() >= SignalGraceAtMost;
        });
        if (auto waitEnds = ShellTermination::waitEnds(); patient && waitEnds) {
            std::optional<Foundation::RunningStopwatch> overrun; // from the termination's bound on
            patient = waitUntil([&] {
                if (!overrun && std::chrono::steady_clock::now() >= *waitEnds)
                    overrun.emplace(Foundation::RunningStopwatch(mainThread));
                return ShellTermination::endedAt() || (overrun && overrun->elapsed() >= AfterBackgroundTasks);
            });
            if (ShellTermination::endedAt() && patient) {
                const Foundation::RunningStopwatch sinceEnded(mainThread);
                patient =
                    waitUntil([&] { return s_checkingLeaks || sinceEnded.elapsed() >= AfterTermination; });
                if (s_checkingLeaks && patient)
                    waitUntil([] { return false; }); // the process ends with the check
            }
        }
        static const char ended[] = "kelmora: ended by a signal\n";
        ssize_t written = ::write(STDERR_FILENO, ended, sizeof ended - 1);
        (void)written;
        {
            std::lock_guard lock(s_demoFolderMutex);
            std::error_code ignored;
            if (!s_demoFolder->empty())
                std::filesystem::remove_all(*s_demoFolder, ignored);
        }
        std::_Exit(128 + signal);
    }).detach();
}

// Where the application's servers are: the built-in demo server, started here on 127.0.0.1 at
// the home's address, or the server --server names, whose question (does it answer?) `check`
// then asks beside the launch. Nothing (with the reason printed) when the demo cannot start.
std::optional<Endpoints> setUpServer(const ShellOptions& options, const std::string& home,
                                     Demo::DemoServer& demo, std::optional<ServerCheck>& check)
{
    if (!options.server.empty()) {
        check.emplace(options.server, options.untilCatalogue || options.tour);
        return Endpoints::forServer(options.server);
    }
    DemoServerAddress address(home);
    if (std::optional<std::string> aside = address.setAsideUnreadable()) {
        std::fprintf(stderr,
                     "kelmora: %s remembers no demo server ports that can be read: moved aside to %s\n",
                     address.path().c_str(), aside->c_str());
    }
    DemoServerAddress::Source source;
    DemoServerAddress::Ports ports = address.choose(options.port, &source);
    // The demo's data (its archives, its CA's and its server's private keys) is kept in the home's
    // own temporary folder, which this run alone uses (the home is locked), and goes as the demo
    // stops; a run ended by force removes it too (watchSignals). A run ended outright (SIGKILL, a
    // crash) leaves it in the home, never in the system's temporary folder, and the next run on
    // the home starts it anew.
    Demo::DemoServer::Options demoOptions;
    demoOptions.dataDir = home + "/tmp/demo-server";
    demoOptions.removeDataDirAtStop = true;
    std::error_code stale;
    std::filesystem::remove_all(demoOptions.dataDir, stale);
    demoOptions.port = ports.plain;
    demoOptions.tlsPort = ports.tls;
    // The banner SDK's servers keep their own names: the demo answers for them through the host
    // table (port 443 reaches its TLS listener, whose certificate names them too), as its beta
    // service does for its own.
    demoOptions.hostNames = Endpoints::demoHostNames();
    if (!options.adNetwork.empty()) {
        (options.device == "iphone" ? demoOptions.adNetworks.iphone : demoOptions.adNetworks.ipad) =
            options.adNetwork;
        demoOptions.adNetworks.fullScreen = options.adNetwork;
    }
    std::string error;
    auto addresses = demo.start(demoOptions, &error);
    if (addresses)
        setDemoFolder(demo.dataDir());
    if (!addresses) {
        std::fprintf(stderr, "kelmora: the demo server did not start: %s\n", error.c_str());
        if (ports.plain && error.find("could not listen") != std::string::npos) {
            const char* why = source == DemoServerAddress::Source::Remembered ? "the address this home keeps"
                              : source == DemoServerAddress::Source::Default  ? "the default address"
                                                                             : "the address --port asked for";
            std::fprintf(
                stderr,
                "kelmora: 127.0.0.1:%d (TLS %d) is %s: what the application stores names it, so the "
                "shell does not move to another port by itself. Free the port, or choose another with "
                "--port N (--port 0 takes free ones); the ports used are remembered in %s\n",
                int(ports.plain), int(ports.tls), why, address.path().c_str());
        }
        return std::nullopt;
    }
    // The application's performance agent gets a production collector's limits, so a data
    // document lists every request of a tour.
    demo.peer<Demo::Performance::Collector>().setReportLimits(
        Demo::Performance::Collector::ReportLimits{.transactions = 1000, .errors = 50, .responseBody = 1024});
    for (const auto& [path, body] : options.demoSwitches) {
        if (!demo.postSwitch(path, body, &error)) {
            std::fprintf(stderr, "kelmora: --demo-switch %s=%s: %s\n", path.c_str(), body.c_str(),
                         error.c_str());
            return std::nullopt;
        }
    }
    DemoServerAddress::Ports listening{demo.port(), demo.tlsPort()};
    if (!address.remember(listening))
        std::fprintf(stderr, "kelmora: could not remember the demo server's ports in %s\n",
                     address.path().c_str());
    std::printf("kelmora: demo server on %s (video site %s)\n", addresses->baseURL.c_str(),
                demo.videoSiteHost().c_str());
    std::fflush(stdout);
    return Endpoints::forDemo(demo);
}

// A picture (NAME.png) and a view-tree dump (NAME.json) of the screen into the folder; nothing,
// or why it could not.
std::optional<std::string> writeSnapshot(const std::string& folder, const std::string& name)
{
    if (!FileManager::defaultManager().createDirectoryAtPath(folder, true))
        return "cannot make the snapshot folder " + folder;
    auto png = UIKit::Painter::screenPNG(nullptr);
    if (!png)
        return std::string("no window is shown to take a picture of");
    std::string path = folder + "/" + name;
    if (!png->writeToFile(path + ".png", true) ||
        !Data::fromString(UIKit::TreeDump::json(UIKit::TreeDump::dump(nullptr)))
             .writeToFile(path + ".json", true))
        return "cannot write the snapshot " + path;
    // The name comes from the script: shown escaped, as the script's lines are.
    std::printf("kelmora: snapshot %s.png\n", escapingControlCharacters(path).c_str());
    std::fflush(stdout);
    return std::nullopt;
}

// What a run ends with: nothing when it succeeded, else the line that says why it failed (printed
// last of all, once the demo server has stopped too).
using Failure = std::optional<std::string>;

// A job's word on what the shell's question found, whichever of the question and the
// application's first request ends first: a server that says nothing fails the job at once,
// with the question's line, rather than leave it to the application's far longer time-outs. A
// server that refused is the application's to tell: its own requests fail as quickly, and the
// job hears what the settings address answered (FirstUpdateFailure). `fail` keeps the first
// reason it is given.
void failWhenSilent(ServerCheck& check, std::function<void(const std::string&)> fail)
{
    check.whenFound([fail = std::move(fail)](const ServerCheck::Finding& found) {
        if (found.silent)
            fail(found.why);
    });
}

// Whether the run failed on a server found to say nothing, to which nothing sent can leave.
bool failedOnSilentServer(const Failure& failure, const std::optional<ServerCheck>& check)
{
    std::optional<ServerCheck::Finding> found = check ? check->found() : std::nullopt;
    return failure && found && found->silent;
}

// The tour: it launches and activates the application itself, one step at a time (a picture
// after each with --snapshot), and ends with the application terminated; it fails as soon as the
// shell's question finds the server --server names unreachable.
Failure runTour(const ShellOptions& options, AppDelegate::Agents agents, std::optional<ServerCheck>& check)
{
    TourJob::Options tourOptions;
    tourOptions.watchSeconds = options.watchSeconds;
    tourOptions.agents = std::move(agents);
    tourOptions.timeLimitSeconds = options.runFor >= 0 ? options.runFor : 0;
    tourOptions.interrupted = [] { return s_interrupted.load(); };
    if (!options.snapshotDir.empty())
        tourOptions.snapshot = [folder = options.snapshotDir](const std::string& name) {
            return writeSnapshot(folder, name);
        };
    auto tour = std::make_shared<TourJob>(tourOptions);
    ShellFamily::install([tour](const std::string& message) {
        tour->fail("the application showed the message \"" + message + "\"");
    });
    if (check)
        failWhenSilent(*check, [weakTour = std::weak_ptr<TourJob>(tour)](const std::string& why) {
            if (auto tour = weakTour.lock())
                tour->fail(why);
        });
    bool ok = tour->run();
    Failure failure;
    if (!ok)
        failure = "kelmora: tour failed at " + tour->failure();
    tour->terminate(failedOnSilentServer(failure, check));
    return failure;
}

// Launches and activates the application, runs the main loop as the options say (the script,
// the window, the job or the time), and terminates it; a failure when the headless job failed
// (the server --server names found unreachable among the reasons) or timed out, or an action of
// the script failed.
Failure runApplication(const ShellOptions& options, const std::optional<ShellScript>& script,
                       AppDelegate::Agents agents, std::optional<ServerCheck>& check)
{
    auto job = options.untilCatalogue ? std::make_shared<CatalogueJob>() : nullptr;
    ShellFamily::install([job](const std::string& message) {
        if (job)
            job->fail("the application showed the message \"" + message + "\"");
    });
    if (job && check)
        failWhenSilent(*check, [weakJob = std::weak_ptr<CatalogueJob>(job)](const std::string& why) {
            if (auto job = weakJob.lock())
                job->fail(why);
        });
    if (TestScreen::named(options.screen))
        TestScreen::installPlacement();

    AppParts::installDefault(std::make_shared<ToolkitParts>());
    auto delegate = std::make_shared<AppDelegate>(std::move(agents));
    auto shellDelegate = std::make_shared<ShellApplicationDelegate>(delegate, [job] {
        if (job)
            job->start();
    });
    auto application = UIKit::Application::sharedApplication();
    application->setDelegate(shellDelegate);
    // --for counts from here, whatever runs first (a script's actions, the window).
    const auto launchedAt = std::chrono::steady_clock::now();
    auto leftOf = [&](double seconds) {
        return std::max(std::chrono::milliseconds(0),
                        millisecondsOf(seconds) - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      std::chrono::steady_clock::now() - launchedAt));
    };
    application->launch();
    UIKit::TouchDriver driver;
    driver.runUntilIdle();
    ZorvelAdsScreen::setAdServer(options.adServer);
    if (const TestScreen* screen = TestScreen::named(options.screen); screen && !screen->show())
        return "kelmora: no window to show the test screen " + options.screen + " in";
    driver.runUntilIdle();

    // A steady turn of the loop, so the job and the interrupt flag are looked at even when
    // nothing else happens.
    auto tick = Timer::create(0.2, true, [](Timer&) {});
    RunLoop::main().addTimer(tick);
    Failure failure;
    std::unique_ptr<ShellWindow> window;
    if (options.window) {
        std::string error;
        window = ShellWindow::open(&error);
        if (!window)
            failure = "kelmora: " + error;
        else
            std::printf("kelmora: window %dx%d\n", window->width(), window->height());
        std::fflush(stdout);
    }
    if (script && !failure) {
        auto snapshot = [&](const std::string& name) -> std::optional<std::string> {
            return options.snapshotDir.empty() ? std::nullopt : writeSnapshot(options.snapshotDir, name);
        };
        if (auto failed = script->run(driver, snapshot, [] { return s_interrupted.load(); }))
            failure = "kelmora: " + *failed;
    }
    if (failure) {
    } else if (window) {
        double seconds =
            options.runFor >= 0 ? std::chrono::duration<double>(leftOf(options.runFor)).count() : -1;
        bool closed = window->run(driver, seconds, [] { return s_interrupted.load(); });
        std::printf("kelmora: window %s after %d frames\n", closed ? "closed" : "ended",
                    window->framesDrawn());
        std::fflush(stdout);
    } else if (job) {
        const std::chrono::milliseconds limit =
            options.runFor >= 0 ? millisecondsOf(options.runFor) : DefaultJobTimeLimit;
        RunLoop::main().runUntil(
            [&] {
                job->poll();
                return job->isFinished() || s_interrupted;
            },
            limit);
        if (!job->succeeded()) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
            std::string reason = job->isFinished() ? job->state()
                                 : s_interrupted
                                     ? std::string("interrupted")
                                     : "timed out after " + std::to_string(seconds) + " s, " + job->state();
            failure = "kelmora: catalogue job failed: " + reason;
        }
    } else if (options.runFor >= 0) {
        RunLoop::main().runUntil([] { return s_interrupted.load(); }, leftOf(options.runFor));
    } else if (!script && options.snapshotDir.empty()) {
        while (!RunLoop::main().runUntil([] { return s_interrupted.load(); }, std::chrono::hours(1))) {
        }
    } else if (!script) {
        // Only pictures: the settled launch, once the splash has left what it covered.
        std::shared_ptr<LaunchSplash> splash = delegate->splashVC();
        RunLoop::main().runUntil(
            [&] { return s_interrupted || !splash || !splash->isViewLoaded() || !splash->view()->window(); },
            SplashWaitLimit);
    }
    if (!options.snapshotDir.empty()) {
        driver.runUntilIdle();
        if (auto failed = writeSnapshot(options.snapshotDir, "final"); failed && !failure)
            failure = "kelmora: " + *failed;
    }
    window.reset();
    tick->invalidate();
    ShellTermination::terminate(*shellDelegate, failedOnSilentServer(failure, check));
    UserDefaults::standardUserDefaults()->synchronize();
    return failure;
}

} // namespace

int main(int argc, char** argv)
{
    Foundation::useSharedHeap();
    Foundation::keepFreedHeap();
    watchSignals();
    std::string error;
    std::optional<ShellOptions> parsed = ShellOptions::parse({argv + 1, argv + argc}, &error);
    if (!parsed) {
        std::fprintf(stderr, "kelmora: %s\n%skelmora --help prints the whole usage\n", error.c_str(),
                     ShellOptions::usageLine());
        return 2;
    }
    const ShellOptions& options = *parsed;
    if (options.help) {
        std::printf("%s", ShellOptions::usage().c_str());
        return 0;
    }
    if (options.window) {
        // Without a display the window cannot open: said at once, before anything starts.
        auto set = [](const char* name) {
            const char* value = std::getenv(name);
            return value && *value;
        };
        if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
            std::fprintf(stderr, "kelmora: --window needs a desktop display, and neither DISPLAY nor "
                                 "WAYLAND_DISPLAY is set; run without --window for a headless run (with "
                                 "--snapshot for pictures), or under an X server such as Xvfb\n");
            return 2;
        }
        ShellWindow::prepareProcess();
        auto refuse = [](const std::string& why) {
            std::fprintf(stderr,
                         "kelmora: --window cannot show a window: %s; run without --window for a "
                         "headless run (with --snapshot for pictures)\n",
                         why.c_str());
            std::fflush(stderr);
        };
        // A display that leads nowhere is found as early, not after the launch; one that never
        // answers ends the shell from the watch's thread, as nothing has started yet.
        if (!ShellWindow::openDisplay(&error, [refuse](const std::string& why) {
                refuse(why);
                std::_Exit(2);
            })) {
            refuse(error);
            return 2;
        }
    }
    System::Crypto::initializeLibrary();
    ProcessInfo::setArguments(std::vector<std::string>(argv, argv + argc));
    System::DeviceProfile::setCurrent(options.device == "iphone" ? System::DeviceProfile::phone()
                                                                 : System::DeviceProfile::tablet());
    // The ad-support framework is there when the profile carries an advertising identifier.
    AdSupport::IdentifierManager::registerClasses();
    // The system's store sheet, which the ad SDKs look up by name.
    StoreKit::StoreProductViewController::registerClasses();
    // The calendar and the platform's ad network (which has no inventory here unless the demo
    // lets it deliver), both looked up by name by the rich-media SDK.
    EventKit::EventStore::registerClasses();
    iAd::AdNetwork::registerClasses();
    // The platform's JSON serialisation is found by name (the performance agent looks for it).
    Runtime::registerFoundationClasses();
    // This build's bundle carries the generated seed data; KELMORA_BUNDLE still names another.
    const char* bundle = std::getenv("KELMORA_BUNDLE");
    if ((!bundle || !*bundle) && FileManager::defaultManager().fileExistsAtPath(KELMORA_BUNDLE_DIR))
        Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);

    bool runs = options.runFor >= 0 || options.untilCatalogue || options.tour || !options.script.empty() ||
                !options.snapshotDir.empty() || options.window || (!options.version && !options.selfCheck);
    if (options.version) {
        auto info = Bundle::mainBundle();
        std::printf("%s %s (%s)\n", info->objectForInfoDictionaryKey("CFBundleName").stringValue().c_str(),
                    info->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue().c_str(),
                    info->objectForInfoDictionaryKey("CFBundleVersion").stringValue().c_str());
        if (!runs && !options.selfCheck)
            return 0;
    }
    std::optional<std::string> home = options.homeDirectory(&error);
    if (!home) {
        std::fprintf(stderr, "kelmora: %s\n", error.c_str());
        return 2;
    }
    // What the run reads and writes besides the home is checked (and the snapshot folder made)
    // before the home is touched.
    std::optional<ShellScript> script;
    if (!options.script.empty()) {
        script = ShellScript::load(options.script, &error);
        if (!script) {
            std::fprintf(stderr, "kelmora: %s\n", error.c_str());
            return 2;
        }
    }
    if (!options.snapshotDir.empty()) {
        if (auto problem = makeSnapshotFolder(options.snapshotDir)) {
            std::fprintf(stderr, "kelmora: --snapshot \"%s\": %s\n", options.snapshotDir.c_str(),
                         problem->c_str());
            return 2;
        }
    }
    std::unique_ptr<AppHome> appHome = AppHome::open(*home, &error);
    if (!appHome) {
        std::fprintf(stderr, "kelmora: %s\n", error.c_str());
        return 1;
    }
    if (options.selfCheck) {
        int failures = selfCheck();
        std::printf("self-check: %s (home %s, device %s)\n", failures ? "FAILED" : "passed",
                    Sandbox::homeDirectory().c_str(), System::DeviceProfile::current().machine.c_str());
        if (failures || !runs)
            return failures ? 1 : 0;
    }

    // The toolkit's classes the application finds by name (the launch splash among them).
    Toolkit::registerClasses();
    Demo::DemoServer demo;
    std::optional<ServerCheck> serverCheck;
    std::optional<Endpoints> endpoints = setUpServer(options, Sandbox::homeDirectory(), demo, serverCheck);
    bool serving = endpoints.has_value();
    // A first update that failed says what the settings address answered: with --server, as the
    // shell's question found it, so that nothing asks a silent server again on the main thread.
    if (serverCheck)
        FirstUpdateFailure::setSettingsAnswer(
            [&check = *serverCheck](const std::string& address,
                                    std::function<void(const std::string&)> answered) {
                check.whenFound([address, answered](const ServerCheck::Finding& found) {
                    answered(found.answered ? FirstUpdateFailure::askSettings(address) : found.cause);
                });
            });
    Failure failure;
    if (serving) {
        endpoints->install();
        failure = options.tour ? runTour(options, endpoints->agents(), serverCheck)
                               : runApplication(options, script, endpoints->agents(), serverCheck);
    }
    // A run shorter than the question still says what it found.
    FirstUpdateFailure::setSettingsAnswer(nullptr);
    if (serverCheck)
        serverCheck->finish();
    demo.stop();
    setDemoFolder({});
    if (failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", failure->c_str());
    }
    endProcess(serving && !failure ? 0 : 1);
}
