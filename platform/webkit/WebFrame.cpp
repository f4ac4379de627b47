#include "platform/webkit/WebFrame.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLError.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/FrameHost.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/Loader.h"

#include <algorithm>

namespace WebKit {

using Foundation::URLRequestPtr;

namespace {

bool isFileURL(const URLRequestPtr& request)
{
    auto url = request->url();
    return url && url->isFileURL();
}

std::string urlText(const URLRequestPtr& request)
{
    auto url = request ? request->url() : std::nullopt;
    return url ? url->absoluteString() : std::string();
}

std::string withoutFragment(const std::string& url)
{
    return url.substr(0, url.find('#'));
}

// A page's origin: its scheme, host and port (the scheme's own when none is written), in lower
// case; none for an address without a host (about:, data:), whose origin matches no other.
std::optional<std::string> originOf(const std::string& url)
{
    auto parsed = Foundation::URL::fromString(url);
    auto host = parsed ? parsed->host() : std::nullopt;
    if (!host || host->empty())
        return std::nullopt;
    std::string scheme = Foundation::lowercase(parsed->scheme().value_or(""));
    int port = parsed->port().value_or(scheme == "https" ? 443 : scheme == "http" ? 80 : 0);
    return scheme + "://" + Foundation::lowercase(*host) + ":" + std::to_string(port);
}

// What a frame shows for a body of this type: HTML, plain text, an image, or nothing.
enum class Shown { Html, Text, Image, Nothing };

Shown shownAs(const std::string& mimeType)
{
    if (mimeType.empty() || mimeType == "text/html" || mimeType == "application/xhtml+xml")
        return Shown::Html;
    if (mimeType.starts_with("text/") || mimeType == "application/json" ||
        mimeType == "application/javascript")
        return Shown::Text;
    if (mimeType.starts_with("image/"))
        return Shown::Image;
    return Shown::Nothing;
}

// A movie the movie player plays rather than a frame showing it.
bool isMovieType(const std::string& mimeType)
{
    return mimeType == "video/mp4" || mimeType == "video/quicktime" || mimeType == "video/x-m4v";
}

bool isMovieAddress(const URLRequestPtr& request)
{
    return request && request->url() && WebKit::isMovieAddress(*request->url());
}

// A load that stops fails as cancelled; one a stop for good ended names the stop's reason too.
Foundation::ErrorPtr cancelledError(const URLRequestPtr& failing, std::string_view stopReason)
{
    auto error = Foundation::urlError(Foundation::URLErrorCancelled, failing ? failing->url() : std::nullopt);
    if (stopReason.empty())
        return error;
    Foundation::Dictionary userInfo = error->userInfo();
    userInfo.set(PageStoppedReasonErrorKey, std::string(stopReason));
    return Foundation::Error::create(error->domain(), error->code(), std::move(userInfo));
}

} // namespace

bool isMovieAddress(const Foundation::URL& url)
{
    std::string extension = Foundation::lowercase(url.pathExtension());
    return extension == "mp4" || extension == "m4v" || extension == "mov";
}

WebFrame::WebFrame(std::weak_ptr<FrameHost> host, std::weak_ptr<WebFrame> parent)
    : m_host(std::move(host)), m_parent(std::move(parent))
{
}

WebFrame::~WebFrame()
{
    detach();
}

std::shared_ptr<WebFrame> WebFrame::root()
{
    auto frame = self<WebFrame>();
    while (auto up = frame->parent())
        frame = up;
    return frame;
}

template <class F> auto WebFrame::onThisPage(F work)
{
    return [weak = weakSelf<WebFrame>(), pageGeneration = m_pageGeneration,
            work = std::move(work)](auto&&... arguments) mutable {
        auto frame = weak.lock();
        if (frame && pageGeneration == frame->m_pageGeneration)
            work(*frame, std::forward<decltype(arguments)>(arguments)...);
    };
}

template <class F> void WebFrame::laterOnThisPage(F work)
{
    Dispatch::Queue::main().async(onThisPage(std::move(work)));
}

bool WebFrame::hasSameOriginAsRoot()
{
    auto top = root();
    if (!m_page || !top->m_page)
        return false;
    auto own = originOf(m_page->document().url());
    return own && own == originOf(top->m_page->document().url());
}

void WebFrame::logOncePerPage(std::string_view kind, const std::string& line)
{
    auto top = root();
    if (top->m_loggedThisPage.contains(kind))
        return;
    top->m_loggedThisPage.emplace(kind);
    Foundation::log("%@", line);
}

std::vector<std::shared_ptr<WebFrame>> WebFrame::childFrames() const
{
    std::vector<std::shared_ptr<WebFrame>> frames;
    for (const auto& child : m_children)
        frames.push_back(child.frame);
    return frames;
}

bool WebFrame::isLoading() const
{
    if (m_state != State::Idle)
        return true;
    for (const auto& child : m_children)
        if (child.frame->isLoading())
            return true;
    return false;
}

URLRequestPtr WebFrame::request() const
{
    return m_state == State::Provisional && m_provisional ? m_provisional->source.request
                                                          : m_committed.request;
}

Loader::Limits WebFrame::loadLimits() const
{
    PageLimits limits = m_host ? m_host->pageSettings(*this).limits : PageLimits{};
    return {limits.documentBytes, limits.loadTime};
}

bool WebFrame::pageCameFromFile() const
{
    if (!m_page)
        return false;
    auto url = Foundation::URL::fromString(m_page->document().url());
    return url && url->isFileURL();
}

URLRequestPtr WebFrame::prepared(const URLRequestPtr& request) const
{
    auto copy = request->mutableCopy();
    if (m_host && !request->valueForHTTPHeaderField("User-Agent"))
        copy->setValue(m_host->pageSettings(*this).userAgent, "User-Agent");
    if (!request->mainDocumentURL()) {
        auto top = const_cast<WebFrame*>(this)->root();
        copy->setMainDocumentURL(top.get() == this ? request->url()
                                 : top->request()  ? top->request()->url()
                                                   : request->url());
    }
    return copy->copy();
}

URLRequestPtr WebFrame::requestFor(const std::string& url) const
{
    auto parsed = Foundation::URL::fromString(url);
    if (!parsed)
        parsed = Foundation::URL::fromString(Foundation::addingPercentEscapes(url));
    if (!parsed)
        return nullptr;
    return prepared(Foundation::URLRequest::requestWithURL(parsed));
}

URLRequestPtr WebFrame::requestFrom(Page& page, const std::string& url) const
{
    auto request = requestFor(url);
    auto referrer = Foundation::URL::fromString(page.document().url());
    if (!request || !referrer || request->valueForHTTPHeaderField("Referer"))
        return request;
    std::string scheme = Foundation::lowercase(referrer->scheme().value_or(""));
    if (scheme != "http" && scheme != "https")
        return request;
    std::string text = referrer->absoluteString();
    text = text.substr(0, text.find('#'));
    auto copy = request->mutableCopy();
    copy->setValue(text, "Referer");
    return copy->copy();
}

Page& WebFrame::pageForScript()
{
    if (!m_page && m_host) {
        m_page = makePage();
        ++m_pageGeneration;
        m_page->load("", "about:blank");
    }
    if (!m_page)
        throw std::logic_error("a detached frame has no page");
    return *m_page;
}

ScriptOutcome WebFrame::evaluateScript(std::string_view source)
{
    Foundation::checkMainThread();
    if (!m_host) {
        ScriptOutcome refused;
        refused.refused = true;
        refused.error = "the frame has no page: its web view is gone";
        return refused;
    }
    return pageForScript().evaluate(source);
}

std::string WebFrame::evaluate(std::string_view source)
{
    auto outcome = evaluateScript(source);
    return outcome.ok ? outcome.value : std::string();
}

bool WebFrame::isStartedByOwnMainPage(const NavigationStarter& starter) const
{
    return isMainFrame() && starter.frame.lock().get() == this && m_page &&
           starter.page == m_pageGeneration && m_committed.byApplication;
}

// The application's loads.

void WebFrame::loadRequest(const URLRequestPtr& request)
{
    Foundation::checkMainThread();
    if (!request || !request->url() || !m_host)
        return;
    Navigation navigation;
    navigation.source.request = prepared(request);
    navigation.source.byApplication = true;
    navigate(std::move(navigation));
}

void WebFrame::loadDocument(std::string document, std::string mimeType, std::string textEncodingName,
                            std::optional<Foundation::URL> baseURL)
{
    Foundation::checkMainThread();
    if (!m_host)
        return;
    if (!baseURL)
        baseURL = Foundation::URL::fromString("about:blank");
    Navigation navigation;
    navigation.source = {prepared(Foundation::URLRequest::requestWithURL(baseURL)), std::move(document),
                         Foundation::lowercase(mimeType), std::move(textEncodingName), true};
    navigate(std::move(navigation));
}

void WebFrame::reload()
{
    Foundation::checkMainThread();
    if (!m_committed.request || !m_host)
        return;
    Navigation navigation;
    navigation.source = m_committed;
    auto request = m_committed.request->mutableCopy();
    request->setCachePolicy(Foundation::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    navigation.source.request = request->copy();
    navigation.type = NavigationType::Reload;
    navigation.history = HistoryChange::Keep;
    navigate(std::move(navigation));
}

void WebFrame::goBack()
{
    goBy(-1);
}

void WebFrame::goForward()
{
    goBy(1);
}

void WebFrame::goBy(int offset)
{
    Foundation::checkMainThread();
    if (goWithinPage(offset))
        return;
    if (auto item = m_history.itemAtOffset(offset); item && m_host) {
        Navigation navigation;
        navigation.source = *item;
        navigation.type = NavigationType::BackForward;
        navigation.history = HistoryChange::Keep;
        navigation.historyOffset = offset;
        navigate(std::move(navigation));
    }
}

void WebFrame::stopLoading()
{
    Foundation::checkMainThread();
    ++m_scheduleGeneration;
    stopAll(true);
}

// Transient activation.

void WebFrame::notifyUserActivation()
{
    Foundation::checkMainThread();
    const double now = Foundation::Clock::monotonic();
    m_activatedAt = now;
    auto own = m_page ? originOf(m_page->document().url()) : std::nullopt;
    for (auto up = parent(); up && own; up = up->parent())
        if (up->m_page && originOf(up->m_page->document().url()) == own)
            up->m_activatedAt = now;
}

bool WebFrame::hasTransientActivation() const
{
    using Seconds = std::chrono::duration<double>;
    return m_activatedAt &&
           Foundation::Clock::monotonic() - *m_activatedAt < Seconds(TransientActivationDuration).count();
}

bool WebFrame::consumeTransientActivation()
{
    const bool had = hasTransientActivation();
    root()->clearTransientActivation();
    return had;
}

void WebFrame::clearTransientActivation()
{
    m_activatedAt.reset();
    for (const auto& child : m_children)
        child.frame->clearTransientActivation();
}

WebFrame::Hit WebFrame::hitTest(CoreGraphics::Point point)
{
    Hit hit{self<WebFrame>()};
    while (Page* page = hit.frame->m_page.get()) {
        const Layout& layout = page->layout();
        hit.element = layout.elementAt(point);
        if (!hit.element || !hit.element->hasTag("iframe"))
            break;
        std::shared_ptr<WebFrame> child = hit.frame->childMadeFor(hit.element);
        auto box = layout.paddingBoxOf(*hit.element);
        if (!child || !child->m_page || !box)
            break;
        point = {point.x - box->origin.x, point.y - box->origin.y};
        hit = {child};
    }
    hit.point = point;
    return hit;
}

void WebFrame::detach()
{
    m_host = nullptr;
    stopAll(false);
    for (const auto& child : m_children)
        child.frame->detach();
    m_children.clear();
    m_page.reset();
}

// Navigations.

bool WebFrame::isSameDocument(const Navigation& navigation) const
{
    // A form always loads what its submission answers, even when only a fragment differs.
    if (!navigation.fromPage || !m_page || navigation.source.document ||
        navigation.type == NavigationType::Reload || navigation.type == NavigationType::FormSubmitted)
        return false;
    std::string url = urlText(navigation.source.request);
    return url.find('#') != std::string::npos &&
           withoutFragment(url) == withoutFragment(m_page->document().url());
}

void WebFrame::navigate(Navigation navigation)
{
    if (!m_host)
        return;
    auto keep = self<WebFrame>();
    const auto& request = navigation.source.request;
    std::string url = urlText(request);
    if (isFileURL(request) && !navigation.mayReadFiles) {
        Foundation::log("Not allowed to load local resource: %@", url);
        failBeforeLoad(webKitError(WebKitErrorCannotShowURL, url), false, navigation.parentToken);
        return;
    }
    // A page's navigation that would load a document here (not one in the page, nor a movie the
    // player plays, nor an address nothing loads).
    const bool loadsDocument = navigation.fromPage && !navigation.source.document &&
                               Loader::canLoad(request) && !isSameDocument(navigation) &&
                               !(isMainFrame() && isMovieAddress(request));
    if (loadsDocument && (!mayLoadWithoutTouch(navigation) || !mayBecomeFrame(request))) {
        settleParent(navigation.parentToken);
        return;
    }
    if (navigation.askHost &&
        !m_host->frameShouldStartLoad(*this, request, navigation.type, navigation.starter)) {
        settleParent(navigation.parentToken);
        return;
    }
    if (!m_host)
        return;
    if (!navigation.source.document && !Loader::canLoad(request)) {
        failBeforeLoad(webKitError(WebKitErrorCannotShowURL, url), navigation.askHost,
                       navigation.parentToken);
        return;
    }
    if (isSameDocument(navigation)) {
        m_page->document().setURL(url);
        m_committed.request = request;
        settleParent(navigation.parentToken);
        return;
    }
    if (isMainFrame() && navigation.fromPage && isMovieAddress(request)) {
        // A page's movie plays over the application only when the host lets it; refused, the page
        // stays and nothing more is said.
        if (!m_host->frameMayPlayMovie(*this, url, navigation.starter)) {
            settleParent(navigation.parentToken);
            return;
        }
        navigation.movieAllowed = true;
        if (!m_host)
            return;
    }

    stopAll(true);
    if (!m_host || m_state != State::Idle)
        return; // the host started another load while hearing of the cancelled one
    if (loadsDocument)
        m_pageLoads.push_back(Foundation::Clock::monotonic());
    uint64_t generation = ++m_loadGeneration;
    m_state = State::Provisional;
    m_parentToken = navigation.parentToken;
    m_provisional = std::move(navigation);
    const auto& source = m_provisional->source;
    if (source.document && shownAs(source.mimeType) != Shown::Nothing) {
        // A given document waits for nothing: its page is in place before the host hears of the
        // start, so what the host puts into the page then is there for the document's scripts.
        LoadedResource given;
        given.body = *source.document;
        given.textEncodingName = source.textEncodingName;
        std::string body = given.text();
        Shown shown = shownAs(source.mimeType);
        commitNavigation();
        beginPage();
        m_host->frameDidStartLoad(*this);
        if (!m_host || generation != m_loadGeneration)
            return;
        laterOnThisPage([generation, body = std::move(body), shown, url](WebFrame& frame) {
            if (generation == frame.m_loadGeneration)
                frame.fillPage(body, shown == Shown::Text, url);
        });
        return;
    }
    m_host->frameDidStartLoad(*this);
    if (!m_host || generation != m_loadGeneration)
        return; // the host started or stopped something else meanwhile
    if (m_provisional->source.document) {
        LoadedResource refused;
        refused.error = webKitError(WebKitErrorFrameLoadInterruptedByPolicyChange, url);
        Dispatch::Queue::main().async([weak = weakSelf<WebFrame>(), generation, refused] {
            if (auto frame = weak.lock())
                frame->loaded(generation, refused);
        });
        return;
    }
    if (isMainFrame() && isMovieAddress(m_provisional->source.request)) {
        // Nothing of the movie is read here: the player fetches what it needs itself.
        LoadedResource movie;
        movie.url = url;
        movie.stoppedAtResponse = true;
        Dispatch::Queue::main().async([weak = weakSelf<WebFrame>(), generation, movie] {
            if (auto frame = weak.lock())
                frame->loaded(generation, movie);
        });
        return;
    }
    Loader::ResponsePolicy readsMovies;
    if (isMainFrame())
        readsMovies = [](const LoadedResource& head) { return !isMovieType(head.mimeType); };
    m_loader = Loader::start(
        m_provisional->source.request,
        [weak = weakSelf<WebFrame>(), generation](LoadedResource resource) {
            if (auto frame = weak.lock())
                frame->loaded(generation, std::move(resource));
        },
        [weak = weakSelf<WebFrame>(), generation](const URLRequestPtr& request) {
            auto frame = weak.lock();
            return frame && frame->redirected(generation, request);
        },
        loadLimits(), std::move(readsMovies));
}

bool WebFrame::redirected(uint64_t generation, const URLRequestPtr& request)
{
    if (generation != m_loadGeneration || !m_host)
        return false;
    auto keep = self<WebFrame>();
    bool allowed = m_host->frameShouldStartLoad(*this, request, NavigationType::Other, {});
    if (allowed && generation == m_loadGeneration && m_provisional)
        m_provisional->source.request = request;
    return allowed;
}

void WebFrame::fail(const Foundation::ErrorPtr& error, std::optional<uint64_t> parentToken)
{
    auto keep = self<WebFrame>();
    if (m_host)
        m_host->frameDidFailLoad(*this, error);
    settleParent(parentToken);
}

void WebFrame::failBeforeLoad(const Foundation::ErrorPtr& error, bool offered,
                              std::optional<uint64_t> parentToken)
{
    auto keep = self<WebFrame>();
    if (m_host)
        m_host->frameDidFailBeforeLoad(*this, error, offered);
    settleParent(parentToken);
}

void WebFrame::loaded(uint64_t generation, LoadedResource resource)
{
    if (generation != m_loadGeneration || m_state != State::Provisional || !m_host)
        return;
    auto keep = self<WebFrame>();
    m_loader.reset();
    auto token = std::exchange(m_parentToken, std::nullopt);
    if (resource.stoppedAtResponse) {
        // A movie: the host plays it and the page shown stays as it was. One the page asked for
        // whose address did not tell (its answer's type did) is put to the host now.
        m_state = State::Idle;
        const bool ask = m_provisional->fromPage && !m_provisional->movieAllowed;
        const NavigationStarter starter = m_provisional->starter;
        m_provisional.reset();
        std::string url = resource.url;
        if (ask && !m_host->frameMayPlayMovie(*this, url, starter)) {
            fail(webKitError(WebKitErrorFrameLoadInterruptedByPolicyChange, url), token);
            return;
        }
        if (!m_host)
            return;
        m_host->framePlaysMovie(*this, url);
        fail(webKitError(WebKitErrorPlugInWillHandleLoad, url), token);
        return;
    }
    Shown shown = resource.error ? Shown::Nothing : shownAs(resource.mimeType);
    if (resource.error || shown == Shown::Nothing) {
        m_state = State::Idle;
        m_provisional.reset();
        fail(resource.error ? resource.error
                            : webKitError(WebKitErrorFrameLoadInterruptedByPolicyChange, resource.url),
             token);
        return;
    }

    m_parentToken = token;
    commitNavigation();
    std::string url = resource.url.empty() ? urlText(m_committed.request) : resource.url;
    beginPage();
    treeBudget()->loaded(resource.body.size());
    if (shown == Shown::Image)
        fillPage("<html><body style=\"margin:0\"><img src=\"" + Foundation::escapingHTML(url) +
                     "\"></body></html>",
                 false, url);
    else
        fillPage(resource.text(), shown == Shown::Text, url);
}

void WebFrame::commitNavigation()
{
    Navigation navigation = std::move(*m_provisional);
    m_provisional.reset();
    if (isMainFrame()) {
        if (navigation.historyOffset != 0)
            m_history.moveBy(navigation.historyOffset);
        else if (navigation.history == HistoryChange::Add)
            m_history.add(navigation.source);
        else if (navigation.history == HistoryChange::Replace)
            m_history.replaceCurrent(navigation.source);
    }
    m_committed = std::move(navigation.source);
    // The application's own load is the one thing that starts a stopped frame again, and in the
    // main frame it starts a new ad: its pages draw on a budget of their own.
    if (!navigation.fromPage) {
        m_stopped = false;
        m_stopTold = false;
        if (isMainFrame())
            m_treeBudget.reset();
    }
}

void WebFrame::dropChildrenAndFetches()
{
    for (const auto& child : m_children)
        child.frame->detach();
    m_children.clear();
    dropFetches();
}

void WebFrame::beginPage()
{
    dropChildrenAndFetches();
    m_page.reset();
    m_showsStoppedPage = false;
    ++m_pageGeneration;
    ++m_scheduleGeneration;
    if (isMainFrame())
        m_loggedThisPage.clear();
    m_state = State::Committed;
    m_pageLoaded = false;
    m_pendingChildren = 0;
    m_activatedAt.reset(); // a touch of the page before gives this one nothing
    m_page = makePage();
    m_host->frameDidCommitPage(*this);
}

void WebFrame::fillPage(const std::string& body, bool asText, const std::string& url)
{
    if (!asText) {
        m_page->load(body, url);
        return;
    }
    m_page->load("<html><body><pre></pre></body></html>", url);
    if (auto pre = m_page->document().elementsByTagName("pre"); !pre.empty())
        pre.front()->setTextContent(body);
}

void WebFrame::checkComplete()
{
    if (m_state != State::Committed || !m_pageLoaded || m_pendingChildren > 0 || !m_host)
        return;
    auto keep = self<WebFrame>();
    m_state = State::Idle;
    auto token = std::exchange(m_parentToken, std::nullopt);
    m_host->frameDidFinishLoad(*this);
    settleParent(token);
}

void WebFrame::settleParent(std::optional<uint64_t> token)
{
    if (auto up = parent(); up && token)
        up->childSettled(*token);
}

void WebFrame::childSettled(uint64_t token)
{
    if (token != m_loadGeneration || m_state != State::Committed)
        return;
    if (m_pendingChildren > 0)
        --m_pendingChildren;
    checkComplete();
}

void WebFrame::stopAll(bool report, std::string_view stopReason)
{
    auto keep = weakSelf<WebFrame>().lock();
    State was = m_state;
    auto failing = request();
    auto token = std::exchange(m_parentToken, std::nullopt);
    ++m_loadGeneration; // children that settle now no longer count
    for (const auto& child : m_children)
        child.frame->stopAll(report);
    if (m_loader)
        std::exchange(m_loader, nullptr)->cancel();
    if (m_page && was == State::Committed) {
        m_page->stop();
        dropFetches();
    }
    m_state = State::Idle;
    m_provisional.reset();
    if (was != State::Idle && report && m_host) {
        m_host->frameDidFailLoad(*this, cancelledError(failing, stopReason));
        settleParent(token);
    }
}

// What the page asks for.

void WebFrame::pageRequestsNavigation(Page& page, const std::string& url, NavigationType type, bool replace,
                                      bool newWindow)
{
    FormSubmission target;
    target.url = url;
    scheduleNavigation(page, target, type, replace, newWindow);
}

void WebFrame::pageSubmitsForm(Page& page, const FormSubmission& submission)
{
    scheduleNavigation(page, submission, NavigationType::FormSubmitted, false, false);
}

void WebFrame::scheduleNavigation(Page& page, const FormSubmission& target, NavigationType type, bool replace,
                                  bool newWindow, const std::shared_ptr<WebFrame>& above)
{
    if (!isCurrent(page) || !m_host || isStoppedForGood())
        return;
    bool mayReadFiles = pageCameFromFile();
    Dispatch::Queue::main().async([weak = weakSelf<WebFrame>(), schedule = m_scheduleGeneration, target, type,
                                   replace, newWindow, mayReadFiles, starter = pageStarter(),
                                   weakAbove = std::weak_ptr<WebFrame>(above), toAbove = bool(above)] {
        auto frame = weak.lock();
        if (!frame || schedule != frame->m_scheduleGeneration || !frame->m_host || frame->isStoppedForGood())
            return;
        auto to = newWindow ? frame->root() : toAbove ? weakAbove.lock() : frame;
        if (!to || to->isStoppedForGood())
            return;
        const std::string& url = target.url;
        if (Foundation::lowercase(url.substr(0, 11)) == "javascript:") {
            // Runs in the page of the frame that navigates itself, as the platform does; a page
            // never reaches another page's script this way (a new window, which here would be
            // the top frame, or another frame).
            if (newWindow || to != frame) {
                Foundation::log("Refused to run a javascript: address in another page than its own: %s",
                                url.substr(0, 80));
                return;
            }
            if (to->m_page)
                to->m_page->evaluate(
                    Foundation::removingPercentEscapes(url.substr(11)).value_or(url.substr(11)));
            return;
        }
        // Someone else's content in a frame replaces the page around it only for a touch of its own.
        if (newWindow && to != frame && !frame->hasSameOriginAsRoot() && !frame->hasTransientActivation()) {
            frame->logOncePerPage("new window from a frame",
                                  "Refused a new window that a frame of another origin than the page asked "
                                  "for without a touch of its own: " +
                                      url.substr(0, 80) + " (further ones on this page are not logged)");
            return;
        }
        // Nor does it move a frame above it whose location its script set.
        if (toAbove && !frame->hasTransientActivation()) {
            frame->logOncePerPage(
                "navigation of a frame above",
                "Refused a navigation of a frame above that a frame of another origin asked "
                "for without a touch of its own: " +
                    url.substr(0, 80) + " (further ones on this page are not logged)");
            return;
        }
        if (newWindow && !frame->m_host->frameMayOpenNewWindow(*frame, url))
            return;
        auto request = to->requestFor(url);
        if (!request)
            return;
        if (target.method != "GET") {
            auto posted = request->mutableCopy();
            posted->setHTTPMethod(target.method);
            posted->setHTTPBody(Foundation::Data::fromString(target.body));
            posted->setValue(target.contentType, "Content-Type");
            request = posted->copy();
        }
        Navigation navigation;
        navigation.source.request = request;
        navigation.type = type;
        navigation.history = replace ? HistoryChange::Replace : HistoryChange::Add;
        navigation.fromPage = true;
        navigation.mayReadFiles = mayReadFiles;
        navigation.starter = starter;
        to->navigate(std::move(navigation));
    });
}

void WebFrame::pageRequestsFrameLoad(Page& page, Element& frame, const std::string& url)
{
    if (!isCurrent(page) || !m_host || isStoppedForGood())
        return;
    std::optional<uint64_t> token;
    if (m_state == State::Committed) {
        ++m_pendingChildren;
        token = m_loadGeneration;
    }
    laterOnThisPage([element = std::weak_ptr<Node>(frame.shared_from_this()), url, token](WebFrame& self) {
        self.offerFrameLoad(element, url, token);
    });
}

std::shared_ptr<WebFrame> WebFrame::childMadeFor(const Node* element) const
{
    for (const auto& child : m_children)
        if (child.element.lock().get() == element)
            return child.frame;
    return nullptr;
}

std::shared_ptr<WebFrame> WebFrame::childFor(const std::shared_ptr<Node>& element)
{
    if (auto made = childMadeFor(element.get()))
        return made;
    auto frame = std::make_shared<WebFrame>(m_host.weak(), weakSelf<WebFrame>());
    m_children.push_back({element, frame});
    return frame;
}

void WebFrame::offerFrameLoad(std::weak_ptr<Node> element, const std::string& url,
                              std::optional<uint64_t> token)
{
    auto keep = self<WebFrame>();
    if (isStoppedForGood()) {
        if (token)
            childSettled(*token);
        return;
    }
    auto request = m_host && m_page ? requestFrom(*m_page, url) : nullptr;
    auto node = element.lock();
    // Past the tree's frames a new frame element loads nothing: no frame is made for it.
    if (request && node && Loader::canLoad(request) && !childMadeFor(node.get()) &&
        !treeBudget()->mayMakeMoreFrames()) {
        refuseFrame(request);
        if (token)
            childSettled(*token);
        return;
    }
    if (request && node && m_page && m_page->document().isConnected(*node)) {
        Navigation navigation;
        navigation.source.request = request;
        navigation.fromPage = true;
        navigation.mayReadFiles = pageCameFromFile();
        navigation.parentToken = token;
        navigation.starter = pageStarter();
        childFor(node)->navigate(std::move(navigation));
        return;
    }
    // A frame taken out again at once (how pages send their host a message) is offered all
    // the same, and never loaded: as the load of a child frame, which it was to be, not of this one.
    if (request && !(isFileURL(request) && !pageCameFromFile())) {
        auto gone = std::make_shared<WebFrame>(m_host.weak(), weakSelf<WebFrame>());
        m_host->frameShouldStartLoad(*gone, request, NavigationType::Other, pageStarter());
    }
    if (token)
        childSettled(*token);
}

void WebFrame::pageFetches(Page& page, const std::string& url,
                           std::function<void(std::optional<std::string>)> done)
{
    pageFetchesPicture(page, url, [done = std::move(done)](std::optional<std::string> body, std::string) {
        done(std::move(body));
    });
}

// The body of what the page needs, with the type its answer named: bytes as they came for a
// picture's type, text as UTF-8 otherwise. So many go to one host at once; the rest wait their turn.
void WebFrame::pageFetchesPicture(Page& page, const std::string& url,
                                  std::function<void(std::optional<std::string>, std::string)> done)
{
    if (!isCurrent(page) || !m_host)
        return;
    auto request = requestFrom(page, url);
    if (request && isFileURL(request) && !pageCameFromFile()) {
        Foundation::log("Not allowed to load local resource: %@", url);
        request = nullptr;
    }
    if (!request || !Loader::canLoad(request)) {
        laterOnThisPage([done](WebFrame&) { done(std::nullopt, {}); });
        return;
    }
    // Only loads of the network wait (a data: or file: address is answered here).
    const std::string scheme = Foundation::asciiLowercase(request->url()->scheme().value_or(""));
    const std::string host = scheme == "http" || scheme == "https"
                                 ? Foundation::asciiLowercase(request->url()->host().value_or(""))
                                 : "";
    m_fetchLine.start(host, [this, request, host, done = std::move(done)] { fetch(request, host, done); });
}

void WebFrame::fetch(const Foundation::URLRequestPtr& request, const std::string& host,
                     std::function<void(std::optional<std::string>, std::string)> done)
{
    // A spent tree's pages stop on the next turn: nothing more is loaded meanwhile.
    if (treeBudget()->isSpent())
        return;
    // What comes counts in the tree's loads as it comes, so that its bound stops every load at once.
    auto counted = std::make_shared<size_t>(0);
    auto loader = std::make_shared<std::weak_ptr<Loader>>();
    auto started = Loader::start(
        request, onThisPage([done, loader, counted, host](WebFrame& frame, LoadedResource resource) {
            std::erase(frame.m_fetches, loader->lock());
            frame.m_fetchLine.ended(host);
            frame.treeBudget()->loaded(resource.body.size() - std::min(*counted, resource.body.size()));
            if (resource.error || resource.statusCode >= 400)
                done(std::nullopt, {});
            else if (resource.mimeType.starts_with("image/"))
                done(std::move(resource.body), resource.mimeType);
            else
                done(resource.text(), resource.mimeType);
        }),
        {}, loadLimits());
    started->setReceived(onThisPage([counted](WebFrame& frame, size_t bytes) {
        *counted += bytes;
        frame.treeBudget()->loaded(bytes);
    }));
    *loader = started;
    m_fetches.push_back(started);
}

void WebFrame::dropFetches()
{
    for (const auto& fetch : m_fetches)
        fetch->cancel();
    m_fetches.clear();
    m_fetchLine.clear();
}

void WebFrame::pageDidFinishLoad(Page& page)
{
    if (!isCurrent(page))
        return;
    // Told from inside the page's script: the host hears of it on a later turn.
    laterOnThisPage([](WebFrame& frame) {
        frame.m_pageLoaded = true;
        frame.checkComplete();
    });
}

void WebFrame::pageScriptsStopped(Page& page)
{
    if (!isCurrent(page) || m_stopped)
        return;
    // What the page scheduled is dropped now; the rest, which tells the host of stopped loads, on
    // a later turn (this may come from inside the host's own call into the page).
    m_stopped = true;
    ++m_scheduleGeneration;
    laterOnThisPage([](WebFrame& frame) {
        if (frame.m_stopped)
            frame.stopWithPage();
    });
    // Stopped on its own account: wherever it is in the tree, it counts for the whole of it.
    treeBudget()->pageStopped();
}

std::optional<std::string> WebFrame::pageMainDocumentURL(Page& page)
{
    auto top = root();
    if (!isCurrent(page) || !top->m_page)
        return std::nullopt;
    return top->m_page->document().url();
}

PageClient::PageAbove WebFrame::pageAbove(Page& page, int levels)
{
    if (!isCurrent(page))
        return {};
    auto frame = self<WebFrame>();
    int up = 0;
    for (auto next = parent(); next && up < levels; next = next->parent(), ++up)
        frame = next;
    if (up == 0 || !frame->m_page)
        return {};
    auto own = originOf(page.document().url());
    return {frame->m_page.get(), up, own && own == originOf(frame->m_page->document().url())};
}

void WebFrame::pageRequestsNavigationAbove(Page& page, Page& target, const std::string& url, bool replace)
{
    for (auto up = parent(); up; up = up->parent()) {
        if (up->m_page.get() == &target) {
            FormSubmission navigation;
            navigation.url = url;
            scheduleNavigation(page, navigation, NavigationType::Other, replace, false, up);
            return;
        }
    }
}

CoreGraphics::Point WebFrame::pageScrollPosition(Page& page)
{
    return isCurrent(page) && m_host ? m_host->frameScrollPosition(*this) : CoreGraphics::Point{};
}

void WebFrame::pageNeedsDisplay(Page& page)
{
    if (isCurrent(page) && m_host)
        m_host->frameNeedsDisplay(*this);
}

} // namespace WebKit
