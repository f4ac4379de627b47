#include "sdk/cadrelle/CdBrowserView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerTypes.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/runtime/Messages.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Loader.h"
#include "sdk/cadrelle/CdBundledImages.h"
#include "sdk/cadrelle/detail/CdScreen.h"

#include <charconv>
#include <cmath>

namespace {

constexpr UIKit::ViewAutoresizing FlexibleMargins =
    UIKit::ViewAutoresizingFlexibleLeftMargin | UIKit::ViewAutoresizingFlexibleRightMargin |
    UIKit::ViewAutoresizingFlexibleTopMargin | UIKit::ViewAutoresizingFlexibleBottomMargin;
constexpr UIKit::ViewAutoresizing FlexibleSize =
    UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight;

constexpr CoreGraphics::Float ButtonWidth = 27;
constexpr CoreGraphics::Float ButtonHeight = 25;
// How far above the browser's bottom edge the buttons' tops sit.
constexpr CoreGraphics::Float ButtonRise = 38;

// The system version as major and minor numbers ("4.3.1" gives {4, 3}).
std::pair<int, int> systemVersion()
{
    const std::string text = UIKit::Device::currentDevice()->systemVersion();
    int major = 0, minor = 0;
    const char* end = text.data() + text.size();
    auto parsed = std::from_chars(text.data(), end, major);
    if (parsed.ptr != end && *parsed.ptr == '.')
        std::from_chars(parsed.ptr + 1, end, minor);
    return {major, minor};
}

std::string storeHost()
{
    return StoreKit::Store.webHost;
}

bool isWebAddress(const Foundation::URL& url)
{
    const std::string scheme = Foundation::lowercase(url.scheme().value_or(""));
    return scheme == "http" || scheme == "https";
}

std::shared_ptr<UIKit::View> playerView(const Foundation::Notification& notification)
{
    auto player = std::dynamic_pointer_cast<MediaPlayer::MoviePlayerController>(notification.object.object());
    return player ? player->view() : nullptr;
}

} // namespace

CdBrowserView::CdBrowserView(const CoreGraphics::Rect& frame) : Named(frame) {}

CdBrowserView::~CdBrowserView()
{
    stopObserving();
    if (m_closeTimer)
        m_closeTimer->invalidate();
    if (m_cdWebView) {
        m_cdWebView->setDelegate({});
        m_cdWebView->stopLoading();
        m_cdWebView->removeFromSuperview();
    }
}

void CdBrowserView::didCreate()
{
    Named::didCreate();
    const CoreGraphics::Float width = frame().width();
    const CoreGraphics::Float height = frame().height();
    setAutoresizingMask(FlexibleSize);
    setAutoresizesSubviews(true);

    m_cdWebView =
        Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, width, height - ToolbarHeight});
    m_cdWebView->setAutoresizingMask(FlexibleSize);
    m_cdWebView->setBackgroundColor(UIKit::Color::whiteColor());
    if (UIKit::Device::currentDevice()->systemMajorVersion() >= 4) {
        m_cdWebView->setAllowsInlineMediaPlayback(true);
        m_cdWebView->setMediaPlaybackRequiresUserAction(true);
    }
    m_cdWebView->setDelegate(weakSelf<CdBrowserView>());
    addSubview(m_cdWebView);

    m_toolbar = Foundation::Object::create<UIKit::Toolbar>(
        CoreGraphics::Rect{0, height - ToolbarHeight, width, ToolbarHeight});
    m_toolbar->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth | FlexibleMargins);
    m_toolbar->setTintColor(UIKit::Color::colorWithRed(30 / 255.0, 30 / 255.0, 30 / 255.0, 1));
    m_toolbar->setOpaque(true);
    addSubview(m_toolbar);

    m_backButton = makeButton(1, "cd_back", &CdBrowserView::back);
    m_forwardButton = makeButton(50, "cd_forward", &CdBrowserView::forward);
    m_refreshButton = makeButton(100, "cd_refresh", &CdBrowserView::refresh);
    m_closeButton = makeButton(width - 50, "cd_close", &CdBrowserView::closeButtonPressed);
    startObserving();
}

std::shared_ptr<UIKit::Button> CdBrowserView::makeButton(CoreGraphics::Float x, const char* image,
                                                         void (CdBrowserView::*action)())
{
    auto button = UIKit::Button::buttonWithType(UIKit::ButtonType::Custom);
    button->setFrame({x, frame().height() - ButtonRise, ButtonWidth, ButtonHeight});
    button->setAutoresizingMask(FlexibleMargins);
    // A missing image leaves an empty button that still acts.
    button->setImage(CdBundledImages::imageNamed(image), UIKit::ControlStateNormal);
    button->addTarget(weakSelf<CdBrowserView>(),
                      Runtime::actionOf<CdBrowserView>(
                          [action](CdBrowserView& browser, const std::shared_ptr<Foundation::Object>&) {
                              (browser.*action)();
                          }),
                      UIKit::ControlEventTouchUpInside);
    addSubview(button);
    return button;
}

void CdBrowserView::startObserving()
{
    auto& center = Foundation::NotificationCenter::defaultCenter();
    auto weak = weakSelf<CdBrowserView>();
    auto call = [weak](void (CdBrowserView::*method)()) {
        return [weak, method](const Foundation::Notification&) {
            if (auto self = weak.lock())
                ((*self).*method)();
        };
    };
    auto pass = [weak](void (CdBrowserView::*method)(const Foundation::Notification&)) {
        return [weak, method](const Foundation::Notification& notification) {
            if (auto self = weak.lock())
                ((*self).*method)(notification);
        };
    };
    UIKit::Device::currentDevice()->beginGeneratingDeviceOrientationNotifications();
    m_observingDevice = true;
    m_observers.push_back(center.addObserver(UIKit::DeviceOrientationDidChangeNotification, {},
                                             call(&CdBrowserView::didRotate)));
    m_observers.push_back(center.addObserver(UIKit::ApplicationDidChangeStatusBarOrientationNotification, {},
                                             call(&CdBrowserView::didChangeStatusBarOrientation)));

    const auto version = systemVersion();
    const char* enter = nullptr;
    const char* exit = nullptr;
    if (version >= std::pair{4, 3}) {
        enter = MediaPlayer::InlineMoviePlayerDidEnterFullscreenNotification;
        exit = MediaPlayer::InlineMoviePlayerDidExitFullscreenNotification;
    } else if (version == std::pair{4, 2}) {
        // The names that system version posted, misspelt as it spelt them.
        enter = "UIMoviePlayerControllerDidEnterFullcreenNotification";
        exit = "UIMoviePlayerControllerDidExitFullcreenNotification";
    }
    if (enter) {
        m_observers.push_back(center.addObserver(enter, {}, pass(&CdBrowserView::videofullScreen)));
        m_observers.push_back(center.addObserver(exit, {}, pass(&CdBrowserView::videoExit)));
    }
}

void CdBrowserView::stopObserving()
{
    m_observers.clear();
    if (std::exchange(m_observingDevice, false))
        UIKit::Device::currentDevice()->endGeneratingDeviceOrientationNotifications();
}

void CdBrowserView::loadUrl(const Foundation::URL& url)
{
    Foundation::checkMainThread();
    // The browser opens for the user who tapped the ad: the address it was given may hand over
    // to the system (a store link) as a tap on a page would.
    m_cdWebView->notifyUserActivation();
    m_cdWebView->loadRequest(Foundation::URLRequest::requestWithURL(url));
}

void CdBrowserView::back()
{
    if (m_cdWebView->canGoBack())
        m_cdWebView->goBack();
}

void CdBrowserView::forward()
{
    if (m_cdWebView->canGoForward())
        m_cdWebView->goForward();
}

void CdBrowserView::refresh()
{
    m_cdWebView->reload();
}

void CdBrowserView::closeButtonPressed()
{
    m_cdWebView->stopLoading();
    done(false);
}

void CdBrowserView::done(bool dontRefresh)
{
    // A browser closes once: a hand-over's timer and a failed load may both try.
    if (std::exchange(m_finished, true))
        return;
    stopObserving();
    if (m_closeTimer)
        m_closeTimer->invalidate();
    if (auto delegate = m_delegate.lock())
        delegate->cdBrowserViewDidFinish(*this, dontRefresh);
}

bool CdBrowserView::webViewShouldStartLoadWithRequest(UIKit::WebView& webView,
                                                      const Foundation::URLRequestPtr& request,
                                                      UIKit::WebViewNavigationType)
{
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    if (!url)
        return true;
    m_cdBrowserUrlStr = url->absoluteString();
    const std::string& address = m_cdBrowserUrlStr;
    const std::string store = storeHost();
    auto* application = UIKit::Application::sharedApplication().get();

    if (Foundation::hasPrefix(address, "sms:") || Foundation::hasPrefix(address, "tel:") ||
        Foundation::hasPrefix(address, "mailto:")) {
        // This web view shows web pages only: the hand-over to the messaging, telephone or mail
        // application is made here, for the user who touched the page.
        if (!webView.consumeTransientActivation("leaving the page for " + address))
            return false;
        application->openURL(*url);
        auto weak = weakSelf<CdBrowserView>();
        m_closeTimer = Foundation::Timer::scheduled(HandOverCloseDelay, false, [weak](Foundation::Timer&) {
            if (auto self = weak.lock())
                self->done(false);
        });
        return false;
    }
    if (Foundation::hasPrefix(address, "itms-apps://" + store) ||
        Foundation::hasPrefix(address, "itms-appss://" + store)) {
        if (!webView.consumeTransientActivation("opening the store at " + address))
            return false;
        done(true);
        application->openURL(*url);
        return false;
    }
    if (Foundation::containsString(address, store)) {
        if (!webView.consumeTransientActivation("following " + address + " to the store"))
            return false;
        done(true);
        openReferralURL(*url);
        return false;
    }
    return true;
}

void CdBrowserView::webViewDidStartLoad(UIKit::WebView&)
{
    didChangeStatusBarOrientation();
}

void CdBrowserView::webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error)
{
    const long code = error ? error->code() : 0;
    // A movie the platform plays full screen over the browser is no failed page.
    if (code == WebKit::WebKitErrorPlugInWillHandleLoad)
        return;
    auto last = Foundation::URL::fromString(m_cdBrowserUrlStr);
    if (code == -999 || code == 102) {
        std::optional<std::string> host = last ? last->host() : std::nullopt;
        if (!host || !Foundation::containsString(*host, "itms-app"))
            return;
    }
    done(false);
    // Handing the address to the system leaves the application: only for the user who touched
    // the page (the browser's first address carries the tap on the ad). The refusal is logged
    // once for the page. (A frame of the page that fails is its own: the web view never tells it.)
    auto application = UIKit::Application::sharedApplication();
    if (last && application->canOpenURL(*last) &&
        webView.consumeTransientActivation("handing " + m_cdBrowserUrlStr.substr(0, 80) + " to the system"))
        application->openURL(*last);
}

void CdBrowserView::openReferralURL(const Foundation::URL& url)
{
    auto request = Foundation::MutableURLRequest::create(url);
    request->setBodyLimit(ReferralBodyLimit);
    request->setTotalTimeLimit(ReferralTimeLimit);
    if (m_referral)
        m_referral->cancel();
    m_itunesURL.reset();
    m_referral = Foundation::URLConnection::create(request, self<CdBrowserView>());
}

bool CdBrowserView::reached(const std::optional<Foundation::URL>& url)
{
    if (!url)
        return false;
    m_itunesURL = url;
    const std::string host = Foundation::lowercase(url->host().value_or(""));
    return host.ends_with(storeHost());
}

Foundation::URLRequestPtr CdBrowserView::willSendRequest(const Foundation::URLConnectionPtr& connection,
                                                         const Foundation::URLRequestPtr& request,
                                                         const Foundation::URLResponsePtr& redirectResponse)
{
    if (!redirectResponse || !request)
        return request;
    if (reached(request->url())) {
        connection->cancel();
        finishReferral();
        return nullptr;
    }
    return request;
}

void CdBrowserView::didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                                       const Foundation::URLResponsePtr& response)
{
    if (response && reached(response->url())) {
        connection->cancel();
        finishReferral();
    }
}

void CdBrowserView::didFinishLoading(const Foundation::URLConnectionPtr&)
{
    finishReferral();
}

void CdBrowserView::finishReferral()
{
    m_referral = nullptr;
    if (!m_itunesURL)
        return;
    auto application = UIKit::Application::sharedApplication();
    const std::string host = Foundation::lowercase(m_itunesURL->host().value_or(""));
    if (!Foundation::containsString(host, storeHost())) {
        // Where a tracking link ends is the server's to say: only a web address leaves for the
        // system's browser.
        if (isWebAddress(*m_itunesURL))
            application->openURL(*m_itunesURL);
        return;
    }
    if (auto store =
            Foundation::URL::fromString("itms-apps://" + storeHost() + m_itunesURL->percentEncodedPath()))
        application->openURL(*store);
}

void CdBrowserView::didRotate()
{
    CoreGraphics::Rect moved = frame();
    moved.origin = {0, 0};
    setFrame(moved);
}

void CdBrowserView::didChangeStatusBarOrientation()
{
    std::shared_ptr<UIKit::Window> host = CdScreen::hostWindow(*this);
    if (!host)
        return;
    CdScreen::StatusBarLayout layout{0, host->bounds()};
    const bool controllerBased = Foundation::Bundle::mainBundle()
                                     ->objectForInfoDictionaryKey("UIViewControllerBasedStatusBarAppearance")
                                     .boolValue();
    if (!controllerBased)
        layout = CdScreen::underStatusBar(host->bounds());
    setTransform(CoreGraphics::AffineTransform::rotation(layout.rotation));
    setFrame(layout.area);
}

void CdBrowserView::videofullScreen(const Foundation::Notification& notification)
{
    auto view = playerView(notification);
    if (view && view->superview().get() != this)
        addSubview(view);
}

void CdBrowserView::videoExit(const Foundation::Notification& notification)
{
    auto view = playerView(notification);
    if (view && view->superview().get() == this)
        view->removeFromSuperview();
}
