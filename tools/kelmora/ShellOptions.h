// The shell's command line: what `kelmora` was asked to do, read from its arguments. A wrong
// command line is answered with the argument at fault and why, never silently bent into
// something else; --help gives the whole usage.
//
//     std::string error;
//     auto options = ShellOptions::parse({argv + 1, argv + argc}, &error);
//     if (!options)   // print "kelmora: <error>" and usageLine(), exit with 2
//     if (options->help)   // print usage(), exit with 0
#pragma once

#include "TourJob.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ShellOptions {
    bool help = false;
    bool version = false;
    bool selfCheck = false;
    std::string home; // empty: $KELMORA_HOME, else ~/.kelmora (see homeDirectory)
    std::string device = "ipad";
    double runFor = -1; // seconds; negative: not given
    std::string server; // empty: the built-in demo server
    // The built-in demo server's port (its TLS listener takes the next one; 0 takes free ports);
    // nothing: the port the home used last, else the default.
    std::optional<uint16_t> port;
    bool untilCatalogue = false;
    bool tour = false;
    double watchSeconds = TourJob::Options{}.watchSeconds;
    std::string script;      // empty: none (ShellScript)
    std::string snapshotDir; // empty: no snapshots
    bool window = false;     // a desktop window shows the screen
    std::string screen;      // empty: the application's own screens; else a TestScreen's name
    // The vendor ad SDK's server origin for --screen zorvelads; empty: the demo's ad server.
    std::string adServer;
    // The ad network (one of AdPlacement::NetworkNames) the demo's settings document names for
    // the running family and for full-screen ads; empty: the demo's own choice.
    std::string adNetwork;
    // Switches of the built-in demo server set before the application starts, in order: each
    // a path under /_demo/ and the body posted to it (--demo-switch PATH=BODY).
    std::vector<std::pair<std::string, std::string>> demoSwitches;

    // The options of the arguments (the program name left out); nothing when one is wrong, and
    // `error` then names it and says why. A switch given twice keeps its last value.
    static std::optional<ShellOptions> parse(const std::vector<std::string>& arguments, std::string* error);
    // The one-line synopsis, and the whole usage that --help prints.
    static const char* usageLine();
    static std::string usage();

    // The app home these options name: --home, else $KELMORA_HOME, else ~/.kelmora; nothing
    // (with the reason) when none of these can be had.
    std::optional<std::string> homeDirectory(std::string* error) const;
};
