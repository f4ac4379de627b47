#include "sdk/tamblet/TambletBannerView.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/network/URLError.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/webview/WebView.h"
#include "sdk/tamblet/TambletAdRedirector.h"
#include "sdk/tamblet/TambletBannerAdFetcher.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/detail/TambletUnitSupport.h"

#include <utility>

namespace {

constexpr UIKit::ViewAutoresizing FillBounds =
    UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight;

} // namespace

std::shared_ptr<TambletBannerView>
TambletBannerView::initBannerWithFetchURL(std::optional<std::string> fetchURL)
{
    TambletLog("Initializating Banner.");
    auto view = Foundation::Object::create<TambletBannerView>();
    view->m_fetchURL = std::move(fetchURL);
    return view;
}

std::shared_ptr<TambletBannerView> TambletBannerView::init()
{
    TambletLog(Foundation::format("You should not call init on %@.", std::string(staticClassName())));
    return nullptr;
}

TambletBannerView::TambletBannerView() = default;

TambletBannerView::~TambletBannerView()
{
    if (m_webView)
        m_webView->setDelegate({});
}

void TambletBannerView::didCreate()
{
    Named::didCreate();
    configure();
}

void TambletBannerView::configure()
{
    setBackgroundColor(UIKit::Color::clearColor());
    addGestureRecognizer(std::make_shared<UIKit::TapGestureRecognizer>(
        self<TambletBannerView>(),
        Runtime::actionOf<TambletBannerView>([](TambletBannerView& view, auto) { view.adClicked(); })));
    setUserInteractionEnabled(true);
}

// Loading.

void TambletBannerView::loadAd()
{
    loadWithSuccessHandler(nullptr, nullptr, nullptr);
}

void TambletBannerView::loadWithSuccessHandler(SuccessHandler onSuccess, FailureHandler onFailure,
                                               ClickHandler onClick)
{
    Foundation::checkMainThread();
    TambletLog("Requesting banner data.");
    auto self = this->self<TambletBannerView>();
    TambletUnitSupport::fetchOnce(
        std::make_shared<TambletBannerAdFetcher>(), m_fetchURL,
        [self, onSuccess, onFailure, onClick](const std::shared_ptr<TambletAdModel>& model) {
            self->configureFromModel(model);
            self->adLoaded(onSuccess);
            self->m_onClickHandler = onClick;
            self->m_onFailureHandler = onFailure;
        },
        [self, onFailure](const Foundation::ErrorPtr& error) { self->bannerError(error, onFailure); });
}

bool TambletBannerView::isLoaded() const
{
    return m_model && m_model->clickUrlString;
}

bool TambletBannerView::configureFromModel(const std::shared_ptr<TambletAdModel>& model)
{
    if (model->webview) {
        if (model->webview != m_webView) {
            const std::shared_ptr<UIKit::WebView>& web = model->webview;
            web->setBackgroundColor(UIKit::Color::clearColor());
            web->setOpaque(false);
            web->setDelegate(self<TambletBannerView>());
            web->setFrame(bounds());
            web->setAutoresizingMask(FillBounds);
            if (const std::shared_ptr<UIKit::ScrollView>& scroller = web->scrollView()) {
                scroller->setScrollEnabled(false);
                scroller->setPagingEnabled(false);
                scroller->setBounces(false);
            }
            endWebAd();
            m_webView = web;
            m_pageFailureReported = false;
            addSubview(web);
        }
    } else {
        endWebAd();
        if (!m_adView) {
            m_adView = Foundation::Object::create<UIKit::ImageView>(bounds());
            m_adView->setAutoresizingMask(FillBounds);
            addSubview(m_adView);
        }
        m_adView->setImage(model->image);
        setNeedsDisplay();
    }
    setImpressionURL(model->impressionUrlString);
    m_model = model;
    return true;
}

void TambletBannerView::endWebAd()
{
    if (auto web = std::exchange(m_webView, nullptr)) {
        web->setDelegate({});
        web->closePage();
        web->removeFromSuperview();
    }
}

void TambletBannerView::adLoaded(const SuccessHandler& onSuccess)
{
    TambletUnitSupport::announce("Banner did received.", onSuccess, self<TambletBannerView>(), m_delegate,
                                 &TambletAdsDelegate::tambletAdDidReceive);
}

void TambletBannerView::bannerError(const Foundation::ErrorPtr& error, const FailureHandler& onFailure)
{
    TambletUnitSupport::logFailure("Error on banner: %@", error, onFailure, self<TambletBannerView>());
    TambletUnitSupport::tellFailure(m_delegate, error);
}

// Impression.

std::optional<std::string> TambletBannerView::impressionURL()
{
    return m_impression.url();
}

void TambletBannerView::setImpressionURL(std::optional<std::string> url)
{
    m_impression.set(std::move(url), superview() != nullptr);
}

void TambletBannerView::notifyImpression()
{
    m_impression.post();
}

void TambletBannerView::willMoveToSuperview(const std::shared_ptr<UIKit::View>& newSuperview)
{
    View::willMoveToSuperview(newSuperview);
    if (newSuperview) {
        notifyImpression();
        return;
    }
    m_onClickHandler = nullptr;
    m_onFailureHandler = nullptr;
}

// Clicks.

void TambletBannerView::adClicked()
{
    if (m_clicked)
        return;
    bannerClicked();
    // Only an opening that starts holds further taps off, until it fails or the new ad arrives:
    // a tap before the first ad opens nothing and must not make the banner deaf.
    if (isLoaded()) {
        m_clicked = true;
        openITunes();
    }
}

void TambletBannerView::bannerClicked()
{
    TambletUnitSupport::announce("Banner clicked.", m_onClickHandler, self<TambletBannerView>(), m_delegate,
                                 &TambletAdsDelegate::tambletUserClickedInTheAd);
}

void TambletBannerView::openITunes()
{
    auto self = this->self<TambletBannerView>();
    auto store = TambletAdRedirector::initWithModel(m_model);
    m_store = store;
    store->openStoreOnSuccess(
        [self](const TambletAdRedirector::Events&) {
            self->m_store = nullptr;
            self->refreshBanner();
        },
        [self](const Foundation::ErrorPtr& error, const TambletAdRedirector::Events&) {
            self->m_store = nullptr;
            self->m_clicked = false;
            self->bannerError(error, self->m_onFailureHandler);
        },
        m_model->openInside, m_model->appOrSite, m_model->followRedirect);
}

void TambletBannerView::refreshBanner()
{
    loadWithSuccessHandler([](const std::shared_ptr<TambletBannerView>& view) { view->m_clicked = false; },
                           m_onFailureHandler, m_onClickHandler);
}

// The page of a web ad.

bool TambletBannerView::webViewShouldStartLoadWithRequest(UIKit::WebView& webView,
                                                          const Foundation::URLRequestPtr& request,
                                                          UIKit::WebViewNavigationType navigationType)
{
    switch (navigationType) {
    case WebKit::NavigationType::LinkClicked: {
        std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
        std::string text = url ? url->absoluteString() : std::string();
        // A click opens the store: the page gets one only for a touch of its own.
        if ((!url || text.find("#click") != std::string::npos) &&
            webView.consumeTransientActivation("a click on " + text))
            adClicked();
        return false;
    }
    case WebKit::NavigationType::FormSubmitted:
    case WebKit::NavigationType::BackForward:
    case WebKit::NavigationType::Reload:
    case WebKit::NavigationType::FormResubmitted:
        return false;
    default:
        return true;
    }
}

void TambletBannerView::webViewDidStartLoad(UIKit::WebView& webView)
{
    webView.setUserInteractionEnabled(false);
}

void TambletBannerView::webViewDidFinishLoad(UIKit::WebView& webView)
{
    webView.setUserInteractionEnabled(true);
}

void TambletBannerView::webViewDidFailLoadWithError(UIKit::WebView& webView,
                                                    const Foundation::ErrorPtr& error)
{
    // Cancelled: the page's own navigation replaced its load (whose end is the page's business),
    // or a stop for good ended it, which is told next.
    if (error && error->domain() == Foundation::URLErrorDomain &&
        error->code() == Foundation::URLErrorCancelled)
        return;
    // One report for the ad's page; what it fails after that is noted once for the page.
    if (std::exchange(m_pageFailureReported, true)) {
        webView.logOncePerPage("further failures", "TambletBannerView: further failures of the ad's page are "
                                                   "not reported until the next ad");
        return;
    }
    bannerError(error, m_onFailureHandler);
}

void TambletBannerView::webViewDidStopPage(UIKit::WebView& webView, const std::string& reason)
{
    // The ad was received with its page: that load was told. The page stays as it was left.
    TambletLog("Banner's page stopped: " + reason + ".");
}
