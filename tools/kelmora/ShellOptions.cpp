#include "ShellOptions.h"

#include "DemoServerAddress.h"
#include "ShellScript.h"
#include "TestScreens.h"
#include "app/AdPlacement.h"
#include "app/PlayVideoModel.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Longer than anyone runs the shell, short enough to count in milliseconds without overflow.
constexpr double kMaxSeconds = 1e9;

std::optional<double> seconds(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (!end || *end || !std::isfinite(value) || value < 0 || value > kMaxSeconds)
        return std::nullopt;
    return value;
}

std::optional<uint16_t> portNumber(const std::string& text)
{
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value > DemoServerAddress::MaxPort)
        return std::nullopt;
    return uint16_t(value);
}

// The switches that take no value.
struct Flag {
    const char* name;
    bool ShellOptions::*member;
};
const Flag kFlags[] = {
    {"--help", &ShellOptions::help},
    {"-h", &ShellOptions::help},
    {"--version", &ShellOptions::version},
    {"--self-check", &ShellOptions::selfCheck},
    {"--until-catalogue", &ShellOptions::untilCatalogue},
    {"--tour", &ShellOptions::tour},
    {"--window", &ShellOptions::window},
};

// The test screens for --help, one indented line each: "  NAME  SUMMARY".
std::string testScreenList()
{
    std::string list;
    for (const TestScreen& screen : TestScreen::all())
        list += Foundation::format("                          %-10s %s\n", screen.name, screen.summary);
    return list;
}

// "tamblet, pexora or cadrelle".
std::string adNetworkList()
{
    std::string list;
    size_t count = std::size(AdPlacement::NetworkNames);
    for (size_t i = 0; i < count; ++i)
        list += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + AdPlacement::NetworkNames[i];
    return list;
}

// An address as a line shows it: without its user part ("user:password@"), which may hold a
// password. Text that is no URL with a host loses what stands between "://" (or its start) and the last "@"
// before its path, so a refusal of such text shows no password either.
std::string shownAddress(const std::string& text)
{
    if (std::optional<Foundation::URL> url = Foundation::URL::fromString(text); url && url->host())
        return url->absoluteStringWithoutUserInfo();
    size_t scheme = text.find("://");
    size_t start = scheme != std::string::npos && scheme < text.find('/') ? scheme + 3
                   : text.starts_with("//")                               ? 2
                                                                          : 0;
    size_t end = std::min(text.find_first_of("/?#", start), text.size());
    size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string::npos || at < start || at >= end)
        return text;
    return text.substr(0, start) + text.substr(at + 1);
}

// Whether the URL's host is written in brackets, as an IPv6 address is (host() gives it without
// them): its text without the user part has "[" right after the "//" of its authority.
bool hasBracketedHost(const Foundation::URL& url)
{
    std::string text = url.absoluteStringWithoutUserInfo();
    size_t authority = text.find("//");
    return authority != std::string::npos && text.compare(authority + 2, 1, "[") == 0;
}

// Why `text` cannot be the application's server, or nothing when it can. The address is read
// once, as the application reads it, and judged on what that read found.
std::optional<std::string> serverProblem(const std::string& text)
{
    std::optional<Foundation::URL> url = Foundation::URL::fromString(text);
    std::string scheme = url && url->scheme() ? Foundation::asciiLowercase(*url->scheme()) : std::string();
    if (!url || (scheme != "http" && scheme != "https") || !url->host() || url->host()->empty())
        return "not an http:// or https:// address with a host";
    // The SDKs' hosts are made from the server's host without brackets, so an address in
    // brackets is refused outright.
    if (hasBracketedHost(*url))
        return "an IPv6 address is not taken (the SDKs' hosts are made from the host without brackets); "
               "give a host name or an IPv4 address";
    if (url->port() && (*url->port() < 1 || *url->port() > 65535))
        return "the port is not from 1 to 65535";
    // The application's paths go after the address, so it is a base: a query or a fragment
    // would end up in the middle of every address asked.
    if (url->query() || url->fragment())
        return std::string("the address is a base the application's paths go after: it takes no ") +
               (url->query() ? "query (\"?\")" : "fragment (\"#\")");
    return std::nullopt;
}

} // namespace

const char* ShellOptions::usageLine()
{
    return "usage: kelmora [--help] [--version] [--home DIR] [--device ipad|iphone] [--server URL | --port "
           "N] "
           "[--for SECONDS] [--until-catalogue | --tour [--watch SECONDS]] [--script FILE] [--snapshot DIR] "
           "[--window] [--screen NAME [--ad-server URL]] [--ad-network NAME] [--demo-switch PATH=BODY] "
           "[--self-check]\n";
}

std::string ShellOptions::usage()
{
    return std::string(usageLine()) +
           Foundation::format(R"(
Runs the Kelmora application headless: it launches on the app home, talks to the built-in demo
server (or the server --server names) and runs its main loop until interrupted, for --for
seconds, or through one of its jobs (--until-catalogue, --tour). Each message box the
application shows is written as "kelmora: alert TITLE: MESSAGE".

  --home DIR            the app home (its sandbox); default $KELMORA_HOME, else ~/.kelmora;
                        made when missing; a home that cannot be written, or that another
                        kelmora runs on, is refused (exit status 1)
  --server URL          the application's server, an http:// or https:// address (a host name
                        or an IPv4 address, a port from 1 to 65535, no query or fragment; its
                        user part, user:password@, goes to the server alone, never printed nor
                        kept in the home); the video site and every
                        SDK are reached at its host and port too, over TLS where they speak
                        https (the demo server answers both on one port); the CA an http://
                        server hands out at /_demo/ca.pem is trusted for that address alone; a
                        server that does not answer within 5 seconds fails the jobs; without it
                        the built-in demo server runs on 127.0.0.1 with its video site
  --port N              the built-in demo server's port (N, and N+1 for its TLS video site);
                        default: the port the home was last used with, else %d; 0 takes free
                        ports; the ports used are remembered in the home
  --device ipad|iphone  the device profile (ipad by default)
  --ad-network NAME     the built-in demo server's settings document names the ad network NAME
                        (%s) for the device's family and for full-screen ads
  --demo-switch PATH=BODY
                        posts BODY to the built-in demo server's switch PATH (under /_demo/)
                        once it has started, before the application launches, so the first
                        answers are already chosen (each peer's README lists its switches);
                        may be given more than once; a switch that refuses fails the start
                        (e.g. --demo-switch /_demo/cadrelle/creative=expand)
  --for SECONDS         runs the main loop that long, counted from the launch (a script's
                        actions included: with --script the run lasts that long or until the
                        script's end, whichever comes later); with --until-catalogue or --tour
                        the job's time limit instead (120 seconds by default for
                        --until-catalogue)
  --until-catalogue     ends once the catalogue update has finished and one show's season 1 is
                        stored; fails when the update fails, a message box shows or time runs out
  --tour                walks the main road from a clean install to a watched download by
                        touch on the family's screens, one line per step (needs a home
                        without a store, such as a new folder for --home); with --snapshot,
                        NN-STEP.png and .json per step
  --watch SECONDS       with --tour: seconds of playback in the watch step (at least %g; %g by
                        default)
  --script FILE         after the launch, drives the application one action a line (FILE is
                        read once, so a pipe such as /dev/stdin serves too), then ends
                        (unless --for or --window keeps it running); a TARGET is @X,Y (a
                        screen point), #TAG/TAG/... (a tag path) or a TEXT: the frontmost
                        visible view with that accessibility label, else the one showing it
                        as its title (a button's, a label's), else one whose text holds it
                          tap TARGET            a tap on the target
                          swipe up|down|left|right [TARGET]
                                                a finger flicks that way from the target (the
                                                screen's middle without one) across half the
                                                screen; "swipe up" brings up what lies below
                          scroll up|down|left|right POINTS [TARGET]
                                                moves the scroll view under the target that
                                                way by POINTS points of its content, at once
                          type TEXT             types into the first responder (\n: return)
                          alert BUTTON          presses the button of the alert shown
                          rotate portrait|upside-down|landscape-left|landscape-right
                          wait SECONDS          lets the application run that long
                          snapshot NAME         writes NAME.png and NAME.json (with --snapshot)
                          expect TEXT           fails the run unless a visible view is
                                                labelled TEXT or shows it
                          await TEXT            runs until a visible view is labelled TEXT or
                                                shows it (at most a minute, else the run fails)
                        visible: on the screen, neither hidden nor transparent, and not behind
                        the launch splash or another window; blank lines and lines starting
                        with # are skipped; a line is at most %d bytes; the run fails at
                        the first action that fails, naming its line (its first %d
                        characters)
  --snapshot DIR        writes a picture (PNG) and a view-tree dump (JSON) of the screen into
                        DIR: final.png and final.json at the end, and one pair per snapshot
                        action (with --tour: one pair per step instead); without --for,
                        --script or --window the run ends once the launch has settled
  --window              shows the screen in a desktop window, the mouse as a finger and the
                        keyboard into the first responder; the run ends when it is closed;
                        refused at once when no desktop answers at DISPLAY or WAYLAND_DISPLAY
  --screen NAME         after the launch, shows a test screen in place of the family's shell:
%s  --ad-server URL       with --screen zorvelads: the vendor ad SDK asks the server at URL (an
                        http:// or https:// origin) for its ads (URL/v5/getAds.do) and sends
                        it its ad logs (URL/postAdLog.do) instead of the demo's ad server;
                        taken and refused as --server is, its user part never printed
  --self-check          checks the sandbox, the bundle, the user defaults and the main loop
  --version             prints the bundle's name and versions
  --help                prints this help

Exit status: 0 on success, 1 when the application or a job failed, 2 for a wrong command line.
)",
                              int(DemoServerAddress::DefaultPort), adNetworkList().c_str(),
                              PlayVideoModel::ProgressInterval, TourJob::Options{}.watchSeconds,
                              int(ShellScript::MaxLineBytes), int(ShellScript::QuotedCharacters),
                              testScreenList().c_str());
}

std::optional<ShellOptions> ShellOptions::parse(const std::vector<std::string>& arguments, std::string* error)
{
    ShellOptions o;
    bool watchGiven = false;
    auto wrong = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        auto flag =
            std::find_if(std::begin(kFlags), std::end(kFlags), [&](const Flag& f) { return a == f.name; });
        if (flag != std::end(kFlags)) {
            o.*(flag->member) = true;
            continue;
        }
        bool takesValue = a == "--home" || a == "--server" || a == "--port" || a == "--device" ||
                          a == "--for" || a == "--watch" || a == "--script" || a == "--snapshot" ||
                          a == "--screen" || a == "--ad-network" || a == "--demo-switch" ||
                          a == "--ad-server";
        if (!takesValue)
            return wrong("unknown argument \"" + a + "\"");
        if (i + 1 >= arguments.size())
            return wrong(a + " needs a value");
        const std::string& v = arguments[++i];
        std::string given = a + " \"" + v + "\": ";
        if (a == "--home") {
            if (v.empty())
                return wrong(given + "the home folder's name is empty");
            o.home = v;
        } else if (a == "--script" || a == "--snapshot") {
            if (v.empty())
                return wrong(given + (a == "--script" ? "the script file's name is empty"
                                                      : "the snapshot folder's name is empty"));
            (a == "--script" ? o.script : o.snapshotDir) = v;
        } else if (a == "--screen") {
            if (!TestScreen::named(v))
                return wrong(given + "no such test screen; the test screens are " + TestScreen::names());
            o.screen = v;
        } else if (a == "--ad-network") {
            if (std::find_if(std::begin(AdPlacement::NetworkNames), std::end(AdPlacement::NetworkNames),
                             [&](const char* name) { return v == name; }) ==
                std::end(AdPlacement::NetworkNames))
                return wrong(given + "not one of the ad networks the application knows (" + adNetworkList() +
                             ")");
            o.adNetwork = v;
        } else if (a == "--demo-switch") {
            size_t equals = v.find('=');
            if (!v.starts_with("/_demo/") || equals == std::string::npos)
                return wrong(given + "not PATH=BODY with a switch's path under /_demo/");
            o.demoSwitches.emplace_back(v.substr(0, equals), v.substr(equals + 1));
        } else if (a == "--server" || a == "--ad-server") {
            // Both are read and judged alike: the SDK's paths go after the ad server's address
            // as the application's go after its server's.
            if (std::optional<std::string> problem = serverProblem(v))
                return wrong(a + " \"" + shownAddress(v) + "\": " + *problem);
            if (a == "--server")
                o.server = v;
            else
                o.adServer = v.ends_with("/") ? v.substr(0, v.size() - 1) : v;
        } else if (a == "--port") {
            o.port = portNumber(v);
            if (!o.port)
                return wrong(given +
                             Foundation::format("not a port number from 0 to %d (the TLS listener takes "
                                                "the next one)",
                                                int(DemoServerAddress::MaxPort)));
        } else if (a == "--device") {
            if (v != "ipad" && v != "iphone")
                return wrong(given + "the device is ipad or iphone");
            o.device = v;
        } else if (a == "--for") {
            std::optional<double> s = seconds(v);
            if (!s)
                return wrong(given +
                             Foundation::format("not a number of seconds from 0 to %.0f", kMaxSeconds));
            o.runFor = *s;
        } else {
            std::optional<double> s = seconds(v);
            if (!s || *s < PlayVideoModel::ProgressInterval)
                return wrong(given +
                             Foundation::format("the watch step plays at least %g seconds (the player "
                                                "saves the position every %g seconds), at most %.0f",
                                                PlayVideoModel::ProgressInterval,
                                                PlayVideoModel::ProgressInterval, kMaxSeconds));
            o.watchSeconds = *s;
            watchGiven = true;
        }
    }
    if (o.tour && o.untilCatalogue)
        return wrong("--tour and --until-catalogue are two jobs; choose one");
    if (watchGiven && !o.tour)
        return wrong("--watch sets how long the tour's watch step plays; it needs --tour");
    if ((o.tour || o.untilCatalogue) && !o.screen.empty())
        return wrong("--screen shows a test screen in the application's own run, not in the job of " +
                     std::string(o.tour ? "--tour" : "--until-catalogue"));
    if ((o.tour || o.untilCatalogue) && (!o.script.empty() || o.window))
        return wrong("--script and --window drive the application's own run, not the job of " +
                     std::string(o.tour ? "--tour" : "--until-catalogue"));
    if (o.untilCatalogue && !o.snapshotDir.empty())
        return wrong("--snapshot pictures the application's own run or the steps of --tour, not the job of "
                     "--until-catalogue");
    if (!o.adServer.empty() && o.screen != "zorvelads")
        return wrong("--ad-server points the vendor ad SDK of --screen zorvelads at a server; it needs "
                     "--screen zorvelads");
    if (o.port && !o.server.empty())
        return wrong("--port sets the built-in demo server's port, which does not run with --server");
    if (!o.adNetwork.empty() && !o.server.empty())
        return wrong("--ad-network sets the built-in demo server's settings document, which does not run "
                     "with --server");
    if (!o.demoSwitches.empty() && !o.server.empty())
        return wrong(
            "--demo-switch sets the built-in demo server's answers, which does not run with --server");
    return o;
}

std::optional<std::string> ShellOptions::homeDirectory(std::string* error) const
{
    if (!home.empty())
        return home;
    if (const char* configured = std::getenv("KELMORA_HOME"); configured && *configured)
        return std::string(configured);
    // Never a shared fallback such as a fixed folder in /tmp, which another user could make first.
    if (const char* userHome = std::getenv("HOME"); userHome && *userHome)
        return std::string(userHome) + "/.kelmora";
    if (error)
        *error = "no app home: HOME is not set; give --home DIR or set KELMORA_HOME";
    return std::nullopt;
}
