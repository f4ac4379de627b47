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
      m_adContent(std::move(adContent))
{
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
    std::optional<Foundation::URL> url;
    if (request)
        url = request->url();
    if (!HVXNotification::isNotificationURL(url))
        return true;
    // The toolbar's commands come from the script's own page alone: the sign-in page is a web
    // site, and a frame inside the script's page is whatever it loaded.
    if (&webView != m_jsWebView.get() || !webView.isStartedByOwnMainPage(request)) {
        HVXMacros::pubLog("The publisher toolbar ignored a message that its script did not send");
        return false;
    }
    if (auto message = HVXNotification::notificationFromURL(url))
        handleMessage(message->name(), message->parameters());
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

std::string HVXPublisherToolbarController::scriptStringLiteral(std::string_view text)
{
    std::string literal = "'";
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\\':
            literal += "\\\\";
            break;
        case '\'':
            literal += "\\'";
            break;
        case '"':
            literal += "\\\"";
            break;
        case '\n':
            literal += "\\n";
            break;
        case '\r':
            literal += "\\r";
            break;
        case '\t':
            literal += "\\t";
            break;
        default:
            // U+2028 and U+2029 end a line inside a script string.
            if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                 static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                literal += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                i += 2;
            } else if (c < 0x20 || c == 0x7F) {
                literal += Foundation::format("\\x%02x", unsigned(c));
            } else {
                literal += char(c);
            }
        }
    }
    literal += "'";
    return literal;
}

void HVXPublisherToolbarController::callJavaScriptMethod(const std::string& name,
                                                         const std::optional<std::string>& argument,
                                                         bool wrappedAsString)
{
    std::string script = name + "(";
    if (argument)
        script += wrappedAsString ? scriptStringLiteral(*argument) : *argument;
    script += ");";
    m_jsWebView->stringByEvaluatingJavaScriptFromString(script);
}
