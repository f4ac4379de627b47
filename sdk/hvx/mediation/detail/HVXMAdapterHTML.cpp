#include "sdk/hvx/mediation/detail/HVXMAdapterHTML.h"

#include "platform/foundation/Thread.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/View.h"
#include "platform/webview/WebView.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/mediation/HVXMAdNetworkConnector.h"

HVXMAdapterHTML::~HVXMAdapterHTML()
{
    clearWebView();
}

void HVXMAdapterHTML::initWithHVXMAdNetworkConnector(const std::shared_ptr<HVXMAdNetworkConnector>& connector)
{
    m_connector = connector;
}

Foundation::ErrorPtr HVXMAdapterHTML::errorWithCode(int64_t code, const std::string& text) const
{
    return Foundation::Error::withDescription(HVXRequestErrorDomain, code, text);
}

void HVXMAdapterHTML::failBanner(int64_t code, const std::string& text)
{
    m_awaitingBanner = false;
    if (auto connector = m_connector.lock())
        connector->adapterDidFailAd(*this, errorWithCode(code, text));
}

void HVXMAdapterHTML::failInterstitialRequest()
{
    if (auto connector = m_connector.lock())
        connector->adapterDidFailInterstitial(*this, errorWithCode(0, "Interstitials not supported."));
}

void HVXMAdapterHTML::getInterstitial()
{
    failInterstitialRequest();
}

void HVXMAdapterHTML::presentInterstitialFromRootViewController(const std::shared_ptr<UIKit::ViewController>&)
{
    failInterstitialRequest();
}

void HVXMAdapterHTML::clearWebView()
{
    stopBeingDelegate();
    m_webView.reset();
    m_passbackUrl.reset();
}

void HVXMAdapterHTML::stopBeingDelegate()
{
    if (m_webView)
        m_webView->setDelegate({});
    stopRenderingTimer();
}

void HVXMAdapterHTML::getBannerWithSize(HVXAdSize size)
{
    auto keep = self<HVXMAdapterHTML>();
    clearWebView();
    auto connector = m_connector.lock();
    if (!connector)
        return;
    const Foundation::Dictionary& credentials = connector->credentials();
    std::optional<std::string> html = credentials["kestor_html"].optionalString();
    std::optional<std::string> passback = credentials["kestor_passback_url"].optionalString();
    if (passback) {
        if (passback->empty()) {
            failBanner(2, "Empty passback URL in VIZ response.");
            return;
        }
        m_passbackUrl = Foundation::URL::fromString(*passback);
        if (!m_passbackUrl) {
            failBanner(2, "Invalid passback URL in VIZ response.");
            return;
        }
    }
    if (!html || html->empty()) {
        failBanner(2, "Missing HTML in VIZ response.");
        return;
    }
    createWebViewWithSize(size);
    m_awaitingBanner = true;
    m_webView->loadHTMLString(*html, Foundation::URL::fromString(HVXHosts::current().adExchangeOrigin + "/"));
    startRenderingTimer();
}

void HVXMAdapterHTML::createWebViewWithSize(HVXAdSize size)
{
    CGSize cgSize = CGSizeFromHVXAdSize(size);
    m_webView =
        Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, cgSize.width, cgSize.height});
    m_webView->setScalesPageToFit(false);
    m_webView->setClipsToBounds(true);
    m_webView->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth |
                                   UIKit::ViewAutoresizingFlexibleHeight);
    m_webView->setOpaque(false);
    m_webView->setBackgroundColor(UIKit::Color::clearColor());
    m_webView->setAllowsInlineMediaPlayback(true);
    m_webView->setMediaPlaybackRequiresUserAction(true);
    m_webView->setDataDetectorTypes(UIKit::DataDetectorTypeNone);
    m_webView->setDelegate(self<HVXMAdapterHTML>());
}

void HVXMAdapterHTML::startRenderingTimer()
{
    Foundation::Thread::performOnMain(
        [this] {
            stopRenderingTimer();
            auto checker = std::make_shared<HVXMWebViewRenderedChecker>(m_webView, self<HVXMAdapterHTML>());
            m_webViewRenderedChecker = checker;
            // The timer holds the checker; the adapter holds neither but the timer to stop it.
            m_checkRenderingTimer =
                Foundation::Timer::scheduled(RenderCheckInterval, true, [checker](Foundation::Timer&) {
                    checker->checkIsContentRenderedInWebView();
                });
        },
        true);
}

void HVXMAdapterHTML::stopRenderingTimer()
{
    auto stop = [this] {
        if (auto checker = m_webViewRenderedChecker.lock()) {
            checker->setWebView({});
            checker->setDelegate({});
        }
        m_webViewRenderedChecker.reset();
        if (m_checkRenderingTimer)
            m_checkRenderingTimer->invalidate();
        m_checkRenderingTimer.reset();
    };
    if (Foundation::Thread::isMainThread())
        stop();
    else
        Foundation::Thread::performOnMain(stop, true);
}

void HVXMAdapterHTML::webViewIsRendered(UIKit::WebView& webView, bool rendered)
{
    if (&webView != m_webView.get())
        return;
    auto keep = self<HVXMAdapterHTML>();
    ++m_checkRenderingCount;
    if (rendered) {
        m_awaitingBanner = false;
        stopRenderingTimer();
        if (auto connector = m_connector.lock())
            connector->adapterDidReceiveAdView(*this, m_webView);
    } else if (m_checkRenderingCount > MaximumRenderChecks) {
        stopRenderingTimer();
    }
}

void HVXMAdapterHTML::webViewDidStopPage(UIKit::WebView& webView, const std::string& reason)
{
    // Until the banner was delivered or failed: a stopped page draws nothing more, so waiting for
    // it would hold the waterfall until its time-out.
    if (&webView != m_webView.get() || !m_awaitingBanner)
        return;
    auto keep = self<HVXMAdapterHTML>();
    stopRenderingTimer();
    failBanner(2, "The ad's page was stopped: " + reason + ".");
}

std::string HVXMAdapterHTML::stripTrailingSlashFromPath(const std::string& path)
{
    if (!path.empty() && path.back() == '/')
        return path.substr(0, path.size() - 1);
    return path;
}

bool HVXMAdapterHTML::isPathEquivalentToPath(const std::string& a, const std::string& b)
{
    return stripTrailingSlashFromPath(a) == stripTrailingSlashFromPath(b);
}

bool HVXMAdapterHTML::isPassbackRequest(const Foundation::URL& url) const
{
    if (url.scheme() == std::optional<std::string>("passback"))
        return true;
    if (!m_passbackUrl)
        return false;
    auto host = m_passbackUrl->host();
    return host && host == url.host() && isPathEquivalentToPath(m_passbackUrl->path(), url.path());
}

bool HVXMAdapterHTML::webViewShouldStartLoadWithRequest(UIKit::WebView& webView,
                                                        const Foundation::URLRequestPtr& request,
                                                        UIKit::WebViewNavigationType)
{
    if (&webView != m_webView.get() || !request)
        return false;
    auto url = request->url();
    if (!url)
        return false;
    if (isPassbackRequest(*url)) {
        auto keep = self<HVXMAdapterHTML>();
        stopRenderingTimer();
        failBanner(1, "Ad network returned no ad.");
        return false;
    }
    return true;
}
