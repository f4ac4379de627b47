// The shell's scripted tour (--tour): walks the application's main road from a clean install to
// a watched download, driving the models in the order and with the calls the screens make:
//
//     install    the launch on an empty home (the seed store is installed)
//     settings   the activation fetches and stores the server's settings document
//     catalogue  the catalogue update that the settings start, to its successful end
//     show       the show page of the first active show: season 1's details when stale
//     episode    the episode popup of season 1's first episode: the episode's details
//     resolve    the popup's video resolution (EpisodeParseOperation on its own queue)
//     queue      the best quality of the chosen voice-over handed to the download queue
//     download   the transfer to its end: the file on disk, of the announced size
//     play       the downloaded file in the movie player, from the episode's saved position
//     watch      playback on the real clock until the player's 5-second timer has saved it
//     close      the user's Done: the final position saved, the full-screen ad asked for
//     resume     the file played again starts where the last playback stopped; Done saves again
//
// Each step is one member function that starts its work and ends it later with stepDone or
// fail; the driver runs the main loop between, gives each step its own time-out and prints one
// line per step ("tour: <step> ok <ms> ms (<what it found>)"). Nothing is stepped by hand: the
// clock is the real one, so the watch step takes its seconds of real time. The steps are named
// and separate so that the screens' taps can take their place once the screens exist.
//
//     auto tour = std::make_shared<TourJob>(TourJob::Options{});
//     ShellFamily::install([tour](const std::string& m) { tour->fail("alert: " + m); });
//     bool ok = tour->run();      // main thread; launches and activates the application itself
//     tour->terminate();
#pragma once

#include "app/AppDelegate.h"
#include "app/DataModelTVShowDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Artwork;
class DownloadModel;
class Episode;
class Language;
class PlayVideoModel;
class Quality;

class TourJob : public Foundation::Named<TourJob, "TourJob">, public DataModelTVShowDelegate {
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
    // Terminates the application the install step launched.
    void terminate();

    const std::vector<Result>& results() const { return m_results; }
    // "<step>: <reason>" of the failed step; empty after a success.
    std::string failure() const;
    const Outcome& outcome() const { return m_outcome; }

    bool implementsTvShowInfoUpdated() const override { return true; }
    void tvShowInfoUpdated(const Foundation::Value& tvShowId) override;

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
    // Starts the downloaded file in a new player model (as the downloaded-files screen does).
    void startPlayback();
    // The user's Done on the open player; `saved` runs once the finish has saved the position
    // where playback stopped (read back from the store) and asked for the full-screen ad.
    void pressDone(std::function<void(double position, double storedProgress)> saved);
    // The episode's saved position and fraction, read from the store file itself.
    std::optional<std::pair<double, double>> storedPosition() const;

    Options m_options;
    double m_deadline = 0;
    std::shared_ptr<AppDelegate> m_delegate;
    std::vector<Result> m_results;
    bool m_stepDone = false;
    std::string m_stepDetail;
    std::optional<std::string> m_failure;
    std::function<void()> m_poll;
    std::vector<Foundation::NotificationCenter::Observer> m_observers;

    bool m_updateSeen = false;
    std::string m_storePath;
    std::shared_ptr<PlayVideoModel> m_player;
    double m_playStart = 0;
    Outcome m_outcome;
};
