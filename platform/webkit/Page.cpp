#include "platform/webkit/Page.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessorWait.h"
#include "platform/foundation/RepeatedLineLimiter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/DocumentFragment.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/PageTurn.h"
#include "platform/webkit/detail/FrameCalls.h"
#include "platform/webkit/detail/PageAnimations.h"
#include "platform/webkit/detail/PageInput.h"
#include "platform/webkit/detail/PageMarkup.h"
#include "platform/webkit/detail/PageRenderBudget.h"
#include "platform/webkit/detail/PageStyles.h"
#include "platform/webkit/detail/PageTimers.h"
#include "platform/webkit/detail/PictureStore.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"
#include "platform/webkit/detail/Transforms.h"
#include "platform/webkit/detail/WindowProxies.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <unordered_map>

namespace WebKit {

namespace {

// document.write calls taken in one load, at most: a page whose written scripts write
// scripts again without end is cut off here.
constexpr int MaxWrites = 1000;

// A document larger than this is parsed on a worker thread while the run loop goes on; a
// smaller one parses at once (its first scripts run inside load()): ordinary markup of this
// size takes about ten milliseconds, the densest well under a tenth of a second, less than
// the hop to a worker and back costs a page of ordinary size.
constexpr size_t ParseElsewhereAbove = 256u << 10;

bool isElement(const Node& node, std::string_view tag)
{
    return node.isElement() && static_cast<const Element&>(node).hasTag(tag);
}

// Whether `node` is or holds a <style> or <link> element: putting it in or taking it out may
// change the page's style sheets.
bool holdsStyles(const Node& node)
{
    return !node.forEachInclusive(
        [](Node& inside) { return !isElement(inside, "style") && !isElement(inside, "link"); });
}

// The URL document.cookie reads and writes for: http and https documents only (others have
// no cookies of their own).
std::optional<Foundation::URL> cookieURL(const std::string& documentURL)
{
    auto url = Foundation::URL::fromString(documentURL);
    if (!url || !url->host() || url->host()->empty())
        return std::nullopt;
    std::string scheme = Foundation::lowercase(url->scheme().value_or(""));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    return url;
}

// A source of letters, digits, '-', '_', '.' and '~' alone, not starting with '.': a name a
// document's folder takes as it is (nothing escaped, no dot segment, no scheme, path or query).
bool isPlainName(std::string_view source)
{
    constexpr size_t LongestName = 256;
    if (source.empty() || source.size() > LongestName || source.front() == '.')
        return false;
    return std::all_of(source.begin(), source.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.' || c == '~';
    });
}

// The address a plain name resolves to against an http(s) `base`, without the name: what a name
// of one letter resolves to, that letter taken off.
std::optional<std::string> folderOf(const std::optional<Foundation::URL>& base)
{
    if (!base)
        return std::nullopt;
    const std::string scheme = Foundation::lowercase(base->scheme().value_or(""));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    auto named = Foundation::URL::fromString("a", *base);
    if (!named)
        return std::nullopt;
    std::string folder = named->absoluteString();
    if (!folder.ends_with("/a"))
        return std::nullopt;
    folder.pop_back();
    return folder;
}

// Only classic scripts run: no type, or a JavaScript one.
bool isRunnableScript(const Element& script)
{
    std::string type = Foundation::lowercase(Foundation::trim(script.attribute("type").value_or("")));
    for (std::string_view known : {"", "text/javascript", "application/javascript", "text/ecmascript",
                                   "application/ecmascript", "application/x-javascript"})
        if (type == known)
            return true;
    return false;
}

} // namespace

class Page::Impl final : public ScriptHost, public DocumentObserver {
public:
    Impl(Page& page, PageClient& client, PageSettings settings, std::shared_ptr<FrameTreeBudget> tree)
        : m_page(page), m_client(client), m_settings(std::move(settings)), m_tree(std::move(tree)),
          m_document(std::make_shared<Document>()),
          m_heap(std::make_unique<ScriptHeap>(m_settings.limits.script)),
          m_bindings(std::make_unique<ScriptBindings>(*m_heap, *this, FrameCalls(m_client, m_page))),
          m_timers(m_settings.limits.liveTimers, m_settings.limits.scriptTimePerTurn,
                   PageTimers::Client{
                       [this](int id) {
                           int hits = m_heap->timeLimitHits();
                           m_bindings->runTimer(id);
                           return m_heap->timeLimitHits() != hits;
                       },
                       [this](int id) { m_bindings->forgetTimer(id); },
                       [this](std::string_view level, std::string_view text) { console(level, text); }}),
          m_input(*this, *m_bindings,
                  [this](const FormSubmission& submission) { m_client.pageSubmitsForm(m_page, submission); }),
          m_styles(PageStyles::Client{
                       [this](const std::string& url,
                              std::function<void(std::optional<std::string>, std::shared_ptr<void>)> done) {
                           fetchStyleSheet(url, std::move(done));
                       },
                       [this](std::string_view level, std::string_view text) { console(level, text); },
                       [this] { changed(); }},
                   m_settings.limits.documentBytes),
          m_pictures(PictureStore::Client{
                         [this](const std::string& url,
                                std::function<void(std::optional<std::string>, std::string)> done) {
                             fetchPicture(url, std::move(done));
                         },
                         [this](std::function<void()> work) { post(std::move(work)); },
                         [this](std::string_view source) { return resolve(source); },
                         [this](Element& picture, bool loaded) {
                             const char* type = loaded ? "load" : "error";
                             if (m_bindings->mayBeHeard(picture, type))
                                 m_bindings->fire(&picture, type, false, false);
                         },
                         [this](Node& picture, bool hold) { m_bindings->holdWhileLoading(picture, hold); },
                         [this] {
                             if (m_loading)
                                 ++m_pendingLoads;
                             return m_loading;
                         },
                         [this] {
                             --m_pendingLoads;
                             checkLoaded();
                         },
                         [this] { changed(); }, [this] { m_client.pageNeedsDisplay(m_page); },
                         [this] { return double(pictureScale()); }, [this] { return m_document->url(); }},
                     m_tree),
          m_animations(animationsClient(), m_settings.limits.liveTimers, m_settings.limits.scriptTimePerTurn)
    {
        m_animationTimer =
            m_bindings->nativeTimer([this] { m_animations.frame(); }, [this] { m_animations.freeze(); });
        m_styles.setAnimator(&m_animations);
        // The DOM, what the bindings keep for it and its layout count with the heap.
        m_heap->countAlso(m_document->nodeBytes());
        m_heap->countAlso(m_bindings->nativeBytes());
        m_heap->countAlso(m_bindings->windows().nativeBytes());
        m_heap->countAlso(&m_layoutBytes);
        // The heap's only finalizers are the bindings' (their node wrappers' and requests'), and
        // the bindings drop those themselves right after the heap: its end need not collect.
        m_heap->endWithoutFinalizers();
        // Pages share the main loop's turns: in a turn a runaway script spent, an entry of any
        // page gets what one turn of its timers may take, and their scripts hold the loop only so
        // long before it catches up.
        m_heap->shareTurns(std::chrono::duration<double>(m_settings.limits.scriptTimePerTurn).count(),
                           PageWorkBeforeTheLoopCatchesUp);
        m_heap->setStopHandler([this](ScriptStop cause) { return scriptStopped(cause); });
        // The pages of the page's frame tree draw on one share of script time.
        m_heap->drawOn(m_tree);
        m_document->setObserver(this);
    }

    ~Impl() override
    {
        // Other pages' proxies of this page's objects answer as a closed window from now on.
        m_bindings->windows().close();
        stop();
        m_heap->setStopHandler(nullptr);
        m_document->setObserver(nullptr);
        // The heap goes first (nothing in it runs again), then the bindings with the nodes their
        // wrappers kept, then the document.
        m_heap.reset();
        m_bindings.reset();
    }

    void load(std::string_view html, const std::string& url);
    void stop();
    bool isLoading() const { return m_loading; }
    bool isQuiet() const { return !m_loading && m_timers.liveCount() == 0; }
    bool scriptsStopped() const { return m_scriptsStopped; }
    const std::string& scriptsStoppedReason() const { return m_stopReason; }
    void stopScripts(const std::string& reason, bool logged = true);
    size_t memoryBytes() const { return m_heap->bytesCounted() + m_pictures.memoryBytes(); }
    bool picturesUnderWay() const { return m_pictures.workUnderWay(); }
    std::shared_ptr<const CoreGraphics::Image> picture();
    // Pixels per point of the page's picture: the screen's.
    CoreGraphics::Float pictureScale() const { return std::max(1.0, m_settings.devicePixelRatio); }
    void showPicture(std::shared_ptr<const CoreGraphics::Image> picture)
    {
        m_picture = std::move(picture);
        changed();
    }
    ScriptOutcome evaluate(std::string_view source) { return m_heap->evaluate(source); }
    const Layout& layout();
    void paint(CoreGraphics::Context& context);
    void logPageLine(std::string_view line) override { m_pageLog->log(line); }
    void tap(Element& target) { m_input.tap(target); }
    void touch(TouchPhase phase, CoreGraphics::Point at, Element* target)
    {
        m_input.touch(phase, at, target);
    }
    void historyMoved(const std::string& stateJSON) { m_bindings->historyMoved(stateJSON); }
    Element* focusedElement() const { return m_input.focusedElement(); }
    void blur() { m_input.blur(); }
    void insertText(std::string_view text) { m_input.insertText(text); }
    void deleteBackward() { m_input.deleteBackward(); }
    void setOrientation(int degrees);
    void setViewport(CoreGraphics::Size viewport);

    // ScriptHost
    Document& document() override { return *m_document; }
    const PageSettings& settings() const override { return m_settings; }
    std::optional<std::string> resolve(std::string_view url) const override;
    void navigate(std::string_view url, NavigationType type, bool replace, bool newWindow) override;
    WindowAbove windowAbove(int levels) override;
    void navigateWindowAbove(int levels, const WindowProxies& target, std::string_view url,
                             bool replace) override;
    void activate(Element& target, NavigationType type) override { m_input.activate(target, type); }
    void console(std::string_view level, std::string_view text) override;
    bool write(std::string_view markup) override;
    Element* currentScript() const override { return m_running.empty() ? nullptr : m_running.back(); }
    std::shared_ptr<DocumentFragment> parseFragment(Element& context, std::string_view markup) override;
    std::string serialize(const Node& node, bool outer) override { return serializeMarkup(node, outer); }
    std::vector<Element*> select(const Node& root, std::string_view selectors, bool all) override
    {
        return selectElements(root, selectors, all);
    }
    Element* elementAt(CoreGraphics::Point point) override { return layout().elementAt(point); }
    CoreGraphics::Size contentSize() override { return layout().contentSize(); }
    std::optional<CoreGraphics::Rect> frameOf(const Element& element) override
    {
        return layout().frameOf(element);
    }
    std::optional<CoreGraphics::Rect> clientBoxOf(const Element& element) override
    {
        return layout().paddingBoxOf(element);
    }
    std::optional<CoreGraphics::Rect> shownBoxOf(const Element& element) override
    {
        return layout().shownBoxOf(element);
    }
    std::vector<std::pair<std::string, std::string>> computedStyle(const Element& element) override;
    std::string boxDependentStyle(const Element& element, std::string_view property) override;
    CoreGraphics::Point scrollPosition() override { return m_client.pageScrollPosition(m_page); }
    std::shared_ptr<const CoreGraphics::Image> fullSizePixels(const std::string& url) override
    {
        return m_pictures.ownSizePixels(url);
    }
    bool startTimer(int id, double seconds, bool repeats) override;
    void cancelTimer(int id) override { m_timers.cancel(id); }
    void submitForm(Element& form) override { m_input.submit(form, nullptr); }
    std::optional<CoreGraphics::Size> naturalSizeOf(const Element& image) override
    {
        return m_pictures.naturalSizeOf(image);
    }
    std::string cookies() override;
    void setCookie(std::string_view line) override;

    // DocumentObserver
    void nodeInserted(Node& node) override;
    void nodeRemoved(Node& node, Node& oldParent) override;
    void attributeChanged(Element& element, std::string_view name) override;
    void detachedAttributeChanged(Element& element, std::string_view name) override
    {
        if (name == "src" && element.hasTag("img"))
            m_pictures.sourceChanged(element);
    }
    void textChanged(Text& text) override
    {
        if (text.parent() && isElement(*text.parent(), "style"))
            m_styles.invalidate();
        changed();
    }

private:
    // The parser's place: nodes of the parsed document (or of document.write markup) still to
    // be put into the tree under `parent`, in order.
    // A node still to be put in: one already made (what document.write parsed), or a place in
    // the parsed page whose node is made when its turn comes.
    struct Pending {
        std::shared_ptr<Node> node;
        ParsedPage::Place place = nullptr;
    };
    // The nodes still to go under `parent`, the next one last: taking the next node and
    // putting nodes in front of the rest both happen at the vector's end, and a node without
    // children costs no list of its own.
    struct Frame {
        std::shared_ptr<Node> parent;
        std::vector<Pending> pending;
    };

    void begin(std::shared_ptr<const ParsedPage> parsed);
    void pump();
    // The parser's slice of this turn has passed, or the pages' work has taken the turn, or it
    // has asked for PicturesPerSlice pictures: their answers, when they come at once (from
    // memory, from a cache), are taken on the turn between, and their SVG documents read off the
    // main thread while the rest of the document goes in, as a browser decodes pictures as their
    // bytes come instead of after the whole document.
    static constexpr unsigned PicturesPerSlice = 32;
    bool slicePassed() const
    {
        return m_picturesAskedInSlice >= PicturesPerSlice ||
               std::chrono::steady_clock::now() >= m_sliceEnds || PageTurn::isTaken();
    }
    void finishParsing();
    void checkLoaded();
    void startParserScript(Element& script);
    void prepareInsertedScript(Element& script);
    void runScript(Element& script, std::string_view source, const std::string& name, bool byParser);
    bool feed(size_t floor, size_t keep);
    HtmlParser::Limits scriptParseLimits();
    // A limit stopped an entry into script: the memory budget, or the time limit once too often,
    // stops every script and timer of the page (its pages' share of script time stops the tree).
    // A limit stopped an entry into the page's script: whether that stopped the page, said in
    // its line (or its tree's).
    bool scriptStopped(ScriptStop cause);
    // The main loop spent `spent` laying out or painting the document (not inside script, whose
    // entries count their own time); `forScript`: what the page's scripts changed.
    void rendered(std::chrono::steady_clock::duration spent, bool forScript);
    void displayAt(double due);
    // The layout was cut short in a spent turn: the page is laid out again on a later turn
    // (`forScript`: what it showed were its scripts' changes).
    void layOutAgainLater(bool forScript);
    // What a layout (or the decoding of a paint's pictures) outside script may take in this turn:
    // what the turn's layouts left of the layout time limit, and in a turn a runaway spent (or for
    // a stopped page's picture) a turn's share.
    std::chrono::milliseconds turnsLayoutShare() const;

    bool markStarted(Element& script);
    void requestFrame(Element& frame);
    // A video's poster is fetched (without events, as a background's picture) for the canvases
    // that draw the video.
    void fetchPoster(Element& video)
    {
        if (auto poster = video.attribute("poster"); poster && !poster->empty()) {
            m_pictures.pictureFor(*poster);
            m_pictures.askForWanted();
        }
    }
    void fetchStyleSheet(const std::string& url,
                         std::function<void(std::optional<std::string>, std::shared_ptr<void>)> done);
    // A token the load event waits for while it lives (none once the page has loaded).
    std::shared_ptr<void> holdLoad();
    // The cascade of the document now, matching bounded by `limit` (the layout's).
    const detail::StyleResolver& styles(std::chrono::milliseconds limit);
    void fetch(const std::string& url, std::function<void(std::optional<std::string>)> then);
    // A picture's bytes, with the type its answer named.
    void fetchPicture(const std::string& url,
                      std::function<void(std::optional<std::string>, std::string)> then);
    void post(std::function<void()> work);
    // `work` for a later turn: it runs only while the page is there and has not been
    // stopped since.
    template <class F> auto later(F work)
    {
        return [this, alive = std::weak_ptr<int>(m_lifetime), generation = m_generation,
                work = std::move(work)](auto&&... arguments) {
            if (!alive.expired() && generation == m_generation)
                work(std::forward<decltype(arguments)>(arguments)...);
        };
    }
    void changed();
    // What the page's animations ask of it.
    detail::PageAnimations::Client animationsClient();
    // An animation or transition event at `element` (AnimationEvent, TransitionEvent).
    void fireAnimationEvent(Element& element, std::string_view type, const std::string& name, double elapsed);
    // Draws the transforms and opacities animations moved, without a layout when the layout can.
    bool redrawAnimated(const std::vector<Layout::AnimatedLook>& looks);
    // Says once when a transform enlarges a box past what is drawn.
    void reportEnlargedTransform();

    Page& m_page;
    PageClient& m_client;
    PageSettings m_settings;
    std::shared_ptr<FrameTreeBudget> m_tree; // what the page shares with its frame tree, if any
    std::shared_ptr<Document> m_document;
    std::unique_ptr<ScriptHeap> m_heap;
    std::unique_ptr<ScriptBindings> m_bindings;
    PageTimers m_timers;
    bool m_scriptsStopped = false;
    std::string m_stopReason;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    unsigned m_generation = 0;
    // Addresses resolved against the document's, kept while its address stays the same: a page of
    // hundreds of pictures resolves each source as it is set, put in, told and laid out.
    mutable std::string m_resolvedAgainst;
    mutable std::optional<Foundation::URL> m_baseURL;
    mutable std::unordered_map<std::string, std::optional<std::string>> m_resolved;
    // What a plain file name ("i7.svg") resolves to but the name itself: the document's folder,
    // for an http(s) document; none when it is not one.
    mutable std::optional<std::string> m_folderURL;

    bool m_loadStarted = false;
    bool m_loading = false;
    bool m_parsing = false;
    bool m_pumping = false;
    bool m_pumpPosted = false;
    std::chrono::steady_clock::time_point m_sliceEnds;
    unsigned m_picturesAskedInSlice = 0;
    bool m_waiting = false; // the parser waits for a script's source
    bool m_insertingParsed = false;
    bool m_contentLoaded = false;
    bool m_loadPosted = false;
    int m_pendingLoads = 0;
    std::vector<Frame> m_stream;
    std::vector<ParsedPage::Place> m_inside; // what the node being built holds, reused
    std::shared_ptr<const ParsedPage> m_parsed;
    std::vector<Element*> m_running;   // scripts running now, innermost last
    Element* m_parserScript = nullptr; // of them, the innermost the parser ran (writes follow it)
    int m_writes = 0;
    std::unordered_map<const Node*, std::weak_ptr<Node>> m_started;

    // What the page paints in place of its document (it replaced a stopped page).
    std::shared_ptr<const CoreGraphics::Image> m_picture;
    std::optional<Layout> m_layout;
    size_t m_layoutBytes = 0; // what m_layout holds, counted against the memory budget
    unsigned m_layoutsMade = 0;
    bool m_displayAsked = false;
    bool m_changedByScript = false; // since the layout was made
    bool m_paintForScript = false;  // the layout was made for the scripts' changes, not painted yet
    bool m_reportedCutLayout = false;
    bool m_reportedEnlarged = false;
    bool m_layingOutForPicture = false;
    // Draws the page again when a picture it showed moves on to its next frame.
    std::shared_ptr<Foundation::Timer> m_frameTimer;
    double m_frameDue = 0;
    std::chrono::steady_clock::duration m_lastLayoutTime{};
    // Laying out and painting the scripts' changes, in the budget all pages share.
    PageRenderBudget m_renderBudget{RenderTimeWindow,
                                    [this](const std::string& reason) { stopScripts(reason); }};
    // Taps, the focused field, typed keys and form submission.
    detail::PageInput m_input;
    PageStyles m_styles;
    PictureStore m_pictures;
    // Transitions and keyframe animations, on the frames of a timer of the page's own.
    detail::PageAnimations m_animations;
    int m_animationTimer = 0;
    // What the page makes the application log (after the document, which names it): through its
    // tree's limiter, so a tree of many frames writes no more than one page.
    std::shared_ptr<Foundation::RepeatedLineLimiter> m_pageLog =
        m_tree ? m_tree->log() : std::make_shared<Foundation::RepeatedLineLimiter>([this] {
            return "Page " + m_document->url();
        });
};

// Loading: the document is parsed whole, then its nodes go into the tree one by one as a
// streaming parser would put them, so a script sees only what comes before it, its
// document.write lands right after it, and a script with a src holds everything after it
// until its source is in. The nodes go in slices of the page's script time per turn: a large
// page (or one whose scripts take their time) lets the run loop do other work in between.
void Page::Impl::load(std::string_view html, const std::string& url)
{
    Foundation::checkMainThread();
    if (m_loadStarted)
        return;
    m_loadStarted = m_loading = m_parsing = true;
    m_document->setURL(url);
    m_document->setReadyState(Document::ReadyState::Loading);
    if (html.size() <= ParseElsewhereAbove) {
        begin(std::make_shared<const ParsedPage>(std::string(html)));
        return;
    }
    m_waiting = true;
    Dispatch::Queue::global().async(
        [html = std::string(html), parsed = later([this](std::shared_ptr<const ParsedPage> page) {
                                       m_waiting = false;
                                       begin(std::move(page));
                                   })]() mutable {
            auto page = std::make_shared<const ParsedPage>(std::move(html));
            Dispatch::Queue::main().async(
                [parsed = std::move(parsed), page = std::move(page)]() mutable { parsed(std::move(page)); });
        });
}

void Page::Impl::begin(std::shared_ptr<const ParsedPage> parsed)
{
    if (!parsed->isWhole()) {
        Foundation::log("Page %s: the document needs more than the parser's %zu MB; it is shown empty",
                        m_document->url(), MaximumParserMemory >> 20);
        // Said in the log above: in the page's console alone.
        m_client.pageConsoleMessage(m_page, "error", "The document is too large to parse");
    }
    m_parsed = std::move(parsed);
    Frame top{m_document, {}};
    std::vector<ParsedPage::Place> places = m_parsed->topLevel();
    for (auto place = places.rbegin(); place != places.rend(); ++place)
        top.pending.push_back(Pending{nullptr, *place});
    m_stream.push_back(std::move(top));
    pump();
}

void Page::Impl::pump()
{
    if (m_pumping)
        return;
    m_pumping = true;
    m_picturesAskedInSlice = 0;
    m_sliceEnds =
        std::chrono::steady_clock::now() +
        std::max<std::chrono::steady_clock::duration>(m_settings.limits.scriptTimePerTurn, m_lastLayoutTime);
    bool yielded = feed(0, 0);
    m_pumping = false;
    if (yielded) {
        if (!m_pumpPosted) {
            m_pumpPosted = true;
            post([this] {
                m_pumpPosted = false;
                pump();
            });
        }
        return;
    }
    if (m_parsing && !m_waiting && m_stream.empty())
        finishParsing();
}

// Puts parsed nodes into the tree until the parser must wait for a script's source. The
// frames up to `floor` stay, and the one at `floor` keeps its last `keep` nodes: a
// document.write feeds what it wrote and no more, all of it at once (its script reads it
// next). The outermost feed stops when its slice of time has passed and answers true: the
// rest goes on a later turn.
bool Page::Impl::feed(size_t floor, size_t keep)
{
    for (unsigned fed = 0; m_parsing && !m_waiting && m_stream.size() >= std::max<size_t>(floor, 1); ++fed) {
        // The clock is read every few nodes; a script among them reads it itself.
        if (floor == 0 && fed % 16 == 0 && slicePassed())
            return true;
        Frame& frame = m_stream.back();
        if (m_stream.size() == floor && frame.pending.size() <= keep)
            break;
        if (frame.pending.empty()) {
            m_stream.pop_back();
            continue;
        }
        Pending next = std::move(frame.pending.back());
        frame.pending.pop_back();
        std::shared_ptr<Node> node = std::move(next.node);
        std::vector<Pending> children; // the next one last, as in a frame
        if (!node) {
            node = m_parsed->build(next.place, *m_document, m_inside);
            children.reserve(m_inside.size());
            for (auto place = m_inside.rbegin(); place != m_inside.rend(); ++place)
                children.push_back(Pending{nullptr, *place});
            if (!node) { // no node of its own: what it holds takes its place
                frame.pending.insert(frame.pending.end(), children.begin(), children.end());
                continue;
            }
        } else if (!isElement(*node, "script")) {
            const auto& inside = node->children();
            children.reserve(inside.size());
            for (auto child = inside.rbegin(); child != inside.rend(); ++child)
                children.push_back(Pending{*child});
            node->removeAllChildren();
        }
        std::shared_ptr<Node> parent = frame.parent;
        bool script = isElement(*node, "script");
        m_insertingParsed = true;
        parent->appendChild(node);
        m_insertingParsed = false;
        if (script)
            startParserScript(static_cast<Element&>(*node));
        else if (!children.empty()) {
            node->reserveChildren(children.size());
            m_stream.push_back(Frame{node, std::move(children)});
        }
    }
    return false;
}

void Page::Impl::finishParsing()
{
    m_parsing = false;
    m_parsed.reset();
    m_document->setReadyState(Document::ReadyState::Interactive);
    post([this] {
        m_contentLoaded = true;
        m_bindings->fire(m_document.get(), "DOMContentLoaded", true, false);
        checkLoaded();
    });
}

void Page::Impl::checkLoaded()
{
    if (!m_loading || !m_contentLoaded || m_pendingLoads > 0 || m_loadPosted)
        return;
    m_loadPosted = true;
    post([this] {
        m_document->setReadyState(Document::ReadyState::Complete);
        m_bindings->fire(nullptr, "load", false, false);
        m_loading = false;
        m_client.pageDidFinishLoad(m_page);
    });
}

bool Page::Impl::markStarted(Element& script)
{
    auto [it, added] = m_started.try_emplace(&script, script.weak_from_this());
    if (added)
        return true;
    if (!it->second.expired())
        return false;
    it->second = script.weak_from_this(); // an earlier node at the same address is gone
    return true;
}

void Page::Impl::startParserScript(Element& script)
{
    if (!markStarted(script) || !isRunnableScript(script))
        return;
    auto src = script.attribute("src");
    if (!src) {
        runScript(script, script.textContent(), m_document->url(), true);
        return;
    }
    auto url = resolve(*src);
    if (!url)
        return;
    m_waiting = true;
    fetch(*url, [this, keep = script.shared_from_this(), name = *url](std::optional<std::string> body) {
        // Cleared first: a script the fetched one writes may make the parser wait again.
        m_waiting = false;
        if (body)
            runScript(static_cast<Element&>(*keep), *body, name, true);
        pump();
    });
}

void Page::Impl::prepareInsertedScript(Element& script)
{
    auto src = script.attribute("src");
    if (!src && script.textContent().empty())
        return; // nothing to run yet
    if (!markStarted(script) || !isRunnableScript(script))
        return;
    if (!src) {
        runScript(script, script.textContent(), m_document->url(), false);
        return;
    }
    auto url = resolve(*src);
    if (!url)
        return;
    bool holdsLoad = m_loading;
    m_pendingLoads += holdsLoad;
    fetch(*url,
          [this, keep = script.shared_from_this(), name = *url, holdsLoad](std::optional<std::string> body) {
              if (body)
                  runScript(static_cast<Element&>(*keep), *body, name, false);
              m_pendingLoads -= holdsLoad;
              checkLoaded();
          });
}

void Page::Impl::runScript(Element& script, std::string_view source, const std::string& name, bool byParser)
{
    auto keep = script.shared_from_this();
    m_running.push_back(&script);
    Element* outerParserScript = m_parserScript;
    if (byParser)
        m_parserScript = &script;
    ScriptOutcome outcome = m_heap->run(source, name);
    m_parserScript = outerParserScript;
    m_running.pop_back();
    m_bindings->reportFailure(outcome, name);
}

// What a parser script writes goes in right after it, as the parser would take it next:
// parsed at once, so the script finds the written elements, and fed through the parser, so
// written scripts run in turn (a written script with a src holds the rest until it ran).
bool Page::Impl::write(std::string_view markup)
{
    if (!m_parsing || !m_parserScript)
        return false;
    if (++m_writes > MaxWrites) {
        if (m_writes == MaxWrites + 1)
            Foundation::log("Page: document.write ignored after %d writes", MaxWrites);
        return false;
    }
    Node* parent = m_parserScript->parent() ? m_parserScript->parent() : m_document.get();
    Element* context = parent->isElement() ? static_cast<Element*>(parent) : m_document->body();
    auto fragment = parseFragmentMarkup(*m_document, context, markup, scriptParseLimits());
    if (!fragment) {
        console("error", "document.write: the markup needs more than the parser may take");
        return false;
    }
    auto written = fragment->children();
    fragment->removeAllChildren();
    if (m_stream.empty() || m_stream.back().parent.get() != parent)
        m_stream.push_back(Frame{parent->shared_from_this(), {}});
    size_t floor = m_stream.size();
    auto& pending = m_stream.back().pending;
    size_t keep = pending.size();
    // In front of what the frame still holds: at its end, the first written node last.
    for (auto node = written.rbegin(); node != written.rend(); ++node)
        pending.push_back(Pending{std::move(*node)});
    feed(floor, keep);
    return true;
}

HtmlParser::Limits Page::Impl::scriptParseLimits()
{
    HtmlParser::Limits limits;
    limits.stop = [this] { return m_heap->pastDeadline(); };
    return limits;
}

std::shared_ptr<DocumentFragment> Page::Impl::parseFragment(Element& context, std::string_view markup)
{
    auto fragment = parseFragmentMarkup(*m_document, &context, markup, scriptParseLimits());
    if (!fragment)
        return nullptr;
    // Scripts that arrive as markup (innerHTML) never run.
    fragment->forEachInclusive([this](Node& node) {
        if (isElement(node, "script"))
            markStarted(static_cast<Element&>(node));
        return true;
    });
    return fragment;
}

void Page::Impl::nodeInserted(Node& node)
{
    // One walk finds what the insertion brings: style sheets, and the elements that act when
    // they come in (each is checked again below, as what runs first may move the others).
    bool styles = node.parent() && isElement(*node.parent(), "style");
    std::vector<std::shared_ptr<Element>> elements;
    node.forEachInclusive([&](Node& inside) {
        if (!inside.isElement())
            return true;
        auto& element = static_cast<Element&>(inside);
        std::string_view tag = element.tagName();
        bool link = tag == "link";
        styles = styles || link || tag == "style";
        if (link || tag == "script" || tag == "iframe" || tag == "img" || tag == "video" || tag == "body")
            elements.push_back(std::static_pointer_cast<Element>(element.shared_from_this()));
        return true;
    });
    if (styles)
        m_styles.invalidate();
    changed();
    m_bindings->nodeInserted(node);
    // Scripts run in tree order; one may move what follows it, so each is checked again.
    for (const auto& element : elements) {
        if (!m_document->isConnected(*element))
            continue;
        if (element->hasTag("script")) {
            if (!m_insertingParsed)
                prepareInsertedScript(*element);
        } else if (element->hasTag("iframe")) {
            requestFrame(*element);
        } else if (element->hasTag("body")) {
            m_bindings->bodyHandlerChanged(*element);
        } else if (element->hasTag("link")) {
            m_styles.linkChanged(*element, m_document->url());
        } else if (element->hasTag("video")) {
            fetchPoster(*element);
        } else {
            m_pictures.sourceChanged(*element, true);
        }
    }
}

void Page::Impl::nodeRemoved(Node& node, Node& oldParent)
{
    if (isElement(oldParent, "style") || holdsStyles(node))
        m_styles.invalidate();
    m_animations.removed(node);
    changed();
    m_bindings->nodeRemoved(node);
}

void Page::Impl::attributeChanged(Element& element, std::string_view name)
{
    if (element.hasTag("link") || element.hasTag("style"))
        m_styles.invalidate();
    // A transition set on the element's own style starts from the values it has before the
    // changes that follow: those are taken now, as they stand, once.
    if (name == "style" && !m_animations.knowsBefore(element) && m_document->isConnected(element) &&
        detail::asksForTransitions(element.style()))
        styles(m_settings.limits.layoutTime).resolve(element);
    changed();
    if (name == "onload" && element.hasTag("body"))
        m_bindings->bodyHandlerChanged(element);
    if ((name == "href" || name == "rel") && element.hasTag("link") && m_document->isConnected(element))
        m_styles.linkChanged(element, m_document->url());
    if (name == "poster" && element.hasTag("video"))
        fetchPoster(element);
    if (name != "src")
        return;
    if (element.hasTag("iframe"))
        requestFrame(element);
    else if (element.hasTag("img"))
        m_pictures.sourceChanged(element);
    else if (element.hasTag("script"))
        prepareInsertedScript(element);
}

void Page::Impl::requestFrame(Element& frame)
{
    auto src = frame.attribute("src");
    if (!src || Foundation::trim(*src).empty())
        return;
    if (auto url = resolve(*src))
        m_client.pageRequestsFrameLoad(m_page, frame, *url);
}

void Page::Impl::fetchStyleSheet(const std::string& url,
                                 std::function<void(std::optional<std::string>, std::shared_ptr<void>)> done)
{
    // The load event waits until the sheet is read, whichever turn that is on.
    fetch(url, [done = std::move(done), hold = holdLoad()](std::optional<std::string> body) mutable {
        done(std::move(body), std::move(hold));
    });
}

std::shared_ptr<void> Page::Impl::holdLoad()
{
    if (!m_loading)
        return nullptr;
    ++m_pendingLoads;
    return std::shared_ptr<void>(
        nullptr, [this, alive = std::weak_ptr<int>(m_lifetime), generation = m_generation](void*) {
            if (alive.expired() || generation != m_generation)
                return;
            --m_pendingLoads;
            checkLoaded();
        });
}

const detail::StyleResolver& Page::Impl::styles(std::chrono::milliseconds limit)
{
    return m_styles.resolver(*m_document, m_settings.viewport, std::chrono::steady_clock::now() + limit);
}

std::vector<std::pair<std::string, std::string>> Page::Impl::computedStyle(const Element& element)
{
    std::vector<std::pair<std::string, std::string>> values;
    if (!m_document->isConnected(element)) {
        for (size_t i = 0; i < detail::kCssPropertyCount; ++i)
            values.emplace_back(detail::cssPropertyName(detail::CssProperty(i)), std::string());
        return values;
    }
    const detail::StyleResolver& resolver = styles(m_settings.limits.layoutTime);
    detail::ComputedStyle style = resolver.resolve(element);
    m_styles.reportIfCut();
    for (size_t i = 0; i < detail::kCssPropertyCount; ++i) {
        auto property = detail::CssProperty(i);
        values.emplace_back(detail::cssPropertyName(property), style.serialize(property));
    }
    return values;
}

std::string Page::Impl::boxDependentStyle(const Element& element, std::string_view property)
{
    if (!m_document->isConnected(element))
        return {};
    detail::ComputedStyle style = styles(m_settings.limits.layoutTime).resolve(element);
    auto box = layout().frameOf(element);
    CoreGraphics::Size size = box ? box->size : CoreGraphics::Size{};
    if (property == "transform-origin")
        return detail::computedOriginText(style.value(detail::CssProperty::TransformOrigin).text, size);
    auto list = detail::parseTransformText(style.value(detail::CssProperty::Transform).text);
    return detail::computedTransformText(list.value_or(detail::TransformList{}), size);
}

detail::PageAnimations::Client Page::Impl::animationsClient()
{
    return {[this](Element& element, std::string_view type, const std::string& name, double elapsed) {
                fireAnimationEvent(element, type, name, elapsed);
            },
            [this](const std::vector<Layout::AnimatedLook>& looks) { return redrawAnimated(looks); },
            [this] {
                // The page's animations are its doing, as what its scripts change is.
                m_changedByScript = true;
                changed();
            },
            [this] { return m_client.pageIsShown(m_page); },
            [this](std::string_view level, std::string_view text) { console(level, text); },
            [this](double seconds) { return startTimer(m_animationTimer, seconds, false); },
            [this] { cancelTimer(m_animationTimer); }};
}

void Page::Impl::fireAnimationEvent(Element& element, std::string_view type, const std::string& name,
                                    double elapsed)
{
    const bool transition = type == "transitionend";
    m_bindings->fire(&element, type, true, false, nullptr, [&](duk_context* c, duk_idx_t event) {
        ScriptBindings::pushString(c, name);
        duk_put_prop_string(c, event, transition ? "propertyName" : "animationName");
        duk_push_number(c, elapsed);
        duk_put_prop_string(c, event, "elapsedTime");
        duk_push_string(c, "");
        duk_put_prop_string(c, event, "pseudoElement");
    });
}

bool Page::Impl::redrawAnimated(const std::vector<Layout::AnimatedLook>& looks)
{
    if (!m_layout)
        return true; // the next layout shows them
    if (!m_layout->setAnimatedLooks(looks))
        return false;
    reportEnlargedTransform();
    m_paintForScript = true;
    m_client.pageNeedsDisplay(m_page);
    return true;
}

void Page::Impl::reportEnlargedTransform()
{
    if (m_reportedEnlarged || !m_layout || !m_layout->hasEnlargedTransform())
        return;
    m_reportedEnlarged = true;
    Foundation::log("Page %s: an element's transform enlarges it more than %g times; it is not drawn",
                    m_page.addressForLog(), Layout::MaxTransformScale);
    console("error",
            Foundation::format("An element's transform enlarges it more than %g times; it is not drawn",
                               Layout::MaxTransformScale));
}

// What a fetch brings runs when it comes, unless the pages' work has taken the turn: then on the
// next.
void Page::Impl::fetch(const std::string& url, std::function<void(std::optional<std::string>)> then)
{
    m_client.pageFetches(m_page, url, later([this, then = std::move(then)](std::optional<std::string> body) {
                             if (PageTurn::isTaken())
                                 post([then, body = std::move(body)] { then(body); });
                             else
                                 then(std::move(body));
                         }));
}

void Page::Impl::fetchPicture(const std::string& url,
                              std::function<void(std::optional<std::string>, std::string)> then)
{
    ++m_picturesAskedInSlice;
    m_client.pageFetchesPicture(
        m_page, url,
        later([this, then = std::move(then)](std::optional<std::string> body, std::string mimeType) {
            if (PageTurn::isTaken())
                post(
                    [then, body = std::move(body), mimeType = std::move(mimeType)] { then(body, mimeType); });
            else
                then(std::move(body), std::move(mimeType));
        }));
}

// Work for a later turn; while the pages' work has taken the turn it waits until the turn is free.
void Page::Impl::post(std::function<void()> work)
{
    Dispatch::Queue::main().async(later([this, work = std::move(work)] {
        if (PageTurn::isTaken())
            PageTurn::whenFree(later(work));
        else
            work();
    }));
}

void Page::Impl::changed()
{
    m_changedByScript = m_changedByScript || m_heap->isRunning();
    m_layout.reset();
    if (m_displayAsked)
        return;
    m_displayAsked = true;
    m_client.pageNeedsDisplay(m_page);
}

const Layout& Page::Impl::layout()
{
    if (!m_layout) {
        auto began = std::chrono::steady_clock::now();
        auto runningBegan = Foundation::runningNow();
        // Outside script the layout takes its time from the main loop's turn, which the pages
        // share: all their layouts in a turn take the time limit at most together, and in a turn
        // that a runaway script spent no longer than a turn gives a page's timers (so that stalls
        // do not add up); one cut short so is made again on a later turn. A layout script asks
        // for counts in its entry's time.
        bool inScript = m_heap->isRunning();
        const auto full = m_settings.limits.layoutTime;
        auto limit = inScript ? full : turnsLayoutShare();
        m_animations.beginLayout();
        m_layout.emplace(
            *m_document, m_settings.viewport,
            [this](const std::string& src) { return m_pictures.pictureFor(src); }, limit, &styles(limit),
            m_settings.limits.script.memoryBytes / 2,
            [this](const Element& element, const CoreGraphics::Color& color) {
                return m_pictures.pictureOfElement(element, color);
            });
        ++m_layoutsMade;
        m_layoutBytes = m_layout->memoryBytes();
        bool cut = !m_layout->isComplete();
        m_animations.endLayout(!cut);
        reportEnlargedTransform();
        // Cut short with half its time or less, it was the turn's doing: laid out again later. With
        // more, the document is too long to lay out, and it stays cut.
        bool again = cut && limit * 2 <= full;
        if (!again)
            m_styles.reportIfCut();
        m_pictures.askForWanted(); // background pictures met for the first time
        m_pictures.laidOut();
        m_lastLayoutTime = std::chrono::steady_clock::now() - began;
        m_displayAsked = false;
        if (cut && !again && !m_reportedCutLayout) {
            m_reportedCutLayout = true;
            Foundation::log(
                "Page %s: its document takes longer than %g s or more than %zu MB to lay out; only "
                "its beginning is shown",
                m_document->url(), std::chrono::duration<double>(m_settings.limits.layoutTime).count(),
                m_settings.limits.script.memoryBytes >> 21);
        }
        bool forScript = std::exchange(m_changedByScript, false);
        if (again)
            layOutAgainLater(forScript);
        if (!inScript) {
            PageTurn::addLayoutTime(m_lastLayoutTime, m_settings.limits.scriptTimePerTurn);
            // Laying out again what the pages' scripts grew holds the loop as their scripts do.
            PageTurn::addPagesWork(m_lastLayoutTime, PageWorkBeforeTheLoopCatchesUp,
                                   m_settings.limits.scriptTimePerTurn);
            if (cut && !again)
                PageTurn::spend(); // it held the loop as long as a runaway script
        }
        m_paintForScript = forScript;
        rendered(Foundation::runningNow() - runningBegan, forScript);
        if (m_tree && !inScript)
            m_tree->memoryChanged();
    }
    return *m_layout;
}

std::chrono::milliseconds Page::Impl::turnsLayoutShare() const
{
    auto full = m_settings.limits.layoutTime;
    auto least = std::min(full, m_settings.limits.scriptTimePerTurn);
    if (PageTurn::isSpent() || m_layingOutForPicture)
        return least;
    return std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(full - PageTurn::layoutTime()),
                      least, full);
}

void Page::Impl::layOutAgainLater(bool forScript)
{
    post([this, forScript, made = m_layoutsMade] {
        if (!m_layout || m_layoutsMade != made)
            return; // laid out again meanwhile
        m_changedByScript = m_changedByScript || forScript;
        m_layout.reset();
        if (!m_displayAsked) {
            m_displayAsked = true;
            m_client.pageNeedsDisplay(m_page);
        }
    });
}

void Page::Impl::paint(CoreGraphics::Context& context)
{
    if (m_picture) {
        // Taken at the screen's scale (picture()): drawn back at its size in points.
        const CoreGraphics::Float scale = pictureScale();
        const CoreGraphics::Rect rect(0, 0, m_picture->width() / scale, m_picture->height() / scale);
        context.saveGState();
        context.translateCTM(0, rect.size.height);
        context.scaleCTM(1, -1);
        context.drawImage(rect, *m_picture);
        context.restoreGState();
        return;
    }
    const Layout& laidOut = layout();
    auto began = Foundation::runningNow();
    // The pictures shown are decoded as they are painted, taking what the turn's layouts may.
    m_pictures.beginPaint(turnsLayoutShare());
    laidOut.paint(context, [this](const Element& canvas) { return m_bindings->canvasPicture(canvas); });
    const PictureStore::Painted painted = m_pictures.endPaint();
    if (painted.making > std::chrono::steady_clock::duration::zero()) {
        PageTurn::addLayoutTime(painted.making, m_settings.limits.scriptTimePerTurn);
        PageTurn::addPagesWork(painted.making, PageWorkBeforeTheLoopCatchesUp,
                               m_settings.limits.scriptTimePerTurn);
    }
    if (painted.deferred) // the rest on a later turn
        post([this] { m_client.pageNeedsDisplay(m_page); });
    if (painted.nextFrameAt)
        displayAt(*painted.nextFrameAt);
    // Decoding the pictures shown is theirs, bounded by the turn's share above, not the scripts'
    // doing: a carousel turning to a large slide is no runaway.
    const auto painting = Foundation::runningNow() - began - painted.making;
    rendered(std::max(painting, decltype(painting){}), std::exchange(m_paintForScript, false));
}

// An animated picture a paint showed moves on to its next frame at `due` (the monotonic clock): the
// page is drawn again then, if it is shown (a page shown again is drawn, which goes on from there).
void Page::Impl::displayAt(double due)
{
    if (m_frameTimer && m_frameTimer->isValid() && m_frameDue <= due)
        return;
    if (m_frameTimer)
        m_frameTimer->invalidate();
    m_frameDue = due;
    m_frameTimer = Foundation::Timer::create(std::max(0.0, due - Foundation::Clock::monotonic()), false,
                                             later([this](Foundation::Timer&) {
                                                 m_frameTimer.reset();
                                                 if (m_client.pageIsShown(m_page))
                                                     m_client.pageNeedsDisplay(m_page);
                                             }));
    Foundation::RunLoop::main().addTimer(m_frameTimer);
}

void Page::Impl::rendered(std::chrono::steady_clock::duration spent, bool forScript)
{
    // Layouts that script asks for (an element's offsetWidth) count in its entry's own time.
    if (!forScript || m_scriptsStopped || m_heap->isRunning())
        return;
    m_renderBudget.spend(spent, m_settings.limits.script.seconds);
}

void Page::Impl::stop()
{
    ++m_generation;
    m_animations.freeze();
    m_timers.cancelAll();
    m_bindings->forgetTimers();
    m_stream.clear();
    m_parsed.reset();
    m_parsing = m_waiting = m_loading = m_pumpPosted = false;
    m_pendingLoads = 0;
    m_pictures.stop();
    if (m_frameTimer)
        std::exchange(m_frameTimer, nullptr)->invalidate();
}

bool Page::Impl::startTimer(int id, double seconds, bool repeats)
{
    return !m_scriptsStopped && m_timers.start(id, seconds, repeats);
}

bool Page::Impl::scriptStopped(ScriptStop cause)
{
    if (m_scriptsStopped)
        return true;
    std::string reason;
    if (cause == ScriptStop::Memory) {
        // What the page holds may be what its tree may hold: then the tree stops, in its own line.
        if (m_tree) {
            m_tree->memoryChanged();
            if (m_tree->isSpent())
                return true;
        }
        reason = Foundation::format("it spent its memory budget of %zu MB",
                                    m_settings.limits.script.memoryBytes >> 20);
    } else if (cause == ScriptStop::Budget) {
        return true; // the budget stops the page with the rest of its tree, saying why
    } else if (int hits = m_heap->timeLimitHits(); hits >= m_settings.limits.timeLimitHits) {
        reason = Foundation::format("its scripts ran past the time limit of %g s",
                                    m_settings.limits.script.seconds) +
                 (hits > 1 ? Foundation::format(" %d times", hits) : std::string());
    } else {
        return false;
    }
    stopScripts(reason);
    return true;
}

void Page::Impl::stopScripts(const std::string& reason, bool logged)
{
    if (m_scriptsStopped)
        return;
    // Nothing of the page's script runs again; what it built stays, and loading goes on.
    m_scriptsStopped = true;
    m_stopReason = reason;
    m_renderBudget.leave();
    m_heap->disable();
    m_timers.cancelAll();
    m_animations.freeze();
    if (logged) {
        Foundation::log("Page %s: its scripts and timers are stopped: %s", m_page.addressForLog(), reason);
        // In the page's console as well, not in the log a second time.
        m_client.pageConsoleMessage(m_page, "error", "The page's scripts and timers are stopped: " + reason);
    }
    m_client.pageScriptsStopped(m_page);
}

std::shared_ptr<const CoreGraphics::Image> Page::Impl::picture()
{
    if (m_picture)
        return m_picture;
    const CoreGraphics::Size size = m_settings.viewport;
    if (size.width < 1 || size.height < 1)
        return nullptr;
    // As the web view paints: in the view tree's space, the page's top at the top, as sharp as the
    // screen shows it.
    auto context = CoreGraphics::Context::create(size, pictureScale());
    // A layout still to be made takes no more than a turn's share: what the page showed last is
    // what it had laid out.
    m_layingOutForPicture = true;
    paint(*context);
    m_layingOutForPicture = false;
    return std::make_shared<const CoreGraphics::Image>(context->bitmapImage());
}

std::string Page::Impl::cookies()
{
    auto url = cookieURL(m_document->url());
    if (!url)
        return {};
    std::string text;
    for (const auto& cookie : Foundation::HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(*url)) {
        if (cookie->isHTTPOnly())
            continue; // the server's alone
        text += (text.empty() ? "" : "; ") + cookie->name() + "=" + cookie->value();
    }
    return text;
}

void Page::Impl::setCookie(std::string_view line)
{
    auto url = cookieURL(m_document->url());
    if (!url)
        return;
    // Read as the one cookie of a Set-Cookie field from the document's address: a Domain the
    // host is not inside is refused there.
    Foundation::Dictionary fields{{"Set-Cookie", std::string(line)}};
    auto parsed = Foundation::HTTPCookie::cookiesWithResponseHeaderFields(fields, *url);
    if (parsed.empty())
        return;
    const auto& cookie = parsed.front();
    bool secureDocument = Foundation::lowercase(url->scheme().value_or("")) == "https";
    if (cookie->isHTTPOnly() || (cookie->isSecure() && !secureDocument))
        return;
    auto& storage = Foundation::HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const auto& stored : storage.cookies())
        if (stored->isHTTPOnly() && stored->isSameCookie(*cookie))
            return; // script may not replace what the server keeps from it
    auto top = m_client.pageMainDocumentURL(m_page);
    storage.setCookies({cookie}, *url,
                       top ? Foundation::URL::fromString(*top) : std::optional<Foundation::URL>(url));
}

std::optional<std::string> Page::Impl::resolve(std::string_view url) const
{
    // As browsers do: surrounding blanks dropped, tabs and line breaks inside removed, and
    // what an address may not hold (spaces, quotes, non-ASCII) escaped.
    const std::string& documentURL = m_document->url();
    if (documentURL != m_resolvedAgainst) {
        m_resolvedAgainst = documentURL;
        m_baseURL = Foundation::URL::fromString(documentURL);
        m_resolved.clear();
        m_folderURL = folderOf(m_baseURL);
    }
    // A plain name, as most pictures' sources are, goes in the document's folder as it is: no
    // parse of it, nor a place among those kept.
    if (m_folderURL && isPlainName(url))
        return *m_folderURL + std::string(url);
    // Long addresses (data: ones of whole pictures) are not kept, nor more than some hundreds.
    constexpr size_t KeptLength = 2048, KeptAddresses = 1024;
    const bool keep = url.size() <= KeptLength;
    if (keep)
        if (auto known = m_resolved.find(std::string(url)); known != m_resolved.end())
            return known->second;
    std::string text;
    for (char c : Foundation::trim(url))
        if (c != '\t' && c != '\n' && c != '\r')
            text += c;
    text = Foundation::percentEscapeURL(text, "%[]", "");
    auto resolved =
        m_baseURL ? Foundation::URL::fromString(text, *m_baseURL) : Foundation::URL::fromString(text);
    std::optional<std::string> answer;
    if (resolved)
        answer = resolved->absoluteString();
    if (keep) {
        if (m_resolved.size() >= KeptAddresses)
            m_resolved.clear();
        m_resolved.emplace(std::string(url), answer);
    }
    return answer;
}

void Page::Impl::navigate(std::string_view url, NavigationType type, bool replace, bool newWindow)
{
    auto resolved = resolve(url);
    if (!resolved) {
        // A page may ask again and again: its limiter keeps a few lines and counts the rest.
        logPageLine(Foundation::format("Page: no navigation to an unusable address: %s", std::string(url)));
        return;
    }
    m_client.pageRequestsNavigation(m_page, *resolved, type, replace, newWindow);
}

ScriptHost::WindowAbove Page::Impl::windowAbove(int levels)
{
    PageClient::PageAbove above = m_client.pageAbove(m_page, levels);
    if (!above.page || above.page == &m_page)
        return {};
    return {&above.page->m_impl->m_bindings->windows(), above.levels, above.sameOrigin};
}

void Page::Impl::navigateWindowAbove(int levels, const WindowProxies& target, std::string_view url,
                                     bool replace)
{
    PageClient::PageAbove above = m_client.pageAbove(m_page, levels);
    if (!above.page || above.page == &m_page || &above.page->m_impl->m_bindings->windows() != &target)
        return; // that window is no longer there
    auto resolved = resolve(url);
    if (!resolved) {
        logPageLine(Foundation::format("Page: no navigation to an unusable address: %s", std::string(url)));
        return;
    }
    m_client.pageRequestsNavigationAbove(m_page, *above.page, *resolved, replace);
}

void Page::Impl::console(std::string_view level, std::string_view text)
{
    // A stopped page's scripts say nothing more: what fails as the stop unwinds them (an error of
    // no message) is the stop, which was said.
    if (m_scriptsStopped)
        return;
    m_pageLog->log(Foundation::format("Page console %s: %s", std::string(level), std::string(text)));
    m_client.pageConsoleMessage(m_page, level, text);
}

void Page::Impl::setOrientation(int degrees)
{
    m_settings.orientation = degrees;
    m_bindings->fire(nullptr, "orientationchange", false, false);
}

void Page::Impl::setViewport(CoreGraphics::Size viewport)
{
    m_settings.viewport = viewport;
    m_styles.invalidate(); // @media tests the view's size
    changed();
    m_bindings->fire(nullptr, "resize", false, false);
    m_bindings->viewChanged();
}

Page::Page(PageClient& client, PageSettings settings, std::shared_ptr<FrameTreeBudget> tree)
    : m_impl(std::make_unique<Impl>(*this, client, std::move(settings), std::move(tree)))
{
    Foundation::checkMainThread();
}

Page::~Page() = default;

void Page::load(std::string_view html, const std::string& url)
{
    m_impl->load(html, url);
}

void Page::stop()
{
    m_impl->stop();
}

bool Page::isLoading() const
{
    return m_impl->isLoading();
}

bool Page::isQuiet() const
{
    return m_impl->isQuiet();
}

bool Page::picturesUnderWay() const
{
    return m_impl->picturesUnderWay();
}

bool Page::scriptsStopped() const
{
    return m_impl->scriptsStopped();
}

const std::string& Page::scriptsStoppedReason() const
{
    return m_impl->scriptsStoppedReason();
}

std::string Page::addressForLog()
{
    const std::string& url = document().url();
    const std::string& named = settings().markupSourceAddress;
    return Foundation::URL::stringWithoutUserInfo(url == "about:blank" && !named.empty() ? named : url);
}

void Page::stopScripts(const std::string& reason, bool logged)
{
    m_impl->stopScripts(reason, logged);
}

size_t Page::memoryBytes() const
{
    return m_impl->memoryBytes();
}

std::shared_ptr<const CoreGraphics::Image> Page::picture()
{
    return m_impl->picture();
}

void Page::showPicture(std::shared_ptr<const CoreGraphics::Image> picture)
{
    m_impl->showPicture(std::move(picture));
}

Document& Page::document()
{
    return m_impl->document();
}

const PageSettings& Page::settings() const
{
    return m_impl->settings();
}

ScriptOutcome Page::evaluate(std::string_view source)
{
    return m_impl->evaluate(source);
}

const Layout& Page::layout()
{
    return m_impl->layout();
}

void Page::paint(CoreGraphics::Context& context)
{
    m_impl->paint(context);
}

void Page::logPageLine(std::string_view line)
{
    m_impl->logPageLine(line);
}

void Page::tap(Element& target)
{
    m_impl->tap(target);
}

Element* Page::focusedElement() const
{
    return m_impl->focusedElement();
}

void Page::blur()
{
    m_impl->blur();
}

void Page::insertText(std::string_view text)
{
    m_impl->insertText(text);
}

void Page::deleteBackward()
{
    m_impl->deleteBackward();
}

void Page::touch(TouchPhase phase, CoreGraphics::Point at, Element* target)
{
    m_impl->touch(phase, at, target);
}

void Page::historyMoved(const std::string& stateJSON)
{
    m_impl->historyMoved(stateJSON);
}

void Page::setOrientation(int degrees)
{
    m_impl->setOrientation(degrees);
}

void Page::setViewport(CoreGraphics::Size viewport)
{
    m_impl->setViewport(viewport);
}

} // namespace WebKit
