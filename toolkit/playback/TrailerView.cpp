#include "toolkit/playback/TrailerView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLRequest.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/NibRegistration.h"

namespace {

// The scheme is read from the text itself, so an address the URL parser would refuse (quotes,
// brackets) still counts when it is http or https: it is escaped where it goes.
bool isWebAddress(std::string_view url)
{
    const std::string head = Foundation::lowercase(url.substr(0, 8));
    const size_t schemeLength = head.starts_with("https://") ? 8 : head.starts_with("http://") ? 7 : 0;
    return schemeLength != 0 && url.size() > schemeLength;
}

} // namespace

void TrailerView::registerNibBindings()
{
    UIKit::registerNibClass<TrailerView>();
    Runtime::registerOutlet(staticClassName(), "trailerWebView",
                            Runtime::outletOf<TrailerView, UIKit::WebView>(
                                [](TrailerView& view, std::shared_ptr<UIKit::WebView> webView) {
                                    view.setTrailerWebView(webView);
                                }));
}

TrailerView::~TrailerView()
{
    if (auto webView = m_trailerWebView.lock())
        webView->setDelegate({});
}

void TrailerView::setTrailerWebView(std::weak_ptr<UIKit::WebView> webView)
{
    m_trailerWebView = std::move(webView);
    if (auto view = m_trailerWebView.lock())
        view->setDelegate(std::weak_ptr<UIKit::WebViewDelegate>(self<TrailerView>()));
}

std::string TrailerView::embedPageHTML(std::string_view url, double width, double height)
{
    return Foundation::format("<html><head><style type=\"text/css\">body { background-color: transparent; "
                              "color: white; margin: 0; }</style></head><body><embed id=\"yt\" src=\"%@\" "
                              "type=\"application/x-shockwave-flash\" width=\"%0.0f\" height=\"%0.0f\">"
                              "</embed></body></html>",
                              Foundation::escapingHTML(url), width, height);
}

std::string TrailerView::embedPageAddress(std::string_view url)
{
    std::string identifier = Foundation::replaceOccurrences(url, watchPagePrefix, "");
    return std::string(embedPagePrefix) + Foundation::percentEscape(identifier, "-_.~");
}

void TrailerView::loadTrailerWithUrl(const std::string& url)
{
    Foundation::checkMainThread();
    auto webView = trailerWebView();
    if (!webView || !isWebAddress(url))
        return;
    if (UIKit::Device::currentDevice()->systemMajorVersion() < 6) {
        const Rect frame = webView->frame();
        webView->loadHTMLString(
            embedPageHTML(url, frame.size.width, frame.size.height),
            Foundation::URL::fileURLWithPath(Foundation::Bundle::mainBundle()->bundlePath(), true));
        return;
    }
    auto address = Foundation::URL::fromString(embedPageAddress(url));
    if (address)
        webView->loadRequest(Foundation::URLRequest::requestWithURL(*address));
}
