// The banner an application embeds where it likes: it fetches one banner ad (a picture, or a page
// in a web view), shows it filling its bounds, posts the ad's impression once the ad is both in
// place and in a superview, and treats a tap (or a "#click" link of the page) as a click that
// goes through the click road to the promoted item. After a successful opening it loads a new ad
// in place (the delegate hears tambletAdDidReceive again, the application's success handler not).
// A web ad's page that fails is reported once for that ad: a page that fails again and again
// (each time going to an address nothing can show) makes one report. Its frames failing is their
// own business (the web view tells only the page's own failure), and so is a load of the page
// that the page's own navigation cancelled. A page stopped for good after its ad was received
// (it ran away, or spent its share of the main thread) is logged, not reported: that ad's load
// was told as received (a page stopped before that fails the fetch, saying so).
//
//     auto banner = TambletAds::session()->bannerView();
//     banner->setDelegate(delegate);
//     container->addSubview(banner);
//     banner->loadWithSuccessHandler([](auto& view) { view->setFrame({0, 0, 320, 50}); }, nullptr,
//                                    [](auto&) { ... });
//
// Main-thread object; made by the facade with the banner's fetch URL.
#pragma once

#include "platform/uikit/View.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/tamblet/TambletAdModel.h"
#include "sdk/tamblet/TambletAdsDelegate.h"
#include "sdk/tamblet/TambletUnitHandlers.h"

#include "sdk/tamblet/detail/TambletUnitSupport.h"

#include <memory>
#include <optional>
#include <string>

class TambletAdRedirector;

namespace UIKit {
class ImageView;
class WebView;
} // namespace UIKit

class TambletBannerView : public Foundation::Named<TambletBannerView, "TambletBannerView", UIKit::View>,
                          public UIKit::WebViewDelegate {
public:
    using SuccessHandler = TambletSuccessHandler<TambletBannerView>;
    using FailureHandler = TambletFailureHandler<TambletBannerView>;
    using ClickHandler = TambletClickHandler<TambletBannerView>;

    // A view of zero frame until its owner sets one.
    static std::shared_ptr<TambletBannerView> initBannerWithFetchURL(std::optional<std::string> fetchURL);
    // Units are made with their fetch URL: this logs the misuse and answers nothing.
    static std::shared_ptr<TambletBannerView> init();

    TambletBannerView();
    ~TambletBannerView() override;

    // Returns at once; the outcome comes later on the main thread. A load while another runs
    // is not refused: each reports on its own.
    void loadWithSuccessHandler(SuccessHandler onSuccess, FailureHandler onFailure, ClickHandler onClick);
    void loadAd();
    // The shown ad has a click link.
    bool isLoaded() const;

    const std::optional<std::string>& fetchURL() const { return m_fetchURL; }
    std::shared_ptr<TambletAdsDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TambletAdsDelegate>& delegate) { m_delegate = delegate; }
    const std::shared_ptr<TambletAdModel>& model() const { return m_model; }
    const std::shared_ptr<UIKit::ImageView>& adView() const { return m_adView; }
    const std::shared_ptr<UIKit::WebView>& webView() const { return m_webView; }
    std::optional<std::string> impressionURL();
    // Posts the impression at once when the view is in a superview.
    void setImpressionURL(std::optional<std::string> url);
    bool clicked() const { return m_clicked; }
    const std::shared_ptr<TambletAdRedirector>& store() const { return m_store; }

    // The tap recognizer's action, and a "#click" link of the page.
    void adClicked();
    // The web ad shown goes (another ad takes its place, or the banner that shows the view is let
    // go): its page ends for good and its web view leaves the view.
    void endWebAd();

    void willMoveToSuperview(const std::shared_ptr<UIKit::View>& newSuperview) override;

    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;
    void webViewDidStartLoad(UIKit::WebView& webView) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;
    void webViewDidStopPage(UIKit::WebView& webView, const std::string& reason) override;

protected:
    void didCreate() override;

private:
    void configure();
    bool configureFromModel(const std::shared_ptr<TambletAdModel>& model);
    void notifyImpression();
    void bannerClicked();
    void openITunes();
    void refreshBanner();
    void adLoaded(const SuccessHandler& onSuccess);
    void bannerError(const Foundation::ErrorPtr& error, const FailureHandler& onFailure);

    std::optional<std::string> m_fetchURL;
    std::weak_ptr<TambletAdsDelegate> m_delegate;
    std::shared_ptr<TambletAdModel> m_model;
    std::shared_ptr<UIKit::ImageView> m_adView;
    std::shared_ptr<UIKit::WebView> m_webView;
    TambletUnitSupport::PendingImpression m_impression;
    bool m_clicked = false;
    // The page of the web ad shown has failed and that was reported.
    bool m_pageFailureReported = false;
    std::shared_ptr<TambletAdRedirector> m_store;
    ClickHandler m_onClickHandler;
    FailureHandler m_onFailureHandler;
};
