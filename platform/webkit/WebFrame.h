// A frame of a web view: the place where one page lives at a time, and the navigations that
// replace it. The web view holds the main frame; each iframe its page loads becomes a child
// frame with a page of its own. A frame is its page's client: what the page starts (a
// navigation, a frame load, a resource fetch) comes here.
//
// A navigation is offered to the host first (the web view's delegate decides); refused, the
// frame stays as it was. A file: URL that a page not loaded from a file asks for is refused
// (logged, failed with 101) without asking; a URL nothing can load fails with 101 once the
// host allowed it. Otherwise whatever was loading here and below stops (each frame that had
// started reports -999), the host hears of the start, the document is fetched through the
// loader, and a new page with it replaces the old one: HTML as it is, other text as plain
// text, an image on a page of its own; anything else fails with 102 and leaves the old page.
// A document the application gives is not fetched: its new, empty page is in place before
// the host hears of the start (what the host evaluates then stays for the document's
// scripts), and the document loads into it on the next turn. A fetch that fails reports the
// network's error. The frame has finished once its page's load event has fired and the
// child frames that its page asked for while loading have finished or failed, so a parent
// reports its finish after its children, as the platform does.
//
// A redirect the server answers is offered too (type 5); refused, the load fails with 102.
//
// What a page asks for from inside its script is carried out on a later turn of the main run
// loop, in the order asked, never inside the script: a navigation (for a link, type 0; a
// "javascript:" URL runs in the page instead, only ever in the page of the frame that navigates
// itself: asked for a new window or another frame, it is refused; a new window, which here is the
// main frame's next page, is refused to a child frame whose page is of another origin than the
// main frame's unless it has an activation of its own, so someone else's content in a frame
// cannot replace the page around it without a touch of it, and to any page the host does not let
// open one now: FrameHost::frameMayOpenNewWindow; likewise a page of another origin's navigation of
// a frame above its own, whose location its script set: pageRequestsNavigationAbove), an iframe's
// load (offered as type 5; refused, it is not loaded; one whose element is gone by then is
// offered, as a child frame's load, and not loaded). Stopping drops navigations a page scheduled
// but not the frame loads it asked for, which the platform would already have offered.
//
// Without a touch, a frame loads at most PageLimits::loadsWithoutTouch documents its pages ask
// for (its first load as a child frame among them) within PageLimits::loadWindow; past that a
// page's navigation of it that would load a document is refused before the host is asked, and the
// refusal is logged once for the main page shown. A touch of the page that asked (its transient
// activation, below) lets it through.
//
// Transient activation, as the web's user activation: a touch activates the frame under the
// finger and the frames above it of its own origin, not its other frames, for
// TransientActivationDuration; an opening a page may make only for the person who touched it
// takes (consumes) the activation of the frame whose page asked, which uses up every activation
// of the tree. So a frame of another origin moves the main frame's page, opens a window or the
// in-app browser only with an activation of its own. A new page starts without one.
//
// The pages of a frame tree (the main frame's page and those of every frame beneath it) draw on
// one budget (FrameTreeBudget, made anew for each page the application loads into the main
// frame): script time over a window, bytes loaded, memory held, pages stopped on their own
// account. A tree that spends it is stopped whole, as stopForGood does. The tree makes at most
// PageLimits::tree.frames frames: past that a child frame's first document is refused before the
// host is asked (logged once for the main page), and a new frame element gets no frame at all.
// The lines its pages make the application log pass one limiter.
//
// A frame whose page has its scripts stopped for good (it ran away, spent its budget, or was
// stopped: Page::stopScripts) is stopped for good with everything below it, and so is a frame
// told to stop (stopForGood): a stopped frame takes no navigation a page asks for, nor a frame
// load (what its page scheduled, asks later or has already started is dropped; a navigation of
// it already under way stops, reporting -999), and the frames below it are stopped (their loads
// stop as stopLoading stops them, their scripts for good, without a line each: the stop is said
// once, by the frame it began at). Then the stopped page gives back what it held: the frames below
// go, and a page of its address and title that runs no script and shows the old page's last
// picture (the main frame's; child frames are not drawn) takes its place, so a stopped ad costs
// its picture and little more. Only the application starts a new page there again: its load
// (loadRequest, loadDocument, a reload, going back or forward) ends the stop once it commits.
//
// A request a page's script sends (XMLHttpRequest) goes as the page's other loads do (its user
// agent, the page as its referrer, the cookie policy of the main document, their size and time
// bounds, what it sends and receives counted in the tree's loads), never to a file: address; the
// tree's pages have at most PageLimits::requestsAtATime requests under way and send at most
// PageLimits::requestsPerWindow within PageLimits::requestWindow, past which a request fails at
// once (logged once for the main page). The main frame keeps the web view's sessionStorage.
//
// The main frame keeps the history (BackForwardList) of the pages it committed; going back or
// forward loads the page there again (type 2), a reload loads the current one again (type 3). A
// page's history.pushState adds an entry of its own, to which going back or forward moves within
// the page (popstate) instead; its history.back() and the like are moves the page asks for, so
// one that loads another document is offered to the host as the page's navigation.
//
// Every frame reaches its host weakly: once the host has gone, the frame says nothing more to
// it, and a frame dropped by its host stops everything without a word.
// Main thread only.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/network/URLRequest.h"
#include "platform/webkit/BackForwardList.h"
#include "platform/webkit/FrameHost.h"
#include "platform/webkit/FrameTreeBudget.h"
#include "platform/webkit/Loader.h"
#include "platform/webkit/Page.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace WebKit {

class Element;
class Node;

// Whether the main frame going to `url` plays a movie, known from the address alone (an .mp4,
// .m4v or .mov file), so the page shown stays. An answer of a video type at another address
// plays too; only its response tells. Either way the frame asks its host first when a page asked
// for it (FrameHost::frameMayPlayMovie).
bool isMovieAddress(const Foundation::URL& url);

class WebFrame final : public Foundation::Named<WebFrame, "WebFrame">, public PageClient {
public:
    // The loads a frame's page asks for (pictures, scripts, style sheets) that go to one host at
    // once, as browsers keep to: the rest wait their turn, so a page of hundreds of pictures asks
    // for a few at a time, and a bound on what it loads stops it having fetched little more.
    static constexpr int FetchesPerHost = 6;

    WebFrame(std::weak_ptr<FrameHost> host, std::weak_ptr<WebFrame> parent = {});
    ~WebFrame() override;

    // The application's loads (main frame), offered to the host at once as type 5.
    void loadRequest(const Foundation::URLRequestPtr& request);
    // `document` shown as `mimeType` at `baseURL` (about:blank without one).
    void loadDocument(std::string document, std::string mimeType, std::string textEncodingName,
                      std::optional<Foundation::URL> baseURL);
    void reload();
    void goBack();
    void goForward();
    // Stops every load of this frame and its children (each one that had started reports -999).
    void stopLoading();
    // Stops this frame and everything below it for good: every load as stopLoading does, every
    // page's scripts and timers (Page::stopScripts, logged once a page: `reason` for this frame's),
    // and every navigation a page asks for from now on, until the application loads a new page here.
    void stopForGood(const std::string& reason);
    // Whether this frame, or one above it, is stopped for good.
    bool isStoppedForGood() const;

    // Transient activation. Two seconds: well past the delay between a tap and the navigation or
    // message it leads to (a few turns of the main loop, a click handler's short timer, an ad
    // SDK's 0.15 s click delay), short enough that a page cannot keep a touch for an opening of
    // its own choosing.
    static constexpr std::chrono::milliseconds TransientActivationDuration{2000};
    // The person touched this frame's page: it is activated, with the frames above it of its
    // own origin.
    void notifyUserActivation();
    bool hasTransientActivation() const;
    // Takes this frame's activation for an opening: true when it had one. Every activation of
    // the tree is used up either way.
    bool consumeTransientActivation();
    // Every frame of the tree loses its activation.
    void clearTransientActivation();
    // The frame whose page shows at `point` (in this frame's page's coordinates: a child frame's
    // page lies inside its iframe element's padding box) and the element under it there.
    struct Hit {
        std::shared_ptr<WebFrame> frame;
        Element* element = nullptr;
        CoreGraphics::Point point{}; // in that frame's page's coordinates
    };
    Hit hitTest(CoreGraphics::Point point);
    // Loading anything here or below.
    bool isLoading() const;
    // The request being loaded, else the one the page came from (null before any).
    Foundation::URLRequestPtr request() const;
    bool isMainFrame() const { return m_parent.expired(); }
    std::shared_ptr<WebFrame> parent() const { return m_parent.lock(); }
    std::vector<std::shared_ptr<WebFrame>> childFrames() const;
    const BackForwardList& backForwardList() const { return m_history; }

    // The page shown (null before the first); pageForScript makes an empty one when there is
    // none, as a new web view has an empty document to run scripts in.
    Page* page() const { return m_page.get(); }
    Page& pageForScript();
    // Runs `source` in the page, synchronously: the outcome tells a failure (an error thrown, a
    // syntax error, a limit, no page for a detached frame) from an empty answer.
    ScriptOutcome evaluateScript(std::string_view source);
    // The same as the platform answers it: the result's string form, "" for undefined, null and
    // errors.
    std::string evaluate(std::string_view source);

    // Whether the navigation `starter` started came from this main frame's own page: the page
    // shown now, which the application loaded (loadRequest or loadDocument, or a reload or a
    // history move back to such a page), not a page a link, a script or a redirect of it went
    // to; and not from a child frame's page. A script bridge's one check of its sender.
    bool isStartedByOwnMainPage(const NavigationStarter& starter) const;

    // Logs `line` unless a line of the same `kind` (one of a few fixed words of the caller) was
    // logged since the main frame showed its page: what a page repeats and gets refused writes
    // one line, not one per attempt. Any frame of the tree may ask; a new main page starts afresh.
    void logOncePerPage(std::string_view kind, const std::string& line);

    // PageClient.
    void pageRequestsNavigation(Page& page, const std::string& url, NavigationType type, bool replace,
                                bool newWindow) override;
    void pageSubmitsForm(Page& page, const FormSubmission& submission) override;
    void pageRequestsFrameLoad(Page& page, Element& frame, const std::string& url) override;
    void pageFetches(Page& page, const std::string& url,
                     std::function<void(std::optional<std::string> body)> done) override;
    void pageFetchesPicture(Page& page, const std::string& url,
                            std::function<void(std::optional<std::string>, std::string)> done) override;
    void pageDidFinishLoad(Page& page) override;
    void pageScriptsStopped(Page& page) override;
    void pageNeedsDisplay(Page& page) override;
    std::optional<std::string> pageMainDocumentURL(Page& page) override;
    CoreGraphics::Point pageScrollPosition(Page& page) override;
    PageAbove pageAbove(Page& page, int levels) override;
    void pageRequestsNavigationAbove(Page& page, Page& target, const std::string& url, bool replace) override;
    // What the page asks of the view it shows in (WebFrameView.cpp), and its history
    // (WebFrameHistory.cpp): the main frame keeps the entries; a child frame's page changes its own
    // address and state, and moves nowhere.
    void pageScrollsTo(Page& page, CoreGraphics::Point position) override;
    bool pageIsShown(Page& page) override;
    bool pageMayPlayMedia(Page& page) override;
    int pageHistoryLength(Page& page) override;
    void pageChangesHistory(Page& page, const std::string& url, const std::string& stateJSON,
                            bool replace) override;
    void pageGoesThroughHistory(Page& page, int offset) override;
    // Requests of the pages' scripts, and the web view's sessionStorage (WebFrameRequests.cpp).
    std::shared_ptr<void> pageSendsRequest(Page& page, const Foundation::URLRequestPtr& request,
                                           std::function<void(LoadedResource)> done) override;
    LoadedResource pageSendsRequestNow(Page& page, const Foundation::URLRequestPtr& request,
                                       std::chrono::nanoseconds wait) override;
    std::shared_ptr<SessionStorage> pageSessionStorage(Page& page) override;

private:
    // The frame leaves its host (it is going away, or its parent dropped it): everything stops
    // without a word, and nothing is said from now on.
    void detach();

    enum class State { Idle, Provisional, Committed };
    enum class HistoryChange { Add, Replace, Keep };
    struct Navigation {
        BackForwardList::Item source; // the request (with its headers) and any given document
        NavigationType type = NavigationType::Other;
        HistoryChange history = HistoryChange::Add;
        int historyOffset = 0; // back/forward: the place it moves to once committed
        bool askHost = true;
        bool fromPage = false;
        NavigationStarter starter;
        bool mayReadFiles = true; // false when a page not loaded from a file started it
        // A page's navigation to a movie the host has already let play (by its address).
        bool movieAllowed = false;
        // The parent's load waits for this one (the parent's load generation then).
        std::optional<uint64_t> parentToken;
    };
    struct Child {
        std::weak_ptr<Node> element;
        std::shared_ptr<WebFrame> frame;
    };

    std::shared_ptr<WebFrame> root();
    // Whether this frame's page has the main frame's page's origin (scheme, host and port).
    bool hasSameOriginAsRoot();
    // The budget the tree's pages draw on (the main frame's), made when first asked for.
    std::shared_ptr<FrameTreeBudget> treeBudget();
    // What the pages of this frame and every frame below it hold.
    size_t memoryBelow() const;
    // Stops this frame and everything below for good. `top`: this frame's stop is the one said (the
    // frames below stop without a word), and its page then gives back what it held.
    void stopHere(const std::string& reason, bool top);
    // A page stopped for good gives back all it holds but its picture: its frames go, and a page
    // that shows that picture, with its address and title and no script, takes its place.
    void releaseStoppedPage();
    // Whether this child frame may load its first document: the tree makes a bounded number of
    // frames (refused past it, logged once for the main page).
    bool mayBecomeFrame(const Foundation::URLRequestPtr& request);
    void refuseFrame(const Foundation::URLRequestPtr& request);
    // A new page for this frame, drawing on the tree's budget.
    std::unique_ptr<Page> makePage();
    // `work(frame, arguments...)` as a callable that does it only while this frame is there and
    // still shows the page it shows now; laterOnThisPage does so on a later turn.
    template <class F> auto onThisPage(F work);
    template <class F> void laterOnThisPage(F work);
    bool isCurrent(const Page& page) const { return m_page.get() == &page; }
    // The page shown now, as the starter of what it asks for.
    NavigationStarter pageStarter() { return {weakSelf<WebFrame>(), m_pageGeneration}; }
    bool pageCameFromFile() const;
    // The size and time bounds of this frame's loads, from the host's page settings.
    Loader::Limits loadLimits() const;
    // `url` as a request of this frame (user agent, main document); null for a URL no request
    // can carry.
    Foundation::URLRequestPtr requestFor(const std::string& url) const;
    // The same, asked by `page` for a resource or a child frame: it names the page's URL as
    // its "Referer" (an http(s) page's, without its fragment).
    Foundation::URLRequestPtr requestFrom(Page& page, const std::string& url) const;
    Foundation::URLRequestPtr prepared(const Foundation::URLRequestPtr& request) const;

    // What a page asks for goes on a later turn: `target` with a method other than GET carries
    // its body. `above`: the frame above this one whose window the page's script navigates.
    void scheduleNavigation(Page& page, const FormSubmission& target, NavigationType type, bool replace,
                            bool newWindow, const std::shared_ptr<WebFrame>& above = nullptr);
    void goBy(int offset);
    // Going `offset` entries from the current one, to an entry of the page shown (pushState): the
    // page moves there and hears of it (Page::historyMoved); false for any other entry.
    bool goWithinPage(int offset);
    void navigate(Navigation navigation);
    bool isSameDocument(const Navigation& navigation) const;
    void fail(const Foundation::ErrorPtr& error, std::optional<uint64_t> parentToken);
    // A navigation that ends before its load starts (FrameHost::frameDidFailBeforeLoad).
    void failBeforeLoad(const Foundation::ErrorPtr& error, bool offered, std::optional<uint64_t> parentToken);
    void loaded(uint64_t generation, LoadedResource resource);
    // The server sends the load on to `request`: offered to the host like a navigation.
    bool redirected(uint64_t generation, const Foundation::URLRequestPtr& request);
    // The provisional navigation becomes the frame's: history, the request it came from.
    void commitNavigation();
    // The page's child frames go (stopping without a word) and its fetches are cancelled.
    void dropChildrenAndFetches();
    // Cancels the page's loads under way and drops those that wait.
    void dropFetches();
    void fetch(const Foundation::URLRequestPtr& request, const std::string& host,
               std::function<void(std::optional<std::string>, std::string)> done);
    // A new, empty page replaces the old one (children and fetches go with it).
    void beginPage();
    // The page loads its document: HTML as it is, or text shown as text.
    void fillPage(const std::string& body, bool asText, const std::string& url);
    void checkComplete();
    void settleParent(std::optional<uint64_t> token);
    void childSettled(uint64_t token);
    // Stops what is in flight here and below; `report` tells the host -999 for each frame
    // that had started, naming `stopReason` (PageStoppedReasonErrorKey) for this frame's when given.
    void stopAll(bool report, std::string_view stopReason = {});
    // What follows on a later turn when this frame's page had its scripts stopped: a navigation of
    // the frame a page started stops, and the frames below are stopped for good.
    void stopWithPage();
    // The main frame tells its host it was stopped for good (FrameHost::frameDidStopForGood).
    void tellStoppedForGood(const std::string& reason);
    // Whether a page's `navigation` of this frame may load now: past the loads it may make
    // without a touch it is refused (false), and the refusal logged once for the main page.
    bool mayLoadWithoutTouch(const Navigation& navigation);
    void offerFrameLoad(std::weak_ptr<Node> element, const std::string& url, std::optional<uint64_t> token);
    // The child frame made for the frame element `element`, if any; childFor makes one if none.
    std::shared_ptr<WebFrame> childMadeFor(const Node* element) const;
    std::shared_ptr<WebFrame> childFor(const std::shared_ptr<Node>& element);

    // The host, held weakly; read like a pointer: true while it lives, and `->` holds it for the
    // call it makes.
    class HostReference {
    public:
        explicit HostReference(std::weak_ptr<FrameHost> host) : m_host(std::move(host)) {}
        HostReference& operator=(std::nullptr_t)
        {
            m_host.reset();
            return *this;
        }
        explicit operator bool() const { return !m_host.expired(); }
        std::shared_ptr<FrameHost> operator->() const { return m_host.lock(); }
        const std::weak_ptr<FrameHost>& weak() const { return m_host; }

    private:
        std::weak_ptr<FrameHost> m_host;
    };

    HostReference m_host;
    std::weak_ptr<WebFrame> m_parent;
    std::unique_ptr<Page> m_page;
    std::vector<Child> m_children;
    std::vector<std::shared_ptr<Loader>> m_fetches;
    // The loads its page asks for: FetchesPerHost at once to one host, the rest waiting in the
    // order asked; dropped with the page's loads.
    class FetchLine {
    public:
        // Runs `fetch` now or once a load to `host` ended ("": at once, never waits).
        void start(const std::string& host, std::function<void()> fetch);
        void ended(const std::string& host);
        void clear();

    private:
        std::map<std::string, int> m_underWay;
        std::deque<std::pair<std::string, std::function<void()>>> m_waiting;
    };
    FetchLine m_fetchLine;
    std::shared_ptr<Loader> m_loader;
    BackForwardList m_history;

    State m_state = State::Idle;
    std::optional<Navigation> m_provisional;
    BackForwardList::Item m_committed; // what the page shown came from
    std::optional<uint64_t> m_parentToken;
    bool m_pageLoaded = false;
    int m_pendingChildren = 0;
    // Bumped by every new load and stop: answers and tokens of older ones are dropped.
    uint64_t m_loadGeneration = 0;
    // Bumped by every new page: what an old page asked for is dropped.
    uint64_t m_pageGeneration = 0;
    // Bumped by every new page and stop: navigations pages scheduled are dropped.
    uint64_t m_scheduleGeneration = 0;
    // Stopped for good: no navigation a page asks for, until the application commits a page here.
    bool m_stopped = false;
    // The host was told of the stop (tellStoppedForGood), or needs not be.
    bool m_stopTold = false;
    // The page shown stands in for one stopped for good (releaseStoppedPage).
    bool m_showsStoppedPage = false;
    // This child frame counts among the frames its tree made (it loaded a document).
    bool m_countedInTree = false;
    // When this frame's transient activation began (the monotonic clock), while it lasts.
    std::optional<double> m_activatedAt;
    // When the documents its pages asked for began loading here, within the last window.
    std::deque<double> m_pageLoads;
    // The main frame's: what the tree's pages draw on.
    std::shared_ptr<FrameTreeBudget> m_treeBudget;
    // The main frame's: the kinds of line logOncePerPage has written for the page shown.
    std::set<std::string, std::less<>> m_loggedThisPage;

    // A request of `page` as it goes out (the frame's user agent, the page as its "Referer", the
    // cookie policy), or why it may not go: a file: or unknown address, or the tree's requests at
    // once or within their window (PageLimits::requestsAtATime, requestsPerWindow), the refusal
    // logged once for the main page.
    Foundation::URLRequestPtr requestToSend(Page& page, const Foundation::URLRequestPtr& request,
                                            Foundation::ErrorPtr& refusal);
    // The main frame's: the requests its tree's pages have under way, when they sent those within
    // the last window, and the web view's sessionStorage.
    int m_requestsUnderWay = 0;
    std::deque<double> m_requestsSent;
    std::shared_ptr<SessionStorage> m_sessionStorage;
};

} // namespace WebKit
