#include "sdk/tamblet/TambletWebViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/ActivityViewController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Toolbar.h"
#include "sdk/tamblet/TambletViewAnimator.h"

namespace {

constexpr UIKit::ViewAutoresizing FlexibleSize =
    UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight;

Foundation::Array animations(const char* first, const char* second)
{
    return Foundation::Array{Foundation::Value(first), Foundation::Value(second)};
}

bool belowSystem6()
{
    return Foundation::floatValue(UIKit::Device::currentDevice()->systemVersion()) < 6;
}

} // namespace

TambletWebViewController::TambletWebViewController(Foundation::URL url) : m_url(std::move(url)) {}

void TambletWebViewController::didCreate()
{
    Named::didCreate();
    m_webView = newWebViewWithUrl(m_url);
}

std::shared_ptr<UIKit::WebView> TambletWebViewController::newWebViewWithUrl(const Foundation::URL& url)
{
    auto webView = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 480});
    webView->setAllowsInlineMediaPlayback(true);
    webView->setScalesPageToFit(true);
    webView->setDelegate(weakSelf<TambletWebViewController>());
    webView->loadRequest(Foundation::URLRequest::requestWithURL(url));
    return webView;
}

void TambletWebViewController::showWithCloseHandler(CloseHandler onClose)
{
    Foundation::checkMainThread();
    m_onClose = std::move(onClose);
    if (!m_window) {
        m_window = Foundation::Object::create<TambletWindow>();
        if (belowSystem6())
            m_window->addSubview(view());
    }
    m_window->setRootViewController(self<TambletWebViewController>());
    m_window->showWindow();
}

void TambletWebViewController::viewDidLoad()
{
    Named::viewDidLoad();
    const CoreGraphics::Rect bounds = view()->bounds();
    m_contentView = Foundation::Object::create<UIKit::View>(bounds);
    m_contentView->setAutoresizingMask(FlexibleSize);

    const CoreGraphics::Rect content = m_contentView->bounds();
    const CoreGraphics::Rect strip{content.origin.x, content.origin.y, content.width(),
                                   std::min<CoreGraphics::Float>(ToolbarHeight, content.height())};
    const CoreGraphics::Rect rest{content.origin.x, content.origin.y + strip.height(), content.width(),
                                  content.height() - strip.height()};

    auto toolbar = Foundation::Object::create<UIKit::Toolbar>(strip);
    toolbar->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth |
                                 UIKit::ViewAutoresizingFlexibleBottomMargin);
    toolbar->setBarStyle(UIKit::BarStyle::Black);
    auto weak = weakSelf<TambletWebViewController>();
    auto action = [weak](void (TambletWebViewController::*method)()) {
        return [weak, method](const std::shared_ptr<UIKit::BarButtonItem>&) {
            if (auto self = weak.lock())
                ((*self).*method)();
        };
    };
    m_shareButton = Foundation::Object::create<UIKit::BarButtonItem>(
        UIKit::BarButtonSystemItem::Action, action(&TambletWebViewController::share));
    m_safariButoon = Foundation::Object::create<UIKit::BarButtonItem>(
        UIKit::BarButtonSystemItem::Reply, action(&TambletWebViewController::openInSafari));
    toolbar->setItems(
        {Foundation::Object::create<UIKit::BarButtonItem>(UIKit::BarButtonSystemItem::Done,
                                                          action(&TambletWebViewController::close)),
         Foundation::Object::create<UIKit::BarButtonItem>(UIKit::BarButtonSystemItem::FlexibleSpace),
         m_shareButton, m_safariButoon});
    m_contentView->addSubview(toolbar);

    m_webView->setFrame(rest);
    m_webView->setAutoresizingMask(FlexibleSize);
    m_contentView->addSubview(m_webView);
    configLoadingView();
}

void TambletWebViewController::configLoadingView()
{
    m_loadingView = Foundation::Object::create<UIKit::View>(m_webView->frame());
    m_loadingView->setAutoresizingMask(FlexibleSize);
    m_loadingView->setBackgroundColor(UIKit::Color::blackColor().colorWithAlphaComponent(0.5));
    m_activityIndicator =
        Foundation::Object::create<UIKit::ActivityIndicatorView>(CoreGraphics::Rect{0, 0, 100, 100});
    // The content view's centre in the overlay, which sits in the content view at its own frame.
    const CoreGraphics::Point centre = m_contentView->bounds().center();
    const CoreGraphics::Point origin = m_loadingView->frame().origin;
    m_activityIndicator->setCenter({centre.x - origin.x, centre.y - origin.y});
    m_activityIndicator->setAutoresizingMask(
        UIKit::ViewAutoresizingFlexibleLeftMargin | UIKit::ViewAutoresizingFlexibleRightMargin |
        UIKit::ViewAutoresizingFlexibleTopMargin | UIKit::ViewAutoresizingFlexibleBottomMargin);
    m_loadingView->addSubview(m_activityIndicator);
    if (m_webView->isLoading())
        startLodingAnimation();
}

void TambletWebViewController::startLodingAnimation()
{
    if (!m_loadingView)
        return; // the overlay comes with the view, which starts the loading state itself
    m_contentView->addSubview(m_loadingView);
    m_activityIndicator->startAnimating();
    m_shareButton->setEnabled(false);
    m_safariButoon->setEnabled(false);
}

void TambletWebViewController::stopLoadingAnimation()
{
    if (!m_loadingView)
        return;
    m_loadingView->removeFromSuperview();
    m_activityIndicator->stopAnimating();
    m_shareButton->setEnabled(true);
    m_safariButoon->setEnabled(true);
}

void TambletWebViewController::webViewDidStartLoad(UIKit::WebView&)
{
    startLodingAnimation();
}

void TambletWebViewController::webViewDidFinishLoad(UIKit::WebView&)
{
    stopLoadingAnimation();
}

void TambletWebViewController::webViewDidFailLoadWithError(UIKit::WebView&, const Foundation::ErrorPtr&)
{
    stopLoadingAnimation();
    close();
}

void TambletWebViewController::viewDidAppear(bool animated)
{
    Named::viewDidAppear(animated);
    TambletViewAnimator::addView(m_contentView, view(), animations("fade_in", "slide_up"), AnimationTime,
                                 nullptr);
}

void TambletWebViewController::close()
{
    // The page ends at once; the browser slides away empty.
    m_webView->closePage();
    TambletViewAnimator::removeView(m_contentView, animations("fade_in", "slide_down"), AnimationTime,
                                    [self = self<TambletWebViewController>()] {
                                        if (self->m_window)
                                            self->m_window->hideWindow();
                                        self->m_contentView->removeFromSuperview();
                                        if (self->m_window)
                                            self->m_window->setRootViewController(nullptr);
                                        if (auto onClose = std::exchange(self->m_onClose, nullptr))
                                            onClose(self);
                                    });
}

Foundation::URL TambletWebViewController::currentURL() const
{
    auto request = m_webView->request();
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    return url.value_or(m_url);
}

void TambletWebViewController::share()
{
    Foundation::log("share");
    if (belowSystem6())
        return;
    auto sheet = Foundation::Object::create<UIKit::ActivityViewController>(
        Foundation::Array{Foundation::Value(currentURL().absoluteString())}, std::vector<std::string>{});
    // The presentation keeps the sheet until the user's choice has dismissed it.
    presentViewController(sheet, true);
}

void TambletWebViewController::openInSafari()
{
    auto alert = Foundation::Object::create<UIKit::AlertView>(
        "Open in Safari", "Do you want to open this webpage in Safari?", weakSelf<TambletWebViewController>(),
        std::nullopt, std::vector<std::string>{"Yes", "No"});
    alert->show();
}

void TambletWebViewController::alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex)
{
    const std::string title = alertView.buttonTitleAtIndex(buttonIndex);
    if (title == "Yes") {
        const Foundation::URL url = currentURL();
        Foundation::log("url: %@", url.absoluteString());
        UIKit::Application::sharedApplication()->openURL(url);
    } else if (title == "No") {
        alertView.dismissWithClickedButtonIndex(buttonIndex, true);
    }
}
