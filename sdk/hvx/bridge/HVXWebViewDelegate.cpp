#include "sdk/hvx/bridge/HVXWebViewDelegate.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/Application.h"
#include "platform/webkit/WebFrame.h"
#include "sdk/hvx/bridge/HVXNotification.h"
#include "sdk/hvx/bridge/HVXNotificationCenter.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/bridge/detail/HVXDefaultGMSGHandler.h"
#include "sdk/hvx/bridge/detail/HVXOpenerGMSGHandler.h"
#include "sdk/hvx/requests/HVXSlotInterface.h"
#include "sdk/hvx/support/HVXNetworkUtilities.h"

HVXWebViewDelegate::HVXWebViewDelegate(Handlers handlers)
    : m_handlers(handlers), m_opener(HVXOpenerInterface::create()),
      m_bridge("HVXWebViewDelegate", HVXNotification::bridgeForm())
{
    m_bridge.setForeignSenderLine(
        "HVXWebViewDelegate: dropped the message \"%@\" from a page other than the web view's own");
    if (m_handlers == Handlers::None)
        return;
    if (m_opener) {
        m_openerHandler = Foundation::Object::create<HVXOpenerGMSGHandler>(m_opener);
        m_gmsgHandlers.push_back(m_openerHandler);
    }
    m_gmsgHandlers.push_back(Foundation::Object::create<HVXDefaultGMSGHandler>());
}

HVXWebViewDelegate::~HVXWebViewDelegate()
{
    m_gmsgHandlers.clear();
    m_openerHandler.reset();
    if (m_opener) {
        m_opener->setViewController({});
        m_opener->setSlot({});
        m_opener->setWebView({});
    }
}

void HVXWebViewDelegate::addGMSGHandler(std::shared_ptr<HVXGMSGHandler> handler)
{
    if (m_handlers == Handlers::None || !handler)
        return;
    m_gmsgHandlers.push_back(std::move(handler));
}

bool HVXWebViewDelegate::handleGMSGRequest(const Foundation::URLRequestPtr& request, HVXWebView* webView)
{
    bool claimed = false;
    // Every handler is offered the message, whatever the others answered.
    for (const auto& handler : std::vector(m_gmsgHandlers))
        claimed = handler->handleRequest(request, webView) || claimed;
    return claimed;
}

void HVXWebViewDelegate::openPublisherToolbar(HVXWebView& webView)
{
    std::string content = webView.stringByEvaluatingJavaScriptFromString("document.body.innerHTML");
    std::optional<std::string> adUnitID;
    if (auto superview = webView.superview(); superview && superview->className() == "HVXBannerView") {
        Foundation::Value unit = Runtime::valueForKey(*superview, "adUnitID");
        if (unit.isString())
            adUnitID = unit.stringValue();
    }
    if (m_opener)
        m_opener->openPublisherToolbar(adUnitID, content);
}

bool HVXWebViewDelegate::handleGMSG(HVXWebView& webView, const Foundation::URLRequestPtr& request)
{
    UIKit::WebViewBridge::Received received = m_bridge.receive(webView, request);
    if (received.verdict == UIKit::WebViewBridge::Verdict::Dropped)
        return false;
    Foundation::Dictionary action;
    action.set("u", Foundation::Value(request->url()->absoluteString()));
    if (received.command)
        action.set("a", Foundation::Value(received.command->name));
    auto self = webView.self<HVXWebView>();
    HVXNotificationCenter::defaultCenter().post(DidReceiveWebActionNotification, Foundation::Value(self),
                                                action);
    if (!received.command)
        return false;
    if (!handleGMSGRequest(request, &webView))
        HVXNotificationCenter::postNotificationFromURL(*request->url(), Foundation::Value(self), 0);
    return false;
}

bool HVXWebViewDelegate::webViewShouldStartLoadWithRequest(UIKit::WebView& view,
                                                           const Foundation::URLRequestPtr& request,
                                                           UIKit::WebViewNavigationType navigationType)
{
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    if (!url)
        return false;
    if (url->absoluteString() == PublisherToolbarMarkerURL) {
        // Only the creative-information dialog opens the toolbar, never a page.
        Foundation::log("HVXWebViewDelegate: refused a page's navigation to the publisher toolbar");
        return false;
    }
    auto* webView = dynamic_cast<HVXWebView*>(&view);
    if (!webView)
        return true;
    std::string scheme = Foundation::lowercase(url->scheme().value_or(""));
    // The web view's own User-Agent: every later request of the SDK sends it.
    HVXNetworkUtilities::setUserAgentString(request->valueForHTTPHeaderField("User-Agent"));
    if (m_opener) {
        m_opener->setViewController(webView->viewController());
        m_opener->setWebView(webView->self<HVXWebView>());
    }
    if (navigationType == UIKit::WebViewNavigationType::LinkClicked) {
        if (url->fragment() && webView->url() &&
            HVXNetworkUtilities::urlStringWithoutHashFragment(webView->url()->absoluteString()) ==
                HVXNetworkUtilities::urlStringWithoutHashFragment(url->absoluteString()))
            return false;
        std::shared_ptr<HVXSlotInterface> slot = m_opener ? m_opener->slot() : nullptr;
        if (Foundation::hasPrefix(scheme, "http") && slot && slot->isMRAID()) {
            m_opener->openBrowserToURL(url, 1);
            return false;
        }
    }
    if (m_bridge.isCommandURL(url))
        return handleGMSG(*webView, request);
    if (!(navigationType == UIKit::WebViewNavigationType::Other && url->path().size() < 2)) {
        Foundation::Dictionary action;
        action.set("u", Foundation::Value(url->absoluteString()));
        HVXNotificationCenter::defaultCenter().post(DidReceiveWebActionNotification,
                                                    Foundation::Value(webView->self<HVXWebView>()), action);
    }
    if (scheme == "file")
        return m_allowFileAccess;
    if (scheme == "about")
        return true;
    if (scheme == "http" || scheme == "https") {
        if (webView->isNewWindowFromChildFrame(request) && !loadsChildFramesWindow(*webView, *url))
            return false;
        const bool mainFrame = webView->isMainFrameNavigation(request);
        // A movie plays full screen over the application and leaves the page, and so its URL, as
        // it was; the web view holds it to a touch of the ad and takes that touch then.
        if (mainFrame && WebKit::isMovieAddress(*url))
            return true;
        if (webView->url() != url && mainFrame)
            webView->setURL(url);
        return true;
    }
    // "mailto", "sms" and every other scheme leave the page: never loaded inside it, and
    // opened (by the opener, on a touch of the ad) instead.
    if (!m_opener)
        return false;
    if (scheme == "mailto")
        m_opener->openEmailComposer(url);
    else if (scheme == "sms")
        m_opener->openSmsComposer(url);
    else
        m_opener->openApp(url);
    return false;
}

bool HVXWebViewDelegate::loadsChildFramesWindow(HVXWebView& webView, const Foundation::URL& url)
{
    if (!m_opener)
        return false;
    std::shared_ptr<HVXSlotInterface> slot = m_opener->slot();
    m_opener->setReferringURL(webView.url());
    m_opener->openBrowserToURL(url, slot ? slot->supportedOrientations() : 1);
    return false;
}

void HVXWebViewDelegate::webViewDidFinishLoad(UIKit::WebView& view)
{
    auto* webView = dynamic_cast<HVXWebView*>(&view);
    if (webView) {
        auto application = UIKit::Application::sharedApplication();
        if (application)
            webView->forceRotateToOrientation(application->statusBarOrientation());
        webView->setDidReceiveLoadEvent(true);
    }
    if (m_hasLoadedAtLeastOnce)
        return;
    m_hasLoadedAtLeastOnce = true;
    HVXNotificationCenter::defaultCenter().post(WebViewDidFinishLoadNotification,
                                                Foundation::Value(view.self<UIKit::WebView>()));
}

void HVXWebViewDelegate::webViewDidFailLoadWithError(UIKit::WebView& view, const Foundation::ErrorPtr& error)
{
    HVXNotificationCenter::defaultCenter().post(WebViewDidFailLoadNotification,
                                                Foundation::Value(view.self<UIKit::WebView>()));
}
