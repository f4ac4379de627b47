#include "sdk/zorvelads/ZorvelAdExternalWebView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/NavigationItem.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/detail/StoreLinks.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <cmath>

namespace ExternalWebView {

constexpr UIKit::ViewAutoresizing FlexibleSize =
    UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight;

// The page view starts this far below the bar's bottom edge.
constexpr CoreGraphics::Float PageGap = 0.1;

} // namespace ExternalWebView

using namespace ExternalWebView;

std::shared_ptr<ZorvelAdExternalWebView>
ZorvelAdExternalWebView::initWithAd(const std::shared_ptr<ZorvelAd>& ad)
{
    auto view = Foundation::Object::create<ZorvelAdExternalWebView>(ZorvelUtil::screenBounds());
    view->setAd(ad);
    return view;
}

ZorvelAdExternalWebView::ZorvelAdExternalWebView(const CoreGraphics::Rect& frame) : Named(frame) {}

ZorvelAdExternalWebView::~ZorvelAdExternalWebView()
{
    if (m_webView) {
        m_webView->setDelegate({});
        m_webView->stopLoading();
    }
}

void ZorvelAdExternalWebView::didCreate()
{
    Named::didCreate();
    setDelegate(weakSelf<ZorvelAdExternalWebView>());
    m_resignObserver = Foundation::NotificationCenter::defaultCenter().addObserver(
        UIKit::ApplicationWillResignActiveNotification, {},
        [weak = weakSelf<ZorvelAdExternalWebView>()](const Foundation::Notification&) {
            if (auto self = weak.lock())
                self->removeFromSuperview();
        });

    m_webView = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{});
    m_webView->setAllowsInlineMediaPlayback(true);
    m_webView->setDelegate(weakSelf<ZorvelAdExternalWebView>());
    m_webView->setAutoresizingMask(FlexibleSize);
    m_webView->setScalesPageToFit(true);

    setAutoresizesSubviews(true);
    setAutoresizingMask(UIKit::ViewAutoresizingFlexibleHeight);
    setUserInteractionEnabled(true);

    createNavigationBar();
    const CoreGraphics::Rect bar = m_navigationBar->frame();
    m_webView->setFrame({0, bar.maxY() + PageGap, frame().width(), frame().height() - bar.height()});
    addSubview(m_webView);
}

void ZorvelAdExternalWebView::createNavigationBar()
{
    auto weak = weakSelf<ZorvelAdExternalWebView>();
    auto button = [weak](const char* title, void (ZorvelAdExternalWebView::*action)()) {
        return std::make_shared<UIKit::BarButtonItem>(title, UIKit::BarButtonItemStyle::Bordered,
                                                      [weak, action](const auto&) {
                                                          if (auto self = weak.lock())
                                                              ((*self).*action)();
                                                      });
    };
    auto item = std::make_shared<UIKit::NavigationItem>("");
    item->setLeftBarButtonItem(button("back", &ZorvelAdExternalWebView::goBackBrowsing));
    item->setRightBarButtonItem(button("close", &ZorvelAdExternalWebView::closeBrowsing));

    m_navigationBar = Foundation::Object::create<UIKit::NavigationBar>(
        CoreGraphics::Rect{0, 0, ZorvelUtil::screenBounds().width(), NavigationBarHeight});
    m_navigationBar->setBarStyle(UIKit::BarStyle::Default);
    m_navigationBar->setDelegate(weak);
    m_navigationBar->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth);
    m_navigationBar->setItems({item}, true);
    addSubview(m_navigationBar);
}

void ZorvelAdExternalWebView::goBackBrowsing()
{
    if (m_webView->canGoBack())
        m_webView->goBack();
}

void ZorvelAdExternalWebView::closeBrowsing()
{
    Foundation::checkMainThread();
    // The ad may let the browser go when it hears of the closing.
    auto keep = self<ZorvelAdExternalWebView>();
    std::shared_ptr<ZorvelAd> ad = m_ad;
    if (ad)
        ad->externalAdWillClose();
    removeFromSuperview();
    if (ad)
        ad->externalAdDidClose();
}

bool ZorvelAdExternalWebView::webViewShouldStartLoadWithRequest(UIKit::WebView& webView,
                                                                const Foundation::URLRequestPtr& request,
                                                                UIKit::WebViewNavigationType navigationType)
{
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    const std::string address = url ? url->absoluteString() : std::string();
    ZorvelAdsLog::debug("ZorvelAdExternalWebView: should start loading url [%@] with navigation type [%d]",
                        address, static_cast<int>(navigationType));
    if (!url)
        return false;
    // Store and application links leave the application: for the user who touched the page only.
    // The ad leaves the application with its own page's touch, which opening this browser used
    // up: the touch taken here is handed to it for this one opening, and none is left over.
    if (m_ad && ZorvelStoreLinks::isAppStoreUrl(address)) {
        if (!webView.consumeTransientActivation("opening " + address))
            return false;
        std::shared_ptr<UIKit::WebView> adPage = m_ad->webView();
        if (adPage)
            adPage->notifyUserActivation();
        const bool opened = m_ad->openAppStoreUrl(address);
        if (adPage)
            adPage->clearTransientActivation();
        if (opened)
            return false;
    }
    // Whatever else a server or a page names must be a web address: a local file or a script
    // address does not load, as a page that cannot be loaded.
    if (!ZorvelStoreLinks::isWebAddress(url->absoluteString())) {
        ZorvelAdsLog::debug("ZorvelAdExternalWebView: not loading url [%@]", address);
        return false;
    }
    return true;
}

void ZorvelAdExternalWebView::webViewDidStartLoad(UIKit::WebView&)
{
    ZorvelAdsLog::debug("ZorvelAdExternalWebView: webViewDidStartLoad");
}

void ZorvelAdExternalWebView::webViewDidFinishLoad(UIKit::WebView& webView)
{
    ZorvelAdsLog::debug("ZorvelAdExternalWebView: webViewDidFinishLoad");
    removeLoadingView();
    webView.stringByEvaluatingJavaScriptFromString("document.body.style.webkitTouchCallout='none';");
}

void ZorvelAdExternalWebView::showLoadingView(const std::shared_ptr<UIKit::View>& view)
{
    if (m_loadingView || !view)
        return;
    const CoreGraphics::Rect covered = view->bounds();
    m_spinner = std::make_shared<UIKit::ActivityIndicatorView>(UIKit::ActivityIndicatorViewStyle::White);
    m_spinner->setFrame({std::round((covered.width() - SpinnerSize) / 2),
                         std::round((covered.height() - SpinnerSize) / 2), SpinnerSize, SpinnerSize});
    m_loadingView = Foundation::Object::create<UIKit::View>(CoreGraphics::Rect{{0, 0}, covered.size});
    m_loadingView->setBackgroundColor(UIKit::Color::colorWithWhite(0, LoadingCoverAlpha));
    m_spinner->setCenter(m_webView->center());
    view->addSubview(m_loadingView);
    m_loadingView->addSubview(m_spinner);
    m_spinner->startAnimating();
}

void ZorvelAdExternalWebView::removeLoadingView()
{
    if (!m_spinner)
        return;
    m_spinner->removeFromSuperview();
    if (m_loadingTextView)
        m_loadingTextView->removeFromSuperview();
    if (m_loadingView)
        m_loadingView->removeFromSuperview();
    m_spinner->stopAnimating();
    m_spinner = nullptr;
    m_loadingTextView = nullptr;
    m_loadingView = nullptr;
}

void ZorvelAdExternalWebView::didAddSubview(const std::shared_ptr<UIKit::View>& subview)
{
    Named::didAddSubview(subview);
    ZorvelAdsLog::always("subview added %@", Foundation::Value(subview));
}

void ZorvelAdExternalWebView::willRemoveSubview(const std::shared_ptr<UIKit::View>& subview)
{
    Named::willRemoveSubview(subview);
    ZorvelAdsLog::always("subview removed %@", Foundation::Value(subview));
}
