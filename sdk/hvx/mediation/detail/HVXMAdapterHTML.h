// The mediation adapter for networks whose banner is a piece of HTML inside the mediation
// response ("kestor_html"): it loads the HTML into a plain web view that is not opaque and has a
// clear background, tests five times a second whether the page has drawn (the rendered
// checker), and delivers the web view once it has. A navigation to a passback address (any
// "passback:" URL, or the "kestor_passback_url" host with an equivalent path) is the network's
// "no ad" (error 1); the checks stop silently after the 101st, leaving the waterfall's
// time-out to end the turn. A page stopped for good before it drew (it ran away, or spent its
// share of the main thread) ends the turn at once as a failure (error 2) saying so, so the
// waterfall moves on. Banners only: interstitials fail at once (error 0).
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/hvx/mediation/HVXMWebViewRenderedChecker.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkAdapter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class WebView;
}

class HVXMAdapterHTML : public Foundation::Named<HVXMAdapterHTML, "HVXMAdapterHTML">,
                        public HVXMAdNetworkAdapter,
                        public HVXMWebViewRenderedCheckerDelegate,
                        public UIKit::WebViewDelegate {
public:
    static constexpr double RenderCheckInterval = 0.2;
    static constexpr uint32_t MaximumRenderChecks = 100;

    ~HVXMAdapterHTML() override;

    void initWithHVXMAdNetworkConnector(const std::shared_ptr<HVXMAdNetworkConnector>& connector) override;
    void getBannerWithSize(HVXAdSize size) override;
    void getInterstitial() override;
    void stopBeingDelegate() override;
    bool isBannerAnimationOK(int) override { return true; }
    void presentInterstitialFromRootViewController(
        const std::shared_ptr<UIKit::ViewController>& controller) override;
    std::string adapterVersion() const override { return "1.1"; }
    std::optional<std::string> networkExtrasClass() const override { return std::nullopt; }

    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;
    void webViewDidStopPage(UIKit::WebView& webView, const std::string& reason) override;
    void webViewIsRendered(UIKit::WebView& webView, bool rendered) override;

    const std::shared_ptr<UIKit::WebView>& webView() const { return m_webView; }
    const std::optional<Foundation::URL>& passbackUrl() const { return m_passbackUrl; }
    uint32_t checkRenderingCount() const { return m_checkRenderingCount; }
    bool isCheckingRendering() const { return m_checkRenderingTimer && m_checkRenderingTimer->isValid(); }

    bool isPassbackRequest(const Foundation::URL& url) const;
    static bool isPathEquivalentToPath(const std::string& a, const std::string& b);
    static std::string stripTrailingSlashFromPath(const std::string& path);

private:
    void clearWebView();
    void createWebViewWithSize(HVXAdSize size);
    void startRenderingTimer();
    void stopRenderingTimer();
    Foundation::ErrorPtr errorWithCode(int64_t code, const std::string& text) const;
    void failBanner(int64_t code, const std::string& text);
    void failInterstitialRequest();

    std::weak_ptr<HVXMAdNetworkConnector> m_connector;
    std::shared_ptr<UIKit::WebView> m_webView;
    std::optional<Foundation::URL> m_passbackUrl;
    std::weak_ptr<HVXMWebViewRenderedChecker> m_webViewRenderedChecker;
    std::shared_ptr<Foundation::Timer> m_checkRenderingTimer;
    uint32_t m_checkRenderingCount = 0;
    // The page is loaded for a banner not yet delivered or failed.
    bool m_awaitingBanner = false;
};
