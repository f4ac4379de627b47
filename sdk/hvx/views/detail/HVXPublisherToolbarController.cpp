#include "sdk/hvx/views/detail/HVXPublisherToolbarController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Toolbar.h"
#include "platform/webview/WebView.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/bridge/HVXNotification.h"
#include "sdk/hvx/support/HVXMacros.h"
#include "sdk/hvx/views/HVXPublisherToolbarCredentials.h"

namespace {

std::optional<Foundation::URL> scriptURL()
{
    return Foundation::URL::fromString(HVXHosts::current().mediaOrigin +
                                       HVXPublisherToolbarController::ScriptPath);
}

} // namespace

HVXPublisherToolbarController::HVXPublisherToolbarController(std::optional<std::string> adContent,
                                                             std::optional<std::string> adUnitID)
    : m_credentials(std::make_shared<HVXPublisherToolbarCredentials>()), m_adUnitID(std::move(adUnitID)),
      m_adContent(std::move(adContent)),
      m_bridge("HVXPublisherToolbarController", HVXNotification::bridgeForm())
{
    m_bridge.setForeignSenderLine(
        "<Harlund> The publisher toolbar ignored the message \"%@\" that its script did not send");
}

HVXPublisherToolbarController::~HVXPublisherToolbarController()
{
    if (m_helperJS)
        m_helperJS->cancel();
}

void HVXPublisherToolbarController::didCreate()
{
    Named::didCreate();
    m_helperJS = std::make_shared<HVXCachedFile>(self<HVXPublisherToolbarController>(), scriptURL());
    m_jsWebView = Foundation::Object::create<UIKit::WebView>();
    m_spinnyWheel = std::make_shared<UIKit::ActivityIndicatorView>(UIKit::ActivityIndicatorViewStyle::Gray);
}

void HVXPublisherToolbarController::viewWillAppear(bool animated)
{
    Named::viewWillAppear(animated);
    configureWebView(m_jsWebView);
    configureSpinny();
    createWebViewToolbar();
    loadJavaScript();
}

void HVXPublisherToolbarController::viewDidAppear(bool animated)
{
    Named::viewDidAppear(animated);
    if (m_closeWhenShown) {
        m_closeWhenShown = false;
        // After the appearance's own turn, once the presentation has settled.
        Dispatch::Queue::main().async(
            [self = self<HVXPublisherToolbarController>()] { self->relinquishScreen(); });
    }
}

void HVXPublisherToolbarController::configureWebView(const std::shared_ptr<UIKit::WebView>& webView)
{
    auto bounds = view()->bounds();
    webView->setFrame({0, 0, bounds.size.width, bounds.size.height - CoreGraphics::Float(ToolbarHeight)});
    webView->setHidden(true);
    webView->setDelegate(self<HVXPublisherToolbarController>());
    view()->addSubview(webView);
}

void HVXPublisherToolbarController::configureSpinny()
{
    m_spinnyWheel->setCenter(view()->center());
    view()->setBackgroundColor(UIKit::Color::whiteColor());
    view()->addSubview(m_spinnyWheel);
    m_spinnyWheel->startAnimating();
}

void HVXPublisherToolbarController::createWebViewToolbar()
{
    auto bounds = view()->bounds();
    auto height = CoreGraphics::Float(ToolbarHeight);
    m_toolbar = Foundation::Object::create<UIKit::Toolbar>(
        CoreGraphics::Rect{0, bounds.size.height - height, bounds.size.width, height});
    m_toolbar->setTintColor(UIKit::Color::blackColor());
    std::weak_ptr<HVXPublisherToolbarController> weak = self<HVXPublisherToolbarController>();
    auto done = std::make_shared<UIKit::BarButtonItem>(UIKit::BarButtonSystemItem::Done, [weak](const auto&) {
        if (auto controller = weak.lock())
            controller->relinquishScreen();
    });
    done->setEnabled(true);
    done->setStyle(UIKit::BarButtonItemStyle::Done);
    done->setIsAccessibilityElement(true);
    done->setAccessibilityLabel("Done");
    m_toolbar->setItems({done});
    view()->addSubview(m_toolbar);
}

void HVXPublisherToolbarController::loadJavaScript()
{
    m_helperJS->validate();
}

Foundation::ErrorPtr HVXPublisherToolbarController::cachedFileShouldRedirectToURL(HVXCachedFile&,
                                                                                  const Foundation::URL&)
{
    return nullptr;
}

void HVXPublisherToolbarController::cachedFileDownloadDidEnd(HVXCachedFile& file)
{
    auto script = file.contentAsString();
    if (!script) {
        closeScreen();
        return;
    }
    m_jsWebView->loadHTMLString(
        "<html><head><script>" + *script + "</script>" + "</head><body></body></html>", std::nullopt);
}

void HVXPublisherToolbarController::cachedFileDownloadDidFail(HVXCachedFile&, const Foundation::ErrorPtr&)
{
    closeScreen();
}

void HVXPublisherToolbarController::closeScreen()
{
    // A presentation still under way cannot be dismissed.
    if (!HVXViewController::viewDidAppear()) {
        m_closeWhenShown = true;
        return;
    }
    relinquishScreen();
}

bool HVXPublisherToolbarController::webViewShouldStartLoadWithRequest(
    UIKit::WebView& webView, const Foundation::URLRequestPtr& request, UIKit::WebViewNavigationType)
{
    if (!m_bridge.isCommandURL(request ? request->url() : std::nullopt))
        return true;
    // The toolbar's commands come from the script's own page alone: the sign-in page is a web
    // site, and a frame inside the script's page is whatever it loaded.
    if (&webView != m_jsWebView.get()) {
        HVXMacros::pubLog("The publisher toolbar ignored a message that its script did not send");
        return false;
    }
    if (auto received = m_bridge.receive(webView, request); received.command)
        handleMessage(received.command->name, received.command->parameters);
    return false;
}

void HVXPublisherToolbarController::handleMessage(const std::string& name,
                                                  const Foundation::Dictionary& parameters)
{
    if (name == "loadAuthenticationUri") {
        if (const auto* address = parameters.find("authenticationUri"); address && address->isString())
            loadAuthenticationUri(address->string());
    } else if (name == "showJavaScriptWebView") {
        m_spinnyWheel->stopAnimating();
        m_jsWebView->setHidden(false);
    } else if (name == "storeCredentials") {
        m_credentials->storeCredentials(parameters);
    } else if (name == "clearCredentials") {
        m_credentials->clearCredentials();
    }
    // "log" and every other message are swallowed.
}

void HVXPublisherToolbarController::loadAuthenticationUri(const std::string& address)
{
    if (!m_oauthWebView) {
        m_oauthWebView = Foundation::Object::create<UIKit::WebView>();
        configureWebView(m_oauthWebView);
    }
    m_jsWebView->setHidden(true);
    m_oauthWebView->setHidden(false);
    auto url = Foundation::URL::fromString(address);
    if (!url) {
        HVXMacros::pubLog("The publisher toolbar's sign-in address is not a URL");
        return;
    }
    m_oauthWebView->loadRequest(Foundation::URLRequest::requestWithURL(*url));
}

void HVXPublisherToolbarController::webViewDidFinishLoad(UIKit::WebView& webView)
{
    if (&webView == m_jsWebView.get()) {
        launchToolbar();
        return;
    }
    if (&webView != m_oauthWebView.get())
        return;
    auto title = webView.stringByEvaluatingJavaScriptFromString("document.title");
    if (!title.starts_with("Success"))
        return;
    m_oauthWebView->setHidden(true);
    m_spinnyWheel->startAnimating();
    decodeImpression(title);
}

void HVXPublisherToolbarController::launchToolbar()
{
    Foundation::Dictionary settings;
    if (m_adUnitID)
        settings.set("adUnitID", Foundation::Value(*m_adUnitID));
    if (const auto& stored = m_credentials->credentials(); stored && !stored->empty())
        settings.set("credentials", Foundation::Value(*stored));
    if (m_adContent)
        settings.set("adContent", Foundation::Value(*m_adContent));
    callJavaScriptMethod("DUDO_initializeToolbar", HVXMacros::jsonifyDictionary(Foundation::Value(settings)),
                         false);
}

void HVXPublisherToolbarController::decodeImpression(const std::string& title)
{
    Foundation::Dictionary impression;
    if (m_adContent)
        impression.set("adContent", Foundation::Value(*m_adContent));
    impression.set("authenticationPageTitle", Foundation::Value(title));
    callJavaScriptMethod("DUDO_decodeImpression", HVXMacros::jsonifyDictionary(Foundation::Value(impression)),
                         false);
}

void HVXPublisherToolbarController::callJavaScriptMethod(const std::string& name,
                                                         const std::optional<std::string>& argument,
                                                         bool wrappedAsString)
{
    using Argument = UIKit::WebViewBridge::Argument;
    if (!argument)
        UIKit::WebViewBridge::answer(*m_jsWebView, name);
    else
        UIKit::WebViewBridge::answer(*m_jsWebView, name,
                                     {wrappedAsString ? Argument(*argument) : Argument::json(*argument)});
}
