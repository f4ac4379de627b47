#include "sdk/cadrelle/CdAdView.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/media/MoviePlayerTypes.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLError.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/FrameHost.h"
#include "platform/webkit/Loader.h"
#include "platform/webkit/ScriptLiteral.h"
#include "sdk/cadrelle/CadrelleAd.h"
#include "sdk/cadrelle/CdAdViewController.h"
#include "sdk/cadrelle/CdInjectedScripts.h"
#include "sdk/cadrelle/CdJavascriptBridge.h"
#include "sdk/cadrelle/CdLog.h"
#include "sdk/cadrelle/CdUtils.h"
#include "sdk/cadrelle/detail/CdAdMedia.h"
#include "sdk/cadrelle/detail/CdAdReloadCycle.h"
#include "sdk/cadrelle/detail/CdAdStates.h"
#include "sdk/cadrelle/detail/CdScreen.h"

#include <algorithm>
#include <numbers>

namespace {

using namespace CdScreen;

constexpr UIKit::ViewAutoresizing AdFlexibleSize =
    UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight;
// The ad request reports to the view only while it lives: a dropped banner goes at once, and
// its destructor cancels the request.
class RequestForwarder : public Foundation::URLConnectionDelegate {
public:
    explicit RequestForwarder(std::weak_ptr<CdAdView> view) : m_view(std::move(view)) {}

    void didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                            const Foundation::URLResponsePtr& response) override
    {
        if (auto view = m_view.lock())
            view->didReceiveResponse(connection, response);
    }
    void didReceiveData(const Foundation::URLConnectionPtr& connection, const Foundation::Data& data) override
    {
        if (auto view = m_view.lock())
            view->didReceiveData(connection, data);
    }
    void didFailWithError(const Foundation::URLConnectionPtr& connection,
                          const Foundation::ErrorPtr& error) override
    {
        if (auto view = m_view.lock())
            view->didFailWithError(connection, error);
    }
    void didFinishLoading(const Foundation::URLConnectionPtr& connection) override
    {
        if (auto view = m_view.lock())
            view->didFinishLoading(connection);
    }

private:
    std::weak_ptr<CdAdView> m_view;
};

} // namespace

CdAdView::CdAdView(const CoreGraphics::Rect& frame)
    : Named(frame), m_states(std::make_unique<CdAdStates>(*this))
{
}

CdAdView::~CdAdView()
{
    clearNotifications();
    m_observers.clear();
    m_movieObservers.clear();
    if (m_reloadCycle)
        m_reloadCycle->stop();
    if (m_connection)
        m_connection->cancel();
    if (m_cdWebView) {
        m_cdWebView->setDelegate({});
        m_cdWebView->stopLoading();
    }
}

void CdAdView::didCreate()
{
    Named::didCreate();
    auto& center = Foundation::NotificationCenter::defaultCenter();
    auto weak = weakSelf<CdAdView>();
    auto call = [weak](void (CdAdView::*method)()) {
        return [weak, method](const Foundation::Notification&) {
            if (auto self = weak.lock())
                ((*self).*method)();
        };
    };
    UIKit::Device::currentDevice()->beginGeneratingDeviceOrientationNotifications();
    m_generatingOrientation = true;
    m_rotationObserver =
        center.addObserver(UIKit::DeviceOrientationDidChangeNotification, {}, call(&CdAdView::didRotate));
    m_observers.push_back(center.addObserver(UIKit::ApplicationDidChangeStatusBarOrientationNotification, {},
                                             call(&CdAdView::didChangeStatusBarOrientation)));
    m_observers.push_back(center.addObserver(UIKit::ApplicationDidBecomeActiveNotification, {},
                                             call(&CdAdView::applicationDidBecomeActive)));
    m_observers.push_back(center.addObserver(UIKit::ApplicationWillResignActiveNotification, {},
                                             call(&CdAdView::applicationWillResignActive)));
    m_observers.push_back(center.addObserver(UIKit::ApplicationDidEnterBackgroundNotification, {},
                                             call(&CdAdView::applicationWillResignActive)));
    m_observers.push_back(center.addObserver(UIKit::ApplicationWillEnterForegroundNotification, {},
                                             call(&CdAdView::applicationDidBecomeActive)));

    // The controller attaches itself after creation (setCdAdViewController), with the required
    // size if it was given one.
    const bool tablet = isTablet();
    m_adWidth = tablet ? 768 : 320;
    m_adHeight = tablet ? 90 : 50;

    m_media = Foundation::Object::create<CdAdMedia>(weak);
    m_reloadCycle = Foundation::Object::create<CdAdReloadCycle>(weak);
    initWebView();
    m_error.clear();
    m_cdJavascriptBridge = std::make_shared<CdJavascriptBridge>();
    m_cdJavascriptBridge->setBridgeDelegate(weak);
    m_isExpanded = false;
    m_currentState = 0;
    m_loadBalance = 0;
}

void CdAdView::setCdAdViewController(std::weak_ptr<CdAdViewController> controller)
{
    m_cdAdViewController = std::move(controller);
    auto attached = cdAdViewController();
    if (!attached)
        return;
    if (attached->requiredWidth() > 0)
        m_adWidth = attached->requiredWidth();
    if (attached->requiredHeight() > 0)
        m_adHeight = attached->requiredHeight();
}

void CdAdView::tell(void (CadrelleAdDelegate::*callback)()) const
{
    if (auto controller = cdAdViewController())
        if (auto root = controller->rootView())
            root->tell(callback);
}

bool CdAdView::reloadingIsOn() const
{
    return m_reloadCycle->reloadingIsOn();
}

void CdAdView::startReloadTimer(double seconds)
{
    m_reloadCycle->startTimer(seconds);
}

void CdAdView::initWebView()
{
    CoreGraphics::Rect frame{0, 0, m_adWidth, m_adHeight};
    if (m_cdWebView) {
        frame = m_cdWebView->frame();
        m_cdWebView->setDelegate({});
        m_cdWebView->stopLoading();
        m_cdWebView->removeFromSuperview();
        m_cdWebView = nullptr;
    }
    auto controller = cdAdViewController();
    const CdAdType type = controller ? controller->cdAdType() : 0;
    m_cdWebView = Foundation::Object::create<UIKit::WebView>(frame);
    if (type == CdAdTypeFullScreen) {
        m_cdWebView->setAutoresizingMask(AdFlexibleSize);
    } else {
        m_cdWebView->setOpaque(false);
        m_cdWebView->setBackgroundColor(UIKit::Color::clearColor());
        observeMovies();
    }
    m_cdWebView->setDelegate(weakSelf<CdAdView>());
    if (CdUtils::iOSVersion() > 3) {
        m_cdWebView->setAllowsInlineMediaPlayback(true);
        m_cdWebView->setMediaPlaybackRequiresUserAction(false);
    }
    if (const auto& scroll = m_cdWebView->scrollView())
        scroll->setScrollEnabled(false);
    m_cdWebView->setHidden(true);
    addSubview(m_cdWebView);
    m_wvFrame = m_cdWebView->frame();
}

void CdAdView::observeMovies()
{
    auto& center = Foundation::NotificationCenter::defaultCenter();
    auto weak = weakSelf<CdAdView>();
    auto pass = [weak](void (CdAdView::*method)(const Foundation::Notification&)) {
        return [weak, method](const Foundation::Notification& notification) {
            if (auto self = weak.lock())
                ((*self).*method)(notification);
        };
    };
    const bool current = CdUtils::iOSDoubleVersion() >= 4.3;
    // Systems before 4.3 posted the names misspelt.
    const char* enter = current ? MediaPlayer::InlineMoviePlayerDidEnterFullscreenNotification
                                : "UIMoviePlayerControllerDidEnterFullcreenNotification";
    const char* exit = current ? MediaPlayer::InlineMoviePlayerDidExitFullscreenNotification
                               : "UIMoviePlayerControllerDidExitFullcreenNotification";
    m_movieObservers.clear();
    m_movieObservers.push_back(center.addObserver(enter, {}, pass(&CdAdView::videofullScreen)));
    m_movieObservers.push_back(center.addObserver(exit, {}, pass(&CdAdView::videoExit)));
}

void CdAdView::loadUrl(const std::optional<Foundation::URL>& url)
{
    Foundation::checkMainThread();
    auto controller = cdAdViewController();
    if (controller && controller->cdAdType() == CdAdTypeFullScreen) {
        m_cdWebView->setFrame({0, 0, frame().width(), frame().height()});
        setAutoresizingMask(AdFlexibleSize);
        m_cdWebView->setAutoresizingMask(AdFlexibleSize);
        setAutoresizesSubviews(true);
    }
    m_baseUrl = url;
    m_didFail = false;
    m_failureTold = false;
    if (!url)
        return;
    auto request = Foundation::MutableURLRequest::create(*url);
    std::string agent = m_cdWebView->stringByEvaluatingJavaScriptFromString("navigator.userAgent");
    request->setValue(agent.empty() ? UIKit::WebView::userAgent() : agent, "User-Agent");
    request->setBodyLimit(AdBodyLimit);
    request->setTotalTimeLimit(AdTimeLimit);
    // One ad request at a time: a reload replaces a request still running.
    if (m_connection)
        m_connection->cancel();
    m_httpResponseData.clear();
    m_httpResponseLength = 0;
    m_connection =
        Foundation::URLConnection::create(request, std::make_shared<RequestForwarder>(weakSelf<CdAdView>()));
}

void CdAdView::clearWebView()
{
    if (m_cdWebView)
        m_cdWebView->loadHTMLString("", std::nullopt);
}

bool CdAdView::takeFailure()
{
    return !std::exchange(m_failureTold, true);
}

void CdAdView::adFailed(bool retry)
{
    // One failure per ad load: a page whose frames keep failing (going to addresses no frame can
    // load) would otherwise report one, and close or stop something, for each attempt.
    if (!takeFailure())
        return;
    tell(&CadrelleAdDelegate::CdAdFailed);
    auto controller = cdAdViewController();
    if (!controller)
        return;
    if (controller->cdAdType() == CdAdTypeFullScreen) {
        controller->closeFullScreen();
    } else if (m_isExpanded) {
        controller->closeExpandedAdView();
    } else {
        setCdTimer(nullptr);
        if (retry && reloadingIsOn())
            startReloadTimer(controller->cdReload());
    }
}

void CdAdView::didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                                  const Foundation::URLResponsePtr& response)
{
    if (connection != m_connection)
        return;
    auto keep = self<CdAdView>();
    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
    if (http && http->statusCode() == 200) {
        m_httpResponseData.clear();
        m_httpResponseLength = 0;
        return;
    }
    m_didFail = true;
    adFailed(true);
}

void CdAdView::didReceiveData(const Foundation::URLConnectionPtr& connection, const Foundation::Data& data)
{
    if (connection != m_connection || m_didFail)
        return;
    m_httpResponseData.append(data);
    m_httpResponseLength += static_cast<int64_t>(data.length());
}

void CdAdView::didFailWithError(const Foundation::URLConnectionPtr& connection, const Foundation::ErrorPtr&)
{
    if (connection != m_connection)
        return;
    auto keep = self<CdAdView>();
    m_connection = nullptr;
    m_httpResponseData = {};
    m_httpResponseLength = 0;
    m_didFail = true;
    adFailed(true);
}

void CdAdView::didFinishLoading(const Foundation::URLConnectionPtr& connection)
{
    if (connection != m_connection)
        return;
    auto keep = self<CdAdView>();
    m_connection = nullptr;
    if (!m_didFail)
        assemblePage();
    m_httpResponseData = {};
    m_httpResponseLength = 0;
}

void CdAdView::assemblePage()
{
    std::string_view text = m_httpResponseData.view();
    if (!Foundation::isValidUTF8(text))
        text = {};
    std::string page = "<html><head></head><body id=\"cdBody\">";
    for (std::string_view script : {CdInjectedScripts::ormmaViewBridge(), CdInjectedScripts::ormmaInterface(),
                                    CdInjectedScripts::mraidBridge(), CdInjectedScripts::mraidInterface()})
        page += script;
    page += text;
    page += "</body></html>";
    initWebView();
    // The old web view's loads still counted (a frame of the last ad) never end now: counted on,
    // they would keep the new page's ready sequence, and every reload after it, from running.
    m_loadBalance = 0;
    m_pageMadeReady = false;
    m_pageStopTold = false;
    m_cdWebView->loadData(Foundation::Data::fromString(page), "text/html", "UTF-8", m_baseUrl);
}

bool CdAdView::webViewShouldStartLoadWithRequest(UIKit::WebView& webView,
                                                 const Foundation::URLRequestPtr& request,
                                                 UIKit::WebViewNavigationType navigationType)
{
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    if (!url)
        return false;
    auto keep = self<CdAdView>();
    auto controller = cdAdViewController();
    // A command URL never loads, whatever its command answered: a load of it would fail and
    // fail the ad. Only a command the page had the right to send may close a hidden full-screen ad.
    using Taken = CdJavascriptBridge::Taken;
    const Taken taken = m_cdJavascriptBridge ? m_cdJavascriptBridge->processURL(request, webView) : Taken::No;
    if (taken != Taken::No) {
        if (taken == Taken::Yes && controller && controller->cdAdType() == CdAdTypeFullScreen &&
            m_currentState == -1)
            controller->closeFullScreen();
        return false;
    }
    // The skip word closes a full-screen ad when its page goes there, not when a frame in it
    // does: where a frame goes is the frame's own business.
    if (url->absoluteString().ends_with("cadrelle-skip")) {
        if (controller && webView.isMainFrameNavigation(request))
            controller->closeFullScreen();
        return false;
    }
    if (navigationType != UIKit::WebViewNavigationType::LinkClicked) {
        ++m_loadBalance;
        return true;
    }
    // A tapped link leaves the ad for the kit's browser: only for the user who touched the ad,
    // once per touch.
    if (webView.consumeTransientActivation("opening " + url->absoluteString() + " in the in-app browser"))
        openBrowser(*url);
    return false;
}

void CdAdView::webViewDidStartLoad(UIKit::WebView&)
{
    auto controller = cdAdViewController();
    if (controller && controller->cdAdType() == CdAdTypeFullScreen)
        didChangeStatusBarOrientation();
}

void CdAdView::webViewDidFinishLoad(UIKit::WebView& webView)
{
    if (--m_loadBalance != 0)
        return;
    if (!isInSuperview(*this))
        return;
    auto controller = cdAdViewController();
    if (!controller)
        return;
    // The page is made ready once per ad load: frames the page keeps starting and finishing
    // bring the count back to 0 each time, and would otherwise tell the ad received again,
    // restart the reload timer (so the ad never reloads) and put an expanded ad back to default.
    if (std::exchange(m_pageMadeReady, true))
        return;
    auto keep = self<CdAdView>();
    readySequence(webView, *controller);
}

void CdAdView::readySequence(UIKit::WebView& webView, CdAdViewController& controller)
{
    if (m_isExpanded) {
        m_states->expandedCopyReady(webView);
        return;
    }
    const CdAdType type = controller.cdAdType();
    const CoreGraphics::Rect screen = mainScreenBounds();
    for (const char* script : {"window.ormmaview.fireReadyEvent();", "window.mraidbridge.fireReadyEvent();",
                               "window.mraidbridge.fireChangeEvent({ state: 'default' });",
                               "window.mraidbridge.fireChangeEvent({ viewable: 'true' });",
                               "window.ormmaview.fireChangeEvent({ viewable: 'true' });"})
        webView.stringByEvaluatingJavaScriptFromString(script);
    webView.stringByEvaluatingJavaScriptFromString(
        type == CdAdTypeFullScreen ? "window.mraidbridge.fireChangeEvent({ placementType: 'interstitial' });"
                                   : "window.mraidbridge.fireChangeEvent({ placementType: 'inline' });");
    webView.stringByEvaluatingJavaScriptFromString(
        Foundation::format("window.mraidbridge.fireChangeEvent({screenSize: { width: %f, height: %f }});",
                           screen.width(), screen.height()));

    CoreGraphics::Point position{0, 0};
    if (type == CdAdTypeFullScreen) {
        m_wvFrame = rectAccordingToOrientation(screen);
    } else {
        if (type == CdAdTypeBanner || type == CdAdTypeRectangle) {
            const double width =
                Foundation::doubleValue(webView.stringByEvaluatingJavaScriptFromString("GetCdAdWidth();"));
            if (width > 0)
                m_adWidth = width;
            if (type == CdAdTypeRectangle)
                m_adWidth = 300;
            const double height =
                Foundation::doubleValue(webView.stringByEvaluatingJavaScriptFromString("GetCdAdHeight();"));
            if (height > 0)
                m_adHeight = height;
            if (type == CdAdTypeRectangle)
                m_adHeight = 250;
        }
        position = defaultAdSize().origin;
        m_wvFrame = {0, 0, m_adWidth, m_adHeight};
        webView.setFrame(m_wvFrame);
    }

    const char* network = CdNetwork::internetConnection() == CdNetwork::Cellular ? "cell" : "wifi";
    const CoreGraphics::Size maximum =
        controller.iPad() ? CoreGraphics::Size{768, 1024} : deviceScreenSize(false);
    const std::string state = Foundation::format(
        "{ state: 'default', network: '%@', size: { width: %f, height: %f }, maxSize: { width: %f, height: "
        "%f }, "
        "screenSize: { width: %f, height: %f }, defaultPosition: { x: %f, y: %f, width: %f, height: %f }, "
        "orientation: %i, supports: [ 'level-1', 'screen', 'size' ] }",
        network, m_adWidth, m_adHeight, maximum.width, maximum.height, maximum.width, maximum.height,
        position.x, position.y, m_adWidth, m_adHeight, currentOrientationDegree());
    webView.stringByEvaluatingJavaScriptFromString("window.ormmaview.fireChangeEvent( " + state + " );");
    webView.stringByEvaluatingJavaScriptFromString("window.ormmaview.fireChangeEvent({viewable:'false'});");

    for (const char* feature : {"sms", "tel", "calendar", "storePicture", "inlineVideo"})
        supportsChange(feature, webView);

    if (type == CdAdTypeFullScreen)
        setFrame(m_wvFrame);
    else if (auto parent = superview())
        setFrame(setupAlignment(parent->bounds(), m_wvFrame.size));
    webView.setHidden(false);

    // A page that hands out no client id leaves the device's one as it was.
    std::string cid = webView.stringByEvaluatingJavaScriptFromString("GetCdCid();");
    if (!cid.empty()) {
        controller.setCid(cid);
        if (const auto& board = controller.cdPasteboard()) {
            Foundation::Array items = board->items();
            if (!items.empty() && items[0].isDictionary()) {
                items[0].mutableDictionary().set("cadrelleCid", cid);
                board->setItems(items);
            }
        }
    }

    m_error = webView.stringByEvaluatingJavaScriptFromString("GetCdError();");
    bool keepAd = true;
    if (m_error == "OK") {
        tell(&CadrelleAdDelegate::CdAdReceived);
    } else if (m_error == "House Ad") {
        tell(&CadrelleAdDelegate::CdDefaultAdReceived);
    } else if (m_error == "Internal Error" || m_error == "Invalid Input") {
        if (takeFailure())
            tell(&CadrelleAdDelegate::CdAdFailed);
        keepAd = false;
    } else if (m_error == "Unknown AppID") {
        tell(&CadrelleAdDelegate::CdDefaultAdReceived);
        keepAd = false;
    }

    if (type != CdAdTypeFullScreen) {
        if (reloadingIsOn())
            startReloadTimer(controller.cdReload());
    } else if (keepAd) {
        setFrame(screen);
    } else {
        controller.closeFullScreen();
    }
}

void CdAdView::webViewDidFailLoadWithError(UIKit::WebView&, const Foundation::ErrorPtr& error)
{
    --m_loadBalance;
    const int64_t code = error ? error->code() : 0;
    if (code == 101 && error &&
        Foundation::containsString(error->userInfo()[Foundation::ErrorFailingURLStringKey].stringValue(),
                                   "ios-log"))
        return;
    // A movie the platform plays full screen is no failure of the page: the page stays.
    if (code == WebKit::WebKitErrorPlugInWillHandleLoad)
        return;
    auto keep = self<CdAdView>();
    if (std::optional<std::string> stopped = WebKit::pageStoppedReason(error)) {
        pageStopped(*stopped);
        return;
    }
    // A load cancelled by the page's own navigation (a page reloading itself is no new load of the
    // ad): the load that replaced it ends this one, as it counts in the balance.
    if (error && error->domain() == Foundation::URLErrorDomain && code == Foundation::URLErrorCancelled)
        return;
    adFailed(false);
}

void CdAdView::webViewDidStopPage(UIKit::WebView&, const std::string& reason)
{
    auto keep = self<CdAdView>();
    pageStopped(reason);
}

void CdAdView::pageStopped(const std::string& reason)
{
    // Told once a page (the load it ended fails naming it, then the stop itself comes).
    if (std::exchange(m_pageStopTold, true))
        return;
    CdLog("The ad's page was stopped: %@.", reason);
    // Before its ready sequence the ad load has told nothing: it fails. After it the ad told what
    // its page said, and its page stays as it was left until the next reload.
    if (!m_pageMadeReady)
        adFailed(false);
}

void CdAdView::supportsChange(const std::string& feature, UIKit::WebView& webView)
{
    const std::string name = Foundation::lowercase(feature);
    auto application = UIKit::Application::sharedApplication();
    bool supported = false;
    if (name == "calendar")
        supported = CdUtils::iOSVersion() > 3;
    else if (name == "sms" || name == "tel") {
        auto probe = Foundation::URL::fromString(name + ":" + ProbeNumber);
        supported = probe && application->canOpenURL(*probe);
    } else if (name == "inlinevideo")
        supported = CdUtils::iOSDoubleVersion() >= 4.0;
    else if (name == "storepicture")
        supported = CdUtils::iOSVersion() > 1;
    webView.stringByEvaluatingJavaScriptFromString("window.mraid.setSupportsFeature(" +
                                                   WebKit::scriptLiteral(feature) + ",'" +
                                                   (supported ? "true" : "false") + "');");
}

void CdAdView::openBrowser(const Foundation::URL& url)
{
    auto keep = self<CdAdView>();
    setCdTimer(nullptr);
    tell(&CadrelleAdDelegate::CdAdClicked);
    m_movieObservers.clear();
    if (auto controller = cdAdViewController())
        controller->showBrowser(url);
}

CoreGraphics::Rect CdAdView::setupAlignment(const CoreGraphics::Rect& container, CoreGraphics::Size) const
{
    const double W = container.width(), H = container.height();
    const double w = m_wvFrame.width(), h = m_wvFrame.height();
    double x = 0, y = 0;
    switch (m_alignment) {
    case 2:
        x = (W - w) / 2;
        break;
    case 3:
        x = W - w;
        break;
    case 4:
        y = H - h;
        break;
    case 5:
        x = (W - w) / 2;
        y = H - h;
        break;
    case 6:
        x = W - w;
        y = H - h;
        break;
    case 7:
        y = (H - h) / 2;
        break;
    case 8:
        x = (W - w) / 2;
        y = (H - h) / 2;
        break;
    case 9:
        x = W - w;
        y = (H - h) / 2;
        break;
    default:
        break;
    }
    return {x, y, w, h};
}

int CdAdView::currentOrientationDegree() const
{
    switch (UIKit::Device::currentDevice()->orientation()) {
    case 1:
        return 0;
    case 2:
        return 180;
    case 3:
        return 270;
    case 4:
        return 90;
    default:
        break;
    }
    switch (UIKit::Application::sharedApplication()->statusBarOrientation()) {
    case 1:
        return 0;
    case 2:
        return 180;
    case 4:
        return 270;
    default:
        return 90;
    }
}

CoreGraphics::Rect CdAdView::rectAccordingToOrientation(const CoreGraphics::Rect& rect) const
{
    auto key = UIKit::Application::sharedApplication()->keyWindow();
    const CoreGraphics::Rect area = key ? key->frame() : mainScreenBounds();
    const double W = area.width(), H = area.height();
    const double x = rect.origin.x, y = rect.origin.y, w = rect.width(), h = rect.height();
    switch (currentOrientationDegree()) {
    case 90:
        return {y, W - x - w, h, w};
    case 270:
        return {H - y - h, x, h, w};
    case 180:
        return {W - x - w, H - y - h, w, h};
    default:
        return rect;
    }
}

CoreGraphics::Rect CdAdView::returnMaxRectByOrientation() const
{
    const CoreGraphics::Size size = deviceScreenSize(isTablet());
    if (isLandscape())
        return {0, 0, size.height, size.width};
    return {0, 0, size.width, size.height};
}

void CdAdView::setFrame(const CoreGraphics::Rect& frame)
{
    if (m_currentState == 1 || m_currentState == 2)
        return;
    Named::setFrame(frame);
    setJavascriptDefaultFrame(frame);
}

void CdAdView::setJavascriptDefaultFrame(const CoreGraphics::Rect& frame)
{
    if (!m_cdWebView)
        return;
    CoreGraphics::Rect inWindow = frame;
    if (auto controller = cdAdViewController())
        if (auto root = controller->rootView())
            inWindow = root->convertRectToView(frame, UIKit::Application::sharedApplication()->keyWindow());
    const CoreGraphics::Rect r = rectAccordingToOrientation(inWindow);
    m_cdWebView->stringByEvaluatingJavaScriptFromString(
        Foundation::format("window.ormmaview.fireChangeEvent( { defaultPosition: { x: %f, y: %f, width: %f, "
                           "height: %f }, size: { "
                           "width: %f, height: %f } } );",
                           r.origin.x, r.origin.y, r.width(), r.height(), r.width(), r.height()));
}

void CdAdView::clearNotifications()
{
    if (!m_isExpanded)
        m_observers.clear();
    m_rotationObserver.remove();
    if (std::exchange(m_generatingOrientation, false))
        UIKit::Device::currentDevice()->endGeneratingDeviceOrientationNotifications();
}

const std::shared_ptr<Foundation::Timer>& CdAdView::cdTimer() const
{
    return m_reloadCycle->timer();
}

void CdAdView::setCdTimer(std::shared_ptr<Foundation::Timer> timer)
{
    m_reloadCycle->setTimer(std::move(timer));
}

bool CdAdView::screenActive() const
{
    return m_reloadCycle->screenActive();
}

void CdAdView::initReload()
{
    m_reloadCycle->initReload();
}

void CdAdView::reload()
{
    auto keep = self<CdAdView>();
    m_reloadCycle->reload();
}

void CdAdView::windowDidBecomeKey()
{
    m_reloadCycle->windowDidBecomeKey();
}

void CdAdView::applicationDidBecomeActive()
{
    m_reloadCycle->applicationDidBecomeActive();
}

void CdAdView::applicationWillResignActive()
{
    m_reloadCycle->applicationWillResignActive();
}

void CdAdView::didRotate()
{
    auto controller = cdAdViewController();
    if (!controller ||
        !controller->shouldAutorotateToInterfaceOrientation(UIKit::Device::currentDevice()->orientation()))
        return;
    m_wvFrame.origin = {0, 0};
    if (controller->cdAdType() == CdAdTypeFullScreen) {
        m_wvFrame.size = frame().size;
        setFrame(m_wvFrame);
        if (m_cdWebView && m_cdWebView->scrollView())
            m_cdWebView->scrollView()->setScrollEnabled(CdScreen::isLandscape());
        return;
    }
    CoreGraphics::Rect placed = setupAlignment(CdScreen::realignmentContainer(superview()), m_wvFrame.size);
    placed.origin.x = std::max<double>(placed.origin.x, 0);
    placed.origin.y = std::max<double>(placed.origin.y, 0);
    if (m_currentState == 1)
        UIKit::View::setFrame(placed);
    else
        setFrame(placed);
}

void CdAdView::didChangeStatusBarOrientation()
{
    auto controller = cdAdViewController();
    if (!controller || controller->cdAdType() != CdAdTypeFullScreen)
        return;
    std::shared_ptr<UIKit::Window> host = CdScreen::hostWindow(*this);
    if (!host)
        return;
    const CdScreen::StatusBarLayout layout = CdScreen::underStatusBar(host->bounds());
    // The rotation first, then the frame.
    setTransform(CoreGraphics::AffineTransform::rotation(layout.rotation));
    setFrame(layout.area);
}

void CdAdView::addEventToCalenderForDate(const CdCalendarEventObject& event)
{
    m_media->addEventToCalenderForDate(event);
}

void CdAdView::showEventAlert(const std::shared_ptr<EventKit::Event>& event)
{
    m_media->showEventAlert(event);
}

void CdAdView::alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex)
{
    if (alertView.tag() == CdAdMedia::EventAlertTag)
        m_media->eventAlertAnswered(buttonIndex);
}

void CdAdView::playVideo(const Foundation::URL& url)
{
    m_media->playVideo(url);
}

void CdAdView::playVideo(const Foundation::URL& url, UIKit::WebView& webView)
{
    m_media->playVideo(url, webView);
}

const std::shared_ptr<UIKit::WebView>& CdAdView::videoWebView() const
{
    return m_media->videoWebView();
}

std::shared_ptr<CdAdView> CdAdView::initExpanded(const Foundation::URL& url, bool withAdButton)
{
    Foundation::checkMainThread();
    // The copy covers the screen so its page and its close button take touches.
    auto view = Foundation::Object::create<CdAdView>(mainScreenBounds());
    // It follows the device's rotation only: the application's notifications are the banner's.
    view->m_observers.clear();
    auto controller = view->cdAdViewController();
    const double bar = controller ? controller->getStatusBarHeight() : 0;
    CoreGraphics::Rect area = mainScreenBounds();
    area.origin.y += bar;
    area.size.height -= bar;
    UIKit::WebView& webView = *view->m_cdWebView;
    webView.setFrame(area);
    webView.setBackgroundColor(UIKit::Color::whiteColor());
    webView.setHidden(false);
    if (const auto& scroll = webView.scrollView())
        scroll->setScrollEnabled(true);
    view->m_wvFrame = webView.frame();
    view->setCdTimer(nullptr);
    view->m_isExpanded = true;
    view->m_currentState = 2;
    if (!withAdButton)
        view->m_states->addExpansionCloseButton(*view, area.width() - CdAdStates::CloseButtonSide);
    if (auto key = UIKit::Application::sharedApplication()->keyWindow())
        key->addSubview(view);
    view->loadUrl(url);
    return view;
}

void CdAdView::closeFullScreen()
{
    m_movieObservers.clear();
    if (auto controller = cdAdViewController())
        controller->closeFullScreen();
}

CoreGraphics::Rect CdAdView::defaultAdSize() const
{
    auto controller = cdAdViewController();
    CoreGraphics::Point origin{0, 0};
    if (controller && controller->cdAdType() != CdAdTypeFullScreen)
        if (auto root = controller->rootView())
            // Where the slot's own origin lies in the window (its frame's origin is in its
            // superview's coordinates, so converting that by the slot would count it twice).
            origin = root->convertPointToView(root->bounds().origin, window());
    return {origin.x, origin.y, m_adWidth, m_adHeight};
}

void CdAdView::changeOrientation(bool allow, const std::string& force)
{
    if (auto controller = cdAdViewController()) {
        controller->setAllowOrienationChange(allow);
        controller->setForceOrientation(force);
    }
}

void CdAdView::expandTo(const std::optional<Foundation::URL>& url, bool withAdButton, UIKit::WebView& webView)
{
    m_states->expandTo(url, withAdButton, webView);
}

void CdAdView::closeAd(UIKit::WebView& webView)
{
    m_states->closeAd(webView);
}

void CdAdView::showAd(UIKit::WebView& webView)
{
    m_states->showAd(webView);
}

void CdAdView::hideAd(UIKit::WebView& webView)
{
    m_states->hideAd(webView);
}

void CdAdView::resizeToWidth(float width, float height, UIKit::WebView& webView)
{
    m_states->resizeToWidth(width, height, webView);
}

bool CdAdView::mraidResizeToWidth(float width, float height, const std::string& customPosition, float xOffset,
                                  float yOffset, bool allowOffscreen, UIKit::WebView& webView)
{
    return m_states->mraidResizeToWidth(width, height, customPosition, xOffset, yOffset, allowOffscreen,
                                        webView);
}

void CdAdView::addCloseRegionButton(const std::string& position)
{
    m_states->addCloseRegionButton(position);
}

void CdAdView::closeResized()
{
    m_states->closeResized();
}

void CdAdView::closeExpanded()
{
    m_states->closeExpanded();
}

void CdAdView::videofullScreen(const Foundation::Notification& notification)
{
    m_states->videofullScreen(notification);
}

void CdAdView::videoExit(const Foundation::Notification& notification)
{
    m_states->videoExit(notification);
}

const std::shared_ptr<UIExpandedViewControler>& CdAdView::containerController() const
{
    return m_states->containerController();
}
