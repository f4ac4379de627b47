#include "platform/webview/WebView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/LocalStorage.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/detail/WebViewDocumentView.h"

#include <algorithm>
#include <utility>

namespace UIKit {

namespace {

// window.orientation for the interface's orientation.
int degreesOf(InterfaceOrientation orientation)
{
    switch (orientation) {
    case InterfaceOrientationLandscapeRight:
        return 90;
    case InterfaceOrientationLandscapeLeft:
        return -90;
    case InterfaceOrientationPortraitUpsideDown:
        return 180;
    default:
        return 0;
    }
}

// The pages' localStorage is written a moment after a change; when the application goes to the
// background (where it may be ended without a word) or terminates, what is not written yet is
// written at once. Registered once, by the first web view.
void writeLocalStorageWhenTheApplicationLeaves()
{
    [[maybe_unused]] static const bool registered = [] {
        static const char owner = 0;
        auto& center = Foundation::NotificationCenter::defaultCenter();
        for (const char* leaving :
             {ApplicationDidEnterBackgroundNotification, ApplicationWillTerminateNotification})
            center.addObserver(&owner, leaving, {}, [](const Foundation::Notification&) {
                WebKit::LocalStorage::synchronizeShared();
            });
        return true;
    }();
}

} // namespace

WebView::WebView() : WebView(Rect{}) {}

WebView::WebView(const Rect& frame) : Named(frame)
{
    requireCreate();
    m_scrollView = create<ScrollView>(Rect{{0, 0}, bounds().size});
    m_scrollView->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    m_scrollView->setClipsToBounds(true);
    m_viewport = bounds().size;
    m_allowsInlineMediaPlayback = Device::currentDevice()->userInterfaceIdiom() == UserInterfaceIdiom::Pad;
    m_orientationObserver = Foundation::NotificationCenter::defaultCenter().addObserver(
        ApplicationDidChangeStatusBarOrientationNotification, {}, [this](const Foundation::Notification&) {
            if (auto page = m_mainFrame ? m_mainFrame->page() : nullptr)
                page->setOrientation(degreesOf(Application::sharedApplication()->statusBarOrientation()));
        });
    writeLocalStorageWhenTheApplicationLeaves();
    setNeedsLayout();
}

WebView::~WebView()
{
    endMovie();
}

void WebView::didCreate()
{
    Named::didCreate();
    auto self = this->self<WebView>();
    m_mainFrame = makeMainFrame();
    m_documentView = create<detail::WebViewDocumentView>(self);
    m_scrollView->addSubview(m_documentView);
    insertSubviewAtIndex(m_scrollView, 0);
}

std::shared_ptr<WebKit::WebFrame> WebView::makeMainFrame()
{
    return std::make_shared<WebKit::WebFrame>(
        std::shared_ptr<WebKit::FrameHost>(self<WebView>(), static_cast<WebKit::FrameHost*>(this)));
}

// The user agent.

std::string WebView::defaultUserAgent()
{
    auto profile = System::DeviceProfile::current();
    auto device = Device::currentDevice();
    std::string version = Foundation::replaceOccurrences(device->systemVersion(), ".", "_");
    int major = device->systemMajorVersion();
    std::string engine = major >= 7 ? "537.51.1" : major == 6 ? "536.26" : "534.46";
    std::string model = device->model().substr(0, device->model().find(' '));
    std::string system = profile.isPad() ? "CPU OS " : "CPU iPhone OS ";
    return "Mozilla/5.0 (" + model + "; " + system + version + " like Mac OS X) AppleWebKit/" + engine +
           " (KHTML, like Gecko) Mobile/" + profile.osBuild;
}

std::string WebView::userAgent()
{
    if (auto set = Foundation::UserDefaults::standardUserDefaults()->stringForKey("UserAgent");
        set && !set->empty())
        return *set;
    return defaultUserAgent();
}

// Loading.

void WebView::loadRequest(const Foundation::URLRequestPtr& request)
{
    m_mainFrame->loadRequest(request);
}

void WebView::loadHTMLString(std::string string, std::optional<Foundation::URL> baseURL)
{
    m_mainFrame->loadDocument(std::move(string), "text/html", "utf-8", std::move(baseURL));
}

void WebView::loadData(const Foundation::Data& data, std::string mimeType, std::string textEncodingName,
                       std::optional<Foundation::URL> baseURL)
{
    m_mainFrame->loadDocument(data.toString(), std::move(mimeType), std::move(textEncodingName),
                              std::move(baseURL));
}

Foundation::URLRequestPtr WebView::request() const
{
    return m_mainFrame->request();
}

bool WebView::isLoading() const
{
    return m_mainFrame->isLoading();
}

void WebView::stopLoading()
{
    m_mainFrame->stopLoading();
}

void WebView::closePage()
{
    Foundation::checkMainThread();
    // A frame its host lets go stops everything here and below without a word and takes its
    // page (script heap, timers, fetches) and its children with it: at once, or, when the frame
    // is inside a call of its own (offering a navigation to the delegate), as that call returns.
    // Whatever the old page left scheduled finds no frame. The new frame shows nothing.
    std::exchange(m_mainFrame, makeMainFrame()).reset();
    m_scrollView->setContentOffset({0, 0});
    if (m_documentView->isFirstResponder())
        m_documentView->resignFirstResponder();
    pageChanged();
}

void WebView::reload()
{
    m_mainFrame->reload();
}

void WebView::goBack()
{
    m_mainFrame->goBack();
}

void WebView::goForward()
{
    m_mainFrame->goForward();
}

bool WebView::canGoBack() const
{
    return m_mainFrame->backForwardList().canGoBack();
}

bool WebView::canGoForward() const
{
    return m_mainFrame->backForwardList().canGoForward();
}

std::string WebView::stringByEvaluatingJavaScriptFromString(std::string_view script)
{
    return m_mainFrame->evaluate(script);
}

WebKit::ScriptOutcome WebView::evaluateScript(std::string_view script)
{
    return m_mainFrame->evaluateScript(script);
}

void WebView::logPageLine(std::string_view line) const
{
    if (auto page = m_mainFrame->page())
        page->logPageLine(line);
    else
        Foundation::logLine(line);
}

bool WebView::isStartedByOwnMainPage(const Foundation::URLRequestPtr& request) const
{
    return m_offered && request && m_offered->request == request && m_offered->byOwnMainPage;
}

bool WebView::isMainFrameNavigation(const Foundation::URLRequestPtr& request) const
{
    return m_offered && request && m_offered->request == request && m_offered->mainFrame;
}

bool WebView::isNewWindowFromChildFrame(const Foundation::URLRequestPtr& request) const
{
    return m_offered && request && m_offered->request == request && m_offered->byChildFrame;
}

// Transient activation.

void WebView::notifyUserActivation()
{
    m_mainFrame->notifyUserActivation();
}

WebKit::WebFrame& WebView::activationFrame() const
{
    // While a navigation is offered, the page that asked for it (or, for a redirect, the frame it
    // navigates): a frame's touch is its own.
    if (m_offered) {
        if (auto frame = m_offered->activationFrame.lock())
            return *frame;
    }
    return *m_mainFrame;
}

bool WebView::hasTransientActivation() const
{
    return activationFrame().hasTransientActivation();
}

bool WebView::consumeTransientActivation(std::string_view opening)
{
    bool had = activationFrame().consumeTransientActivation();
    if (!had)
        logRefusedOpening(opening);
    return had;
}

void WebView::clearTransientActivation()
{
    m_mainFrame->clearTransientActivation();
}

void WebView::logRefusedOpening(std::string_view opening)
{
    logOncePerPage("refused opening",
                   Foundation::format("%@: refused %@: it needs a touch of the page, one for each opening "
                                      "(further refusals on this page are not logged)",
                                      std::string(className()), std::string(opening)));
}

bool WebView::frameMayOpenNewWindow(WebKit::WebFrame& frame, const std::string& url)
{
    if (frame.hasTransientActivation())
        return true;
    logRefusedOpening("a new window for " + url.substr(0, 80));
    return false;
}

bool WebView::frameMayPlayMovie(WebKit::WebFrame& frame, const std::string& url,
                                const WebKit::NavigationStarter& starter)
{
    // Whatever the view's media setting (which lets a page's media play inline), a movie that
    // covers the application is a page's to start only on a person's touch of that page.
    auto asker = std::const_pointer_cast<WebKit::WebFrame>(starter.frame.lock());
    WebKit::WebFrame& touched = asker ? *asker : frame;
    if (touched.consumeTransientActivation())
        return true;
    logRefusedOpening("playing the movie at " + url.substr(0, 80) + " full screen");
    return false;
}

void WebView::logOncePerPage(std::string_view kind, const std::string& line)
{
    m_mainFrame->logOncePerPage(kind, line);
}

// What the frames tell the view.

bool WebView::frameShouldStartLoad(WebKit::WebFrame& frame, const Foundation::URLRequestPtr& request,
                                   WebKit::NavigationType type, const WebKit::NavigationStarter& starter)
{
    auto keep = weakSelf<WebView>().lock();
    auto asker = std::const_pointer_cast<WebKit::WebFrame>(starter.frame.lock());
    // A child frame's page moves the main frame only by asking for a new window or setting the top
    // window's location, which a frame of another origin may do only on a touch of its own: a click
    // of that frame, offered as one. Let load, it is that touch's one opening.
    const bool byChildFrame = frame.isMainFrame() && asker && !asker->isMainFrame();
    bool allowed = true;
    if (auto delegate = m_delegate.lock()) {
        // The delegate may load something else from inside its answer: each offer keeps its own.
        auto outer = std::exchange(
            m_offered, Offered{request, m_mainFrame->isStartedByOwnMainPage(starter), frame.isMainFrame(),
                               byChildFrame, asker ? asker : frame.weakSelf<WebKit::WebFrame>().lock()});
        allowed = delegate->webViewShouldStartLoadWithRequest(
            *this, request, byChildFrame ? WebKit::NavigationType::LinkClicked : type);
        m_offered = std::move(outer);
    }
    if (allowed && byChildFrame)
        asker->consumeTransientActivation();
    return allowed;
}

void WebView::frameDidStartLoad(WebKit::WebFrame&)
{
    auto keep = weakSelf<WebView>().lock();
    if (auto delegate = m_delegate.lock())
        delegate->webViewDidStartLoad(*this);
}

void WebView::frameDidFinishLoad(WebKit::WebFrame&)
{
    auto keep = weakSelf<WebView>().lock();
    if (auto delegate = m_delegate.lock())
        delegate->webViewDidFinishLoad(*this);
}

void WebView::frameDidFailLoad(WebKit::WebFrame& frame, const Foundation::ErrorPtr& error)
{
    auto keep = weakSelf<WebView>().lock();
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    // A child frame's failed load is the frame's own: the delegate hears that load end, as it
    // heard it start, and only the main frame's failure as the page's.
    if (frame.isMainFrame())
        delegate->webViewDidFailLoadWithError(*this, error);
    else
        delegate->webViewDidFinishLoad(*this);
}

void WebView::frameDidFailBeforeLoad(WebKit::WebFrame& frame, const Foundation::ErrorPtr& error, bool offered)
{
    if (frame.isMainFrame()) {
        frameDidFailLoad(frame, error);
        return;
    }
    // A child frame's navigation the frame could not start (an address nothing here loads):
    // a delegate that let it start hears it start and end, so a count of its offers or of its
    // starts comes back even; one it never heard of tells it nothing.
    auto keep = weakSelf<WebView>().lock();
    auto delegate = offered ? m_delegate.lock() : nullptr;
    if (!delegate)
        return;
    delegate->webViewDidStartLoad(*this);
    if ((delegate = m_delegate.lock()))
        delegate->webViewDidFinishLoad(*this);
}

void WebView::framePlaysMovie(WebKit::WebFrame&, const std::string& url)
{
    auto address = Foundation::URL::fromString(url);
    if (!address)
        return;
    endMovie();
    auto player = MediaPlayer::MoviePlayerController::create(*address);
    // The full-screen player covers the whole screen, status bar included.
    auto window = std::make_shared<Window>(Screen::mainScreen()->bounds());
    window->setWindowLevel(WindowLevelStatusBar + 1);
    auto picture = player->view();
    picture->setFrame(window->bounds());
    window->addSubview(picture);
    window->setHidden(false);
    auto& center = Foundation::NotificationCenter::defaultCenter();
    m_movie.finished =
        center.addObserver(MediaPlayer::MoviePlayerPlaybackDidFinishNotification, Foundation::Value(player),
                           [weak = weakSelf<WebView>()](const Foundation::Notification&) {
                               if (auto self = weak.lock())
                                   self->endMovie();
                           });
    m_movie.player = player;
    m_movie.window = window;
    player->setFullscreen(true, false);
    player->play();
    center.post(MediaPlayer::InlineMoviePlayerDidEnterFullscreenNotification, Foundation::Value(player));
}

void WebView::endMovie()
{
    Movie movie = std::exchange(m_movie, {});
    if (!movie.player)
        return;
    movie.finished.remove();
    if (movie.player->playbackState() != MediaPlayer::MoviePlaybackState::Stopped)
        movie.player->stop();
    movie.player->setFullscreen(false, false);
    Foundation::NotificationCenter::defaultCenter().post(
        MediaPlayer::InlineMoviePlayerDidExitFullscreenNotification, Foundation::Value(movie.player));
    if (auto picture = movie.player->view(); picture->superview() == movie.window)
        picture->removeFromSuperview();
    movie.window->setHidden(true);
}

void WebView::frameDidCommitPage(WebKit::WebFrame& frame)
{
    if (!frame.isMainFrame())
        return;
    // A new page (which starts without a touch of the one before).
    m_scrollAsked.reset();
    m_scrollView->setContentOffset({0, 0});
    // The field being typed into went with the old page.
    if (m_documentView->isFirstResponder())
        m_documentView->resignFirstResponder();
    pageChanged();
}

void WebView::frameDidStopForGood(WebKit::WebFrame& frame, const std::string& reason)
{
    auto keep = weakSelf<WebView>().lock();
    if (auto delegate = m_delegate.lock(); delegate && frame.isMainFrame())
        delegate->webViewDidStopPage(*this, reason);
}

void WebView::frameNeedsDisplay(WebKit::WebFrame& frame)
{
    if (frame.isMainFrame())
        pageChanged();
}

CoreGraphics::Point WebView::frameScrollPosition(const WebKit::WebFrame& frame) const
{
    if (!frame.isMainFrame())
        return {};
    return m_scrollAsked.value_or(m_scrollView->contentOffset());
}

void WebView::frameScrollsTo(WebKit::WebFrame& frame, CoreGraphics::Point position)
{
    if (!frame.isMainFrame())
        return;
    // Within the page, as browsers keep it: no further than its end shows at the view's end.
    Size content = frame.page() ? frame.page()->layout().contentSize() : Size{};
    Size view = bounds().size;
    position.x = std::clamp(position.x, CoreGraphics::Float(0),
                            std::max<CoreGraphics::Float>(0, content.width - view.width));
    position.y = std::clamp(position.y, CoreGraphics::Float(0),
                            std::max<CoreGraphics::Float>(0, content.height - view.height));
    bool pending = m_scrollAsked.has_value();
    m_scrollAsked = position;
    if (pending)
        return;
    // The scroll view moves (and tells its delegate) on the next turn, outside the page's script.
    Dispatch::Queue::main().async([weak = weakSelf<WebView>()] {
        auto view = weak.lock();
        if (!view || !view->m_scrollAsked)
            return;
        auto to = *std::exchange(view->m_scrollAsked, std::nullopt);
        view->m_scrollView->setContentOffset(to);
    });
}

bool WebView::frameIsShown(const WebKit::WebFrame&) const
{
    if (!window())
        return false;
    for (const View* view = this; view; view = view->superview().get())
        if (view->isHidden())
            return false;
    return true;
}

bool WebView::frameMayPlayMedia(WebKit::WebFrame& frame)
{
    return !m_mediaPlaybackRequiresUserAction || frame.hasTransientActivation();
}

WebKit::PageSettings WebView::pageSettings(const WebKit::WebFrame& frame) const
{
    WebKit::PageSettings settings;
    settings.userAgent = userAgent();
    settings.viewport = bounds().size;
    auto screen = Screen::mainScreen();
    settings.screen = screen->bounds().size;
    settings.devicePixelRatio = screen->scale();
    settings.orientation = degreesOf(Application::sharedApplication()->statusBarOrientation());
    settings.limits = m_pageLimits;
    if (frame.isMainFrame())
        settings.markupSourceAddress = m_markupSourceAddress;
    return settings;
}

void WebView::pageChanged()
{
    setNeedsLayout();
    m_documentView->setNeedsDisplay();
}

// Geometry.

void WebView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    viewportChanged();
}

void WebView::setBounds(const Rect& bounds)
{
    View::setBounds(bounds);
    viewportChanged();
}

void WebView::viewportChanged()
{
    Size size = bounds().size;
    if (size == m_viewport)
        return;
    m_viewport = size;
    if (auto page = m_mainFrame->page())
        page->setViewport(size);
    pageChanged();
}

void WebView::layoutSubviews()
{
    Rect inside = bounds();
    m_scrollView->setFrame({{0, 0}, inside.size});
    Size content;
    if (auto page = m_mainFrame->page())
        content = page->layout().contentSize();
    m_scrollView->setContentSize(content);
    m_documentView->setFrame(
        {{0, 0}, {std::max(content.width, inside.size.width), std::max(content.height, inside.size.height)}});
}

View::Size WebView::sizeThatFits(Size) const
{
    Size size = bounds().size;
    if (auto page = m_mainFrame->page()) {
        Size content = page->layout().contentSize();
        size = {std::max(size.width, content.width), std::max(size.height, content.height)};
    }
    return size;
}

std::optional<View::Rect> WebView::rectOfLink(std::string_view text) const
{
    auto page = m_mainFrame->page();
    if (!page)
        return std::nullopt;
    for (auto* link : page->document().elementsByTagName("a")) {
        if (link->textContent().find(text) == std::string::npos)
            continue;
        if (auto rect = rectOfElement(*link))
            return rect;
    }
    return std::nullopt;
}

std::optional<View::Rect> WebView::rectOfElement(const WebKit::Element& element) const
{
    auto page = m_mainFrame->page();
    auto rect = page ? page->layout().frameOf(element) : std::nullopt;
    if (!rect)
        return std::nullopt;
    return m_documentView->convertRectToView(*rect, std::const_pointer_cast<View>(self<View>()));
}

void WebView::describe(Foundation::Dictionary& facts) const
{
    View::describe(facts);
    auto page = m_mainFrame->page();
    facts.set("url", page ? page->document().url() : std::string());
    facts.set("title", page ? page->document().title() : std::string());
}

} // namespace UIKit
