#include "sdk/tamblet/TambletGambiClicker.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ThreadChecker.h"
#include "sdk/tamblet/TambletHttpClient.h"
#include "sdk/tamblet/TambletSessionManager.h"

void TambletGambiClicker::postClick(const std::string& body, const std::string& url, Handler handler)
{
    postClick(body, url, TambletSessionManager::sharedManager()->connectionTimeout(), std::move(handler));
}

void TambletGambiClicker::postClick(const std::string& body, const std::string& url, double timeout,
                                    Handler handler)
{
    auto clicker = Foundation::Object::create<TambletGambiClicker>();
    // The wrapper holds the clicker until the handler has run, then lets it go on a later turn:
    // the handler runs inside a call of the clicker's own web view.
    auto kept = std::make_shared<std::shared_ptr<TambletGambiClicker>>(clicker);
    clicker->postClickInstance(
        body, url, timeout,
        [kept, handler = std::move(handler)](const std::optional<Foundation::URL>& destination,
                                             const Foundation::ErrorPtr& error) {
            if (handler)
                handler(destination, error);
            Dispatch::Queue::main().async([clicker = std::move(*kept)] {});
        });
}

TambletGambiClicker::TambletGambiClicker()
    : m_webview(Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 20, 20}))
{
}

void TambletGambiClicker::postClickInstance(const std::string& body, const std::string& url, double timeout,
                                            Handler handler)
{
    Foundation::checkMainThread();
    m_webview->setDelegate(weakSelf<TambletGambiClicker>());
    m_completionHandler = std::move(handler);
    auto request = TambletHttpClient::createRequest(body, url, timeout);
    m_ownRequest = request->url();
    m_webview->loadRequest(request->copy());
}

void TambletGambiClicker::loadFinished(const std::optional<Foundation::URL>& url,
                                       const Foundation::ErrorPtr& error)
{
    // Taken first: stopping reports the cancelled load, which must not end the click again.
    Handler handler = std::exchange(m_completionHandler, nullptr);
    m_webview->stopLoading();
    if (handler)
        handler(url, error);
}

bool TambletGambiClicker::webViewShouldStartLoadWithRequest(UIKit::WebView&,
                                                            const Foundation::URLRequestPtr& request,
                                                            UIKit::WebViewNavigationType)
{
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    // The web view asks about the click request it was given first: that one must go out, or
    // the click is never posted. The next request is where the server sends the click.
    if (m_ownRequest && url && url->absoluteString() == m_ownRequest->absoluteString()) {
        m_ownRequest.reset();
        return true;
    }
    m_ownRequest.reset();
    loadFinished(url, nullptr);
    return false;
}

void TambletGambiClicker::webViewDidFinishLoad(UIKit::WebView& webView)
{
    auto request = webView.request();
    loadFinished(request ? request->url() : std::nullopt, nullptr);
}

void TambletGambiClicker::webViewDidFailLoadWithError(UIKit::WebView&, const Foundation::ErrorPtr& error)
{
    loadFinished(std::nullopt, error);
}
