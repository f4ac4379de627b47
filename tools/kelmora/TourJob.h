// The shell's scripted tour (--tour): walks the application's main road from a clean install to
// a watched download through the family's real interface, by touch, as a person would:
//
//     install    the launch on an empty home: the seed store is installed and the window shows
//                the family's shell
//     settings   the activation fetches and stores the server's settings document
//     catalogue  the catalogue update that the settings start, to its successful end, and the
//                catalogue grid showing its top show
//     show       a tap on that show's tile opens its page; the season's episodes show once the
//                details have arrived
//     episode    a tap on the first episode tile opens the episode popup, which asks for the
//                episode's details
//     resolve    the popup's voice-overs and qualities shown (its resolution has ended)
//     queue      taps on the best quality's segment and on "Скачать": the queue tab is selected
//                and shows the file's row
//     download   the row's progress to the end: the file on disk, of the announced size
//     play       taps on the library tab, its downloaded-files mode and the file's tile: the
//                player opens at the episode's saved position
//     watch      playback on the real clock until the player's 5-second timer has saved it
//     close      a tap on the player's Done: the final position saved, and the store-promotion
//                SDK's full-screen ad that the playback's end asks for up in its own window
//     resume     a touch on the ad's close area closes it; a tap on the file's tile again starts
//                where the last playback stopped; Done saves again
//     report     the Home button: the application enters the background, where the performance
//                agent's background harvest delivers the requests it measured to its collector
//
// Every tap goes through UIKit::TouchDriver on what is on screen; screens are found by their
// class names and tiles by the titles they show, so one road serves both families. Each step is
// one member function that starts its work and ends it later with stepDone or fail; the driver
// runs the main loop between, gives each step its own time-out, prints one line per step
// ("tour: <step> ok <ms> ms (<what it found>)") and hands each step's name to the snapshot
// callback when there is one. Nothing is stepped by hand: the clock is the real one, so the
// watch step takes its seconds of real time.
//
//     Toolkit::registerClasses();                  // the screens' nibs find their classes by name
//     auto tour = std::make_shared<TourJob>(TourJob::Options{});
//     ShellFamily::install([tour](const std::string& m) { tour->fail("alert: " + m); });
//     bool ok = tour->run();      // main thread; launches and activates the application itself
//     tour->terminate();
#pragma once

#include "app/AppDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/TouchDriver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Artwork;
class Episode;
class EpisodeView;
class Language;
class QueueCell;
class ShellApplicationDelegate;

namespace MediaPlayer {
class MoviePlayerController;
}
namespace UIKit {
class ViewController;
}

class TourJob : public Foundation::Named<TourJob, "TourJob"> {
public:
    struct Options {
        // Seconds of real playback in the watch step; at least the player's 5-second save interval.
        double watchSeconds = 6;
        // The whole tour's time limit in seconds (0: only each step's own time-out).
        double timeLimitSeconds = 0;
        // Checked between loop turns; true ends the tour as failed ("interrupted").
        std::function<bool()> interrupted;
        // Where the step lines go (standard output by default).
        std::function<void(const std::string& line)> print;
        // Called after each step that ran with "<nn>-<step>" (01-install, ...) to take a
        // picture of the screen; answers why it could not, which fails the tour.
        std::function<std::optional<std::string>(const std::string& name)> snapshot;
        // The launch's calls into the agents (the agents at their vendors' hosts by default).
        AppDelegate::Agents agents = AppDelegate::Agents::sdk();
    };
    struct Step {
        const char* name;
        double timeoutSeconds; // the watch step's comes on top of the seconds it watches
        void (TourJob::*start)();
    };
    struct Result {
        std::string step;
        bool ok = false;
        double milliseconds = 0;
        std::string detail; // what the step found, or why it failed
    };
    // What the tour left behind, for whoever checks it afterwards.
    struct Outcome {
        int64_t showId = 0;
        int32_t seasonNumber = 0;
        int32_t episodeNumber = 0;
        int32_t languageId = 0;
        std::string fileUrl;
        double fileBytes = 0;
        std::string downloadedPath;
        double savedPosition = 0;
        double savedProgress = 0;
    };

    static const std::vector<Step>& steps();

    explicit TourJob(Options options);
    ~TourJob() override;

    // Runs every step in order; true when all succeeded. Main thread, once.
    bool run();
    // Ends the step under way as failed (an alert, an interrupt); later calls keep the first reason.
    void fail(const std::string& reason);
    // Terminates the application the install step launched, and lets its background tasks end
    // (ShellTermination; with `serverSilent`, none of them).
    void terminate(bool serverSilent = false);

    const std::vector<Result>& results() const { return m_results; }
    // "<step>: <reason>" of the failed step; empty after a success.
    std::string failure() const;
    const Outcome& outcome() const { return m_outcome; }

private:
    // The steps.
    void install();
    void settings();
    void catalogue();
    void show();
    void episode();
    void resolve();
    void queue();
    void download();
    void play();
    void watch();
    void close();
    void resume();
    void report();
    // The resume step's taps once no full-screen ad covers the screen.
    void playAgain();

    // Ends the step under way with success and what it found.
    void stepDone(const std::string& detail);
    // Looked at on every loop turn while the step runs.
    void pollWith(std::function<void()> poll) { m_poll = std::move(poll); }
    bool runStep(const Step& step);
    void print(const std::string& line) const;

    // The show's row, the chosen episode and voice-over, as the main thread's context holds them.
    std::shared_ptr<Artwork> showRow() const;
    std::shared_ptr<Episode> episodeRow() const;
    std::shared_ptr<Language> languageRow() const;
    // A tap through the touch driver; false (the step failed with `what` and the driver's
    // reason) when it did not reach what it was meant for.
    bool tap(const UIKit::TouchDriver::Result& result, const std::string& what);
    // The front visible view controller whose class name starts with `prefix`.
    static std::shared_ptr<UIKit::ViewController> shownController(std::string_view prefix);
    // The first tile in reading order of the shown season's episode grid that a finger reaches.
    std::shared_ptr<EpisodeView> firstEpisodeTile() const;
    // The queue screen's shown row of the chosen voice-over, if any.
    std::shared_ptr<QueueCell> queueRow() const;
    // The player presented from the root, if one is up (and, with `appeared`, its presentation
    // has ended).
    static std::shared_ptr<MediaPlayer::MoviePlayerController> shownPlayer(bool appeared = false);
    // The downloaded file's tile tapped on the files screen; ends the step once the player plays
    // from `expected` seconds, with `then` (the player's start position).
    void playFileTile(double expected, std::function<void(double start)> then);
    // A tap on the open player's Done; `saved` runs once the finish has saved the position where
    // playback stopped (read back from the store).
    void pressDone(std::function<void(double position, double storedProgress)> saved);
    // The episode's saved position and fraction, read from the store file itself.
    std::optional<std::pair<double, double>> storedPosition() const;

    Options m_options;
    double m_deadline = 0;
    std::shared_ptr<AppDelegate> m_delegate;
    std::shared_ptr<ShellApplicationDelegate> m_applicationDelegate;
    bool m_launched = false;
    std::vector<Result> m_results;
    bool m_stepDone = false;
    std::string m_stepDetail;
    std::optional<std::string> m_failure;
    std::function<void()> m_poll;
    std::vector<Foundation::NotificationCenter::Observer> m_observers;

    UIKit::TouchDriver m_driver;
    bool m_updateSeen = false;
    std::string m_storePath;
    std::string m_showTitle;
    std::string m_fileTitle;
    float m_rowProgress = -1;
    size_t m_rowUpdates = 0;
    double m_playStart = 0;
    Outcome m_outcome;
};
