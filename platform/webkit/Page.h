// A page: one document in one script heap of its own. Loading parses the HTML, runs the
// scripts in document order (a `src` script is fetched through the client and the parser
// waits for it; document.write while loading inserts at the running script), fires
// DOMContentLoaded and then load once the scripts and images are in. Script reaches the
// DOM, `window` (location, timers on the main run loop's clock, events, navigator, screen,
// console, ...), the windows of the pages around its frame (`parent`, `top`, which the client
// names: WindowProxies), its origin's storage (localStorage, sessionStorage) and nothing else of
// the process; everything that leaves the page — a navigation it starts, a frame it loads, a
// resource it fetches, a request its script sends — goes to the client, which decides. A page
// belongs to the main thread.
//
// A page is written by strangers, so it lives within bounds (PageLimits, the constants below
// with the reason for each): its script heap, its DOM, what its bindings keep and its layout
// together have one memory budget (the layout alone never holds more than the budget again);
// every entry into its script has a time limit, which counts the native calls it makes; it has
// a bound on live timers and on the script time its timers take per turn of the main run loop,
// so whatever else is due gets its turn; a page whose script runs into the time limit, or that
// spends its memory budget, has all its scripts and timers stopped for good (as browsers stop
// an unresponsive script; the page stays as it is and is logged; its client hears of it, and its
// frame stops with it: WebFrame). The pages of one frame tree draw on one share of script time
// over a window besides (FrameTreeBudget). A script that a limit stops spends the main loop's turn
// for every page, and the pages' work (their scripts, and laying out what they changed) that held
// the loop long together holds it (PageTurn): the pages' timers, parsers and queued events wait
// until the loop has caught up with its timers, input and drawing (a layout cut short meanwhile is
// made again then), so after any stall of the pages the application's own work that fell due runs
// before any page's work again, and the stalls of several pages come one at a time; the pages'
// layouts in one turn take the time limit at most together. The frame that loads documents bounds
// their size and the time their loads may take.
//
// Talking to a page from native code (every script bridge follows these three rules):
//   - Text goes into script only as a literal made by scriptLiteral() (ScriptLiteral.h), never
//     pasted between quotes: an apostrophe, a backslash, a line break, U+2028 or "</script" in
//     the text would otherwise end the literal, break the script or close its element.
//   - What must succeed is evaluated with evaluateScript (the web view's, the frame's, or
//     Page::evaluate here), whose outcome tells an error from an empty answer; the platform's
//     stringByEvaluatingJavaScriptFromString answers "" for both, so a failed call vanishes.
//   - A page's commands arrive as navigations the web view's delegate is offered (a custom
//     scheme in location or in an iframe's src). The bridge acts on one only when the web
//     view's own main page sent it (WebView::isStartedByOwnMainPage): not a child frame's page
//     (another party's content), nor a page that the view was navigated to since.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/webkit/FrameTreeBudget.h"
#include "platform/webkit/ScriptHeap.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace CoreGraphics {
class Context;
class Image;
} // namespace CoreGraphics

namespace Foundation {
class URLRequest;
using URLRequestPtr = std::shared_ptr<URLRequest>;
} // namespace Foundation

namespace WebKit {

class Document;
class Element;
class Layout;
class Page;
class SessionStorage;
struct LoadedResource;

// What a page may take. The memory budget counts the script heap, the DOM's nodes and texts,
// the bindings' bookkeeping for them and the page's last layout together: 64 MB is ten times
// what a rich-media creative or the problem report takes, and a page that spends it is stopped
// at once instead of collecting its heap again and again. A layout holds at most as much again
// (a DOM grown to the budget is still laid out), so a page holds at most twice the budget.
inline constexpr size_t PageMemoryBudget = 64u << 20;
// Each entry into a page's script (a script element, a timer, an event listener, an
// evaluation) stops after 2 s: long enough for any honest start-up work on a slow phone,
// short enough that a runaway loop freezes the application only briefly.
inline constexpr double ScriptTimeLimit = 2.0;
// Without a touch, a frame (the main one or a child) loads at most this many documents its pages
// ask for within DocumentLoadWindow: its first load and an honest redirect or two. Past that a
// page's navigations are refused (logged once), so a page that reloads itself, or a frame that
// does, stops fetching after a few, and an ad's page that reloads asks its network a few times,
// not hundreds.
inline constexpr int DocumentLoadsWithoutTouch = 3;
inline constexpr std::chrono::seconds DocumentLoadWindow{10};
// A page whose scripts hit the time limit this often has all its scripts and timers stopped:
// the first time already, since a page that froze the application for the whole limit once
// will do it again, and the application shows several ads at a time (each such page costs
// the limit once, never more).
inline constexpr int TimeLimitHitsBeforeStop = 1;
// Live timers (scheduled timeouts and intervals) a page may have; beyond it a new one is not
// made and the console says so. Creatives use a few dozen; a thousand keeps a timer storm's
// bookkeeping and turns small.
inline constexpr size_t MaxLiveTimers = 1000;
// Script time a page's due timers may take in one turn of the main run loop; the rest wait
// for the next turn, so touches, drawing and other pages get theirs in between. About one
// frame; a single timer's run may still take up to the time limit. The parser yields after
// as long, and it is what the pages' work has after each catching up of the loop once it held the
// loop past PageWorkBeforeTheLoopCatchesUp (PageTurn).
inline constexpr std::chrono::milliseconds ScriptTimePerTurn{20};
// The pages' work (their scripts' entries, and laying out their documents outside script) holds
// the main loop at most this long together (less the time the loop had of its own in between)
// before it catches up with its timers, input and drawing (PageTurn): past it the pages' work that
// can wait waits until the loop has caught up,
// so the pages run at most this long past a moment the application asked for, and one entry or
// layout more (a picture asked every 2 s comes within about 4 s, the longest entry being the time
// limit). Honest pages' start-up scripts take a few tenths of it under the sanitizers.
inline constexpr std::chrono::milliseconds PageWorkBeforeTheLoopCatchesUp{1000};
// A document (or a resource a page fetches) larger than this is refused, its load failing
// with an error that names the limit. Creatives and the problem report are kilobytes; a
// megabyte of dense markup makes some hundred thousand nodes, about what the memory budget
// holds with room for script (such a document is parsed on a worker thread and built in
// slices, so it never holds the run loop for long).
inline constexpr size_t MaxDocumentBytes = 1u << 20;
// A load (of a frame's document or a page's resource) that has not finished this long after
// it began fails with the platform's time-out error, however slowly the server keeps it
// alive: the platform's own request time-out.
inline constexpr std::chrono::seconds LoadTimeLimit{60};

// Laying out a document stops after this long; what is still to be laid out is not shown
// (and the log says so once). As long as a script may run: a megabyte of ordinary markup (the
// largest document a page may load) lays out well within it, even under the sanitizers; a
// document past it was grown on purpose, and each layout of it holds the main loop that long.
// The layouts of all pages in one turn of the main loop share it.
inline constexpr std::chrono::milliseconds LayoutTimeLimit{2000};
// The processor time the main loop spends laying out and painting what a page's scripts
// changed counts as the page's: more than the script time limit of it within this window of
// the main thread's running time (PageRenderBudget), all pages' together, stops the scripts of
// the page that took the most, as a runaway script is stopped (a creative's animation costs a
// few hundredths of that; a page that grows its document without end costs more each turn, and
// pages that each keep under the limit alone would together hold the loop). What the parser
// puts in, a tap or an image arriving is not the scripts' doing and does not count.
inline constexpr std::chrono::seconds RenderTimeWindow{5};

// A canvas's bitmap has at most this many pixels; a canvas larger than that gets no context
// (getContext answers null, logged once a page), as the phone's web view of the app's time
// refused canvases past about five megapixels (on the devices with 256 MB of memory and more;
// three on the smaller ones). It is 20 MB of pixels: room for a full-screen tablet banner at
// twice its size (2048 x 1536 is three megapixels), more than half of what an ad's frame tree
// may hold (FrameTreeBudget::Limits::memoryBytes), whose bound counts every bitmap besides.
inline constexpr int64_t CanvasPixelLimit = 5 * 1024 * 1024;

// Proxies of other pages' objects a page's script may hold at a time (its `parent` and `top` of
// its own origin, and what it reads from them: WindowProxies). An honest frame holds a few (the
// window above, the object whose function it calls); each costs the other page a slot that keeps
// the object alive, so a page that keeps asking for more is refused past this many.
inline constexpr size_t MaxOtherWindowReferences = 1000;

// What a page's scripts may send and keep (XMLHttpRequest, localStorage and sessionStorage).
// A request is a load like any other of the page's: bounded by MaxDocumentBytes and LoadTimeLimit,
// and what it sends and receives counted in FrameTreeLoadBytes. Besides, the pages of one frame tree
// may have at most RequestsAtATime requests open at once and send at most RequestsPerWindow within
// RequestWindow; a request past either fails at once, as a network error, and nothing is sent (logged
// once for the main page). A browser opens six connections to a host and queues the rest, without
// end; an ad shares the application's connections and main thread, and a creative sends a few
// requests (a configuration, a feed, trackers) at its start and, polling, one every few seconds, so
// sixteen at once and a hundred within ten seconds are several times what an honest one sends, while
// a loop that sends without end is held to a few a second.
inline constexpr int RequestsAtATime = 16;
inline constexpr int RequestsPerWindow = 100;
inline constexpr std::chrono::seconds RequestWindow{10};
// What an origin may keep in localStorage, and in a web view's sessionStorage: 5 MB, as the phone's
// web view counts it (two bytes for each UTF-16 code unit of every key and value, so 2.5 million
// characters). A setItem past it fails with a QuotaExceededError and changes nothing.
inline constexpr size_t StorageQuotaBytes = 5u << 20;
// What all origins' localStorage files may take together in the application's home: 50 MB, what
// ten origins take that fill their quota with text of one byte a character. Ads frame new origins
// on every show, and each may fill its quota, so without it the files grow from run to run;
// browsers bound all origins' storage together the same way. Past it the origins used least
// recently are removed whole (logged in one line), and a change that would still take the home
// past it fails as past the quota.
inline constexpr size_t StorageHomeBytes = 50u << 20;

struct PageLimits {
    ScriptLimits script{PageMemoryBudget, ScriptTimeLimit};
    int timeLimitHits = TimeLimitHitsBeforeStop;
    size_t liveTimers = MaxLiveTimers;
    std::chrono::milliseconds scriptTimePerTurn = ScriptTimePerTurn;
    size_t documentBytes = MaxDocumentBytes;
    std::chrono::milliseconds loadTime = LoadTimeLimit;
    std::chrono::milliseconds layoutTime = LayoutTimeLimit;
    // What the pages of a frame tree (a web view's page and every frame beneath it: one ad) share,
    // with the reason for each bound (FrameTreeBudget::Limits).
    FrameTreeBudget::Limits tree;
    // A frame's loads without a touch.
    int loadsWithoutTouch = DocumentLoadsWithoutTouch;
    std::chrono::milliseconds loadWindow = DocumentLoadWindow;
    // What a frame tree's pages' scripts may send (XMLHttpRequest).
    int requestsAtATime = RequestsAtATime;
    int requestsPerWindow = RequestsPerWindow;
    std::chrono::milliseconds requestWindow = RequestWindow;
};

// The platform's navigation types, by their numbers.
enum class NavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5
};

// Where a submitted form goes: the absolute URL (a GET form's fields already in its query), the
// method, and for POST the encoded fields with their content type.
struct FormSubmission {
    std::string url;
    std::string method = "GET";
    std::string body;
    std::string contentType;
};

struct PageSettings {
    std::string userAgent;
    std::string language = "en-us";        // navigator.language
    CoreGraphics::Size viewport{320, 480}; // innerWidth / innerHeight
    CoreGraphics::Size screen{320, 480};   // screen.width / screen.height
    double devicePixelRatio = 1;
    int orientation = 0; // window.orientation: 0, 90, -90 or 180
    PageLimits limits;
    // The address a page without one of its own (markup loaded from a string with no base, shown
    // as about:blank) is named by in the log, when its host knows where the markup came from.
    std::string markupSourceAddress;
};

// What a page asks of its host (the frame it is loaded in). Calls come on the main thread,
// possibly from inside script; the client must not destroy the page from inside them (it
// may schedule that for later).
class PageClient {
public:
    virtual ~PageClient() = default;
    // The page wants its frame to go to `url` (location.href/assign/replace, a clicked link,
    // a submitted form) or a new window to open it (window.open, target=_blank). `url` is
    // absolute, resolved against the document's address.
    virtual void pageRequestsNavigation(Page& page, const std::string& url, NavigationType type, bool replace,
                                        bool newWindow) = 0;
    // A form was submitted (type "form submitted"). A client that does not send bodies goes to
    // the URL as any other navigation.
    virtual void pageSubmitsForm(Page& page, const FormSubmission& submission)
    {
        pageRequestsNavigation(page, submission.url, NavigationType::FormSubmitted, false, false);
    }
    // An iframe of the document was inserted with a src or given one: the client loads it
    // as a child frame (or refuses to). `url` is absolute.
    virtual void pageRequestsFrameLoad(Page& page, Element& frame, const std::string& url) = 0;
    // A resource the page needs (a script's or an image's src). `done` is called later on
    // the main thread with the body, or with nothing when it could not be had.
    virtual void pageFetches(Page& page, const std::string& url,
                             std::function<void(std::optional<std::string> body)> done) = 0;
    // A request the page's script sends (XMLHttpRequest), made whole by the page: method, header
    // fields, body, whether cookies go with it. The client sends it as its other loads (the user
    // agent, the page's address as "Referer", the cookie policy of its main document), within their
    // bounds, and answers on a later turn with the answer (its head and body) or the error, unless the
    // handle it answers is let go first: that cancels the request, and nothing is answered. A request
    // it refuses is answered with the error all the same. (None here: every request fails.)
    virtual std::shared_ptr<void> pageSendsRequest(Page& page, const Foundation::URLRequestPtr& request,
                                                   std::function<void(LoadedResource)> done);
    // The same for a synchronous request: answered before the call returns, within `wait` at most
    // (then with the platform's time-out error).
    virtual LoadedResource pageSendsRequestNow(Page& page, const Foundation::URLRequestPtr& request,
                                               std::chrono::nanoseconds wait);
    // The sessionStorage the page shares with the other pages of its web view (none: the page has
    // one of its own).
    virtual std::shared_ptr<SessionStorage> pageSessionStorage(Page& page) { return nullptr; }
    // A picture the page needs (an <img> src, a background's url), as pageFetches, with the type
    // the answer named ("" when it named none): an SVG document is told by it.
    virtual void
    pageFetchesPicture(Page& page, const std::string& url,
                       std::function<void(std::optional<std::string> body, std::string mimeType)> done)
    {
        pageFetches(page, url,
                    [done = std::move(done)](std::optional<std::string> body) { done(std::move(body), {}); });
    }
    // The load event has fired (the page has finished loading).
    virtual void pageDidFinishLoad(Page& page) {}
    // The page's scripts and timers were stopped for good (Page::scriptsStopped): it ran away or
    // spent its budget, or someone stopped it. It may come at the end of a script run, from inside
    // a call of the page's host into the page.
    virtual void pageScriptsStopped(Page& page) {}
    // The document's content or style changed: its picture needs drawing again.
    virtual void pageNeedsDisplay(Page& page) {}
    // console.log and friends ("log", "info", "warn", "error", "debug").
    virtual void pageConsoleMessage(Page& page, std::string_view level, std::string_view text) {}
    // The address of the top document, for the cookie policy of document.cookie (the page's
    // own when it is the top one).
    virtual std::optional<std::string> pageMainDocumentURL(Page& page) { return std::nullopt; }
    // How far the page is scrolled in its view, in CSS pixels: an element's client rect
    // (getBoundingClientRect) is its box in the viewport's coordinates.
    virtual CoreGraphics::Point pageScrollPosition(Page& page) { return {}; }
    // The page's script scrolls its view to `position` (CSS pixels, the view's top left in the
    // document); pageScrollPosition answers where the view stands from then on (within the page).
    virtual void pageScrollsTo(Page& page, CoreGraphics::Point position) {}
    // Whether the page is shown now (its view is in a window and nothing hides it): its animation
    // frames come only while it is.
    virtual bool pageIsShown(Page& page) { return true; }
    // Whether the page's video or audio may start playing now (inline, in the page): a web view
    // that wants the person's action for that lets it only for a touch of the page.
    virtual bool pageMayPlayMedia(Page& page) { return true; }
    // The page's history (history.length, pushState, replaceState, back, forward, go): the entries
    // of its frame's session, a new entry (or the current one replaced) at `url` (absolute, of the
    // page's origin) with `stateJSON` for the document shown, and a move by `offset` entries (a
    // move within the document's own entries comes back as Page::historyMoved; one to another
    // document loads it as going back or forward does). Never from inside script for the move.
    virtual int pageHistoryLength(Page& page) { return 1; }
    virtual void pageChangesHistory(Page& page, const std::string& url, const std::string& stateJSON,
                                    bool replace)
    {
    }
    virtual void pageGoesThroughHistory(Page& page, int offset) {}
    // The page of the frame `levels` above the page's frame (as many as there are: the main
    // frame's), for the page's `parent` and `top`: that page, how many frames up it is, and whether
    // it has the page's origin (scheme, host and port). None in the main frame, or in a frame out
    // of its tree.
    struct PageAbove {
        Page* page = nullptr;
        int levels = 0;
        bool sameOrigin = false;
    };
    virtual PageAbove pageAbove(Page& page, int levels) { return {}; }
    // The page's script set the location of `target`, a page above it of another origin (`url`
    // absolute): that page's frame is to go there, as a navigation the page asks for.
    virtual void pageRequestsNavigationAbove(Page& page, Page& target, const std::string& url, bool replace)
    {
    }
};

class Page {
public:
    // `tree`: what the page shares with the other pages of its frame tree: the share of script
    // time its scripts draw on, the memory bound its heap, document and pictures count against,
    // and the limiter its log lines pass (none: the page's own limits alone).
    Page(PageClient& client, PageSettings settings, std::shared_ptr<FrameTreeBudget> tree = nullptr);
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Loads `html` as the document at `url` (once per page: a new document is a new page).
    void load(std::string_view html, const std::string& url);
    // Stops loading and every timer and pending fetch; the page stays as it is.
    void stop();
    bool isLoading() const;
    // Whether the page has nothing left to do of its own: loaded, and no timer waiting (a tool
    // that looks at a page alone runs it until then).
    bool isQuiet() const;
    // Whether pictures the page shows are being read or drawn off the main thread (its SVG
    // documents, drawn when a paint shows them): they appear on a paint once they are ready.
    bool picturesUnderWay() const;
    // Whether the page's scripts were stopped for good (time limit hit too often, memory
    // budget spent, or stopScripts).
    bool scriptsStopped() const;
    // Why they were stopped (the reason logged); empty while they run.
    const std::string& scriptsStoppedReason() const;
    // Stops the page's scripts and timers for good, as a runaway script has them stopped: nothing
    // of its script runs again, what it built stays, and loading goes on. Logged once, with
    // `reason` (unless `logged` is false: a page stopped with the frame around it, whose stop is
    // the one said); nothing when they are stopped already.
    void stopScripts(const std::string& reason, bool logged = true);
    // What the page holds now: its script heap, its document, what the bindings keep for it, its
    // layout, and its pictures: the bytes fetched, and the pixels of what its paints show of them
    // (each decoded at the size drawn while it is shown; paint).
    size_t memoryBytes() const;
    // The page as it shows now, at the viewport's size (laid out within the turn's share when its
    // layout is not made): what a stopped page keeps of itself.
    std::shared_ptr<const CoreGraphics::Image> picture();
    // From now on the page paints `picture` and nothing else (a page that replaced a stopped one).
    void showPicture(std::shared_ptr<const CoreGraphics::Image> picture);

    Document& document();
    const PageSettings& settings() const;
    // The page's address as the log names it: the document's, or for a document at about:blank,
    // the address its host named in the settings (when it named one); without its user part, so
    // that a password in it never shows.
    std::string addressForLog();
    // Runs `source` synchronously in the page's heap; the completion value's string form.
    ScriptOutcome evaluate(std::string_view source);

    // The layout at the viewport's width, made again when the document changed.
    const Layout& layout();
    // Paints the layout (Layout::paint) for the page's view. Laying out and painting what the
    // page's scripts changed counts against them (RenderTimeWindow); each time the parser puts
    // more of the document in, it first takes as long as the last layout took, so a long
    // document shown while it loads costs the main loop no more in layouts than in parsing.
    // The pictures the paint shows are decoded then, at the size drawn, within what the turn's
    // layouts may take (what is left shows on a paint of a later turn, which the page asks for);
    // the pixels of those it neither showed nor found near what it showed are let go of.
    void paint(CoreGraphics::Context& context);
    // Writes a line the page caused to the log (a bridge's word on a message the page sent; the
    // page's console lines go the same way): through the page's repeated-line limiter, so a page
    // that calls in a storm writes a few lines and a count of the rest
    // (Foundation::RepeatedLineLimiter).
    void logPageLine(std::string_view line);
    // Host events: a tap on `target` fires touchstart/touchend and click, whose default
    // action follows a link (LinkClicked), submits a form (FormSubmitted), checks a radio,
    // toggles a checkbox or focuses a text input or textarea, unless a listener prevented it.
    // A tap on a label's text acts on the label's control.
    void tap(Element& target);
    // The text input or textarea that typed text goes into, or null.
    Element* focusedElement() const;
    void blur();
    // Keys typed into the focused field: text at its end ("\n" a line break in a textarea,
    // nothing in a one-line input), and the delete key taking its last character.
    void insertText(std::string_view text);
    void deleteBackward();
    // A finger on the page, `at` in document coordinates: it lands (on `target`, the element under
    // it), moves and lifts, each firing its touch event at the element it landed on with the
    // finger's place; one that lifts near where it landed without a listener preventing its start
    // or end clicks there as a tap does. A cancelled touch ends without a click.
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    void touch(TouchPhase phase, CoreGraphics::Point at, Element* target = nullptr);
    void setOrientation(int degrees);              // fires orientationchange
    void setViewport(CoreGraphics::Size viewport); // fires resize, then media queries' changes
    // The frame moved the page to another entry of its own history (PageClient::pageGoesThroughHistory,
    // or the web view going back): the document's address is that entry's already; history.state
    // becomes `stateJSON` (JSON, "" for none) and popstate fires.
    void historyMoved(const std::string& stateJSON);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace WebKit
