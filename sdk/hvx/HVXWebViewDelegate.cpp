#include "sdk/hvx/HVXWebViewDelegate.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/uikit/Application.h"
#include "sdk/hvx/HVXNetworkUtilities.h"
#include "sdk/hvx/HVXNotification.h"
#include "sdk/hvx/HVXNotificationCenter.h"
#include "sdk/hvx/HVXWebView.h"

HVXWebViewDelegate::HVXWebViewDelegate(Handlers handlers) : m_handlers(handlers) {}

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

bool HVXWebViewDelegate::handleGMSG(HVXWebView& webView, const Foundation::URLRequestPtr& request)
{
    std::optional<Foundation::URL> url = request->url();
    std::shared_ptr<HVXNotification> message = HVXNotification::notificationFromURL(url);
    if (!webView.isStartedByOwnMainPage(request)) {
        Foundation::log(
            "HVXWebViewDelegate: dropped the message \"%@\" from a page other than the web view's own",
            message ? message->name() : std::string());
        return false;
    }
    Foundation::Dictionary action;
    action.set("u", Foundation::Value(url->absoluteString()));
    if (message)
        action.set("a", Foundation::Value(message->name()));
    auto self = webView.self<HVXWebView>();
    HVXNotificationCenter::defaultCenter().post(DidReceiveWebActionNotification, Foundation::Value(self),
                                                action);
    if (!message)
        return false;
    if (!handleGMSGRequest(request, &webView))
        HVXNotificationCenter::postNotificationFromURL(*url, Foundation::Value(self), 0);
    return false;
}

bool HVXWebViewDelegate::webViewShouldStartLoadWithRequest(UIKit::WebView& view,
                                                           const Foundation::URLRequestPtr& request,
                                                           UIKit::WebViewNavigationType navigationType)
{
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    if (!url)
        return false;
    auto* webView = dynamic_cast<HVXWebView*>(&view);
    if (!webView)
        return true;
    std::string scheme = Foundation::lowercase(url->scheme().value_or(""));
    // The web view's own User-Agent: every later request of the SDK sends it.
    HVXNetworkUtilities::setUserAgentString(request->valueForHTTPHeaderField("User-Agent"));
    if (navigationType == UIKit::WebViewNavigationType::LinkClicked && url->fragment() && webView->url() &&
        HVXNetworkUtilities::urlStringWithoutHashFragment(webView->url()->absoluteString()) ==
            HVXNetworkUtilities::urlStringWithoutHashFragment(url->absoluteString()))
        return false;
    if (HVXGMSGHandler::isGMSG(url))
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
        if (webView->url() != url)
            webView->setURL(url);
        return true;
    }
    // "mailto", "sms" and every other scheme leave the page: never loaded inside it.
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
