#include "sdk/tamblet/TambletFullscreenViewController.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/network/URLError.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/webview/WebView.h"
#include "sdk/tamblet/TambletAdRedirector.h"
#include "sdk/tamblet/TambletImpressionNotifier.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/TambletSessionManager.h"
#include "sdk/tamblet/TambletViewAnimator.h"

#include <cmath>
#include <string_view>

namespace {

constexpr UIKit::ViewAutoresizing FlexibleSize =
    UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight;
constexpr UIKit::ViewAutoresizing StaysTopRight =
    UIKit::ViewAutoresizingFlexibleLeftMargin | UIKit::ViewAutoresizingFlexibleBottomMargin;
// NSFoundationVersionNumber of system 6.1: up to it a controller asks for the full-screen layout.
constexpr double LastSystem6Foundation = 993.0;

bool isPortrait(UIKit::InterfaceOrientation orientation)
{
    return orientation == UIKit::InterfaceOrientationPortrait ||
           orientation == UIKit::InterfaceOrientationPortraitUpsideDown;
}

std::shared_ptr<TambletSessionManager> manager()
{
    return TambletSessionManager::sharedManager();
}

} // namespace

TambletFullscreenViewController::TambletFullscreenViewController(std::shared_ptr<TambletAdModel> model)
{
    m_statsEvents.reserve(2);
    configureFromModel(std::move(model));
    if (std::floor(System::DeviceProfile::current().foundationVersionNumber()) <= LastSystem6Foundation)
        setWantsFullScreenLayout(true);
}

std::shared_ptr<TambletFullscreenViewController>
TambletFullscreenViewController::initWithModel(std::shared_ptr<TambletAdModel> model)
{
    return Foundation::Object::create<TambletFullscreenViewController>(std::move(model));
}

TambletFullscreenViewController::~TambletFullscreenViewController()
{
    if (isViewLoaded())
        view()->removeFromSuperview();
    releaseHandlers();
    if (m_repeatingTimer)
        m_repeatingTimer->invalidate();
    if (m_adWindow)
        m_adWindow->setRootViewController(nullptr);
}

void TambletFullscreenViewController::configureFromModel(std::shared_ptr<TambletAdModel> model)
{
    m_adType = TypeEmpty;
    if (model) {
        if (model->closeButtonImage && model->image)
            m_adType = TypeImage;
        if (model->closeButtonImage && model->imageLandscape)
            m_adType = TypePortraitAndLandscape;
        if (model->webview)
            m_adType = TypeWeb;
    }
    m_model = std::move(model);
}

void TambletFullscreenViewController::addTap(const std::shared_ptr<UIKit::View>& view,
                                             void (TambletFullscreenViewController::*action)())
{
    auto tap = std::make_shared<UIKit::TapGestureRecognizer>(
        weakSelf<TambletFullscreenViewController>(),
        [action](Foundation::Object& target, const std::shared_ptr<Foundation::Object>&) {
            (static_cast<TambletFullscreenViewController&>(target).*action)();
        });
    view->addGestureRecognizer(tap);
    view->setUserInteractionEnabled(true);
}

std::shared_ptr<UIKit::ImageView>
TambletFullscreenViewController::imageViewWith(const std::shared_ptr<UIKit::Image>& image,
                                               UIKit::ViewContentMode mode)
{
    auto imageView = Foundation::Object::create<UIKit::ImageView>(image);
    imageView->setContentMode(mode);
    imageView->setFrame(m_adView->bounds());
    imageView->setAutoresizingMask(FlexibleSize);
    addTap(imageView, &TambletFullscreenViewController::adClicked);
    return imageView;
}

std::shared_ptr<UIKit::View>
TambletFullscreenViewController::closeButtonViewWith(const std::shared_ptr<UIKit::Image>& image)
{
    double width = m_adView ? m_adView->bounds().size.width : view()->bounds().size.width;
    auto area = Foundation::Object::create<UIKit::View>(CoreGraphics::Rect{
        width - CloseAreaSize - CloseAreaMargin, CloseAreaMargin, CloseAreaSize, CloseAreaSize});
    area->setAutoresizingMask(StaysTopRight);
    addTap(area, &TambletFullscreenViewController::adCloseButtonClicked);
    auto picture = Foundation::Object::create<UIKit::ImageView>(image);
    picture->setFrame({CloseImageInset, CloseImageInset, CloseImageSize, CloseImageSize});
    picture->setAutoresizingMask(UIKit::ViewAutoresizingNone);
    area->addSubview(picture);
    return area;
}

void TambletFullscreenViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    m_adView = Foundation::Object::create<UIKit::View>(view()->bounds());
    m_adView->setAutoresizingMask(FlexibleSize);
    switch (m_adType) {
    case TypeImage:
        m_backgroundImageView = imageViewWith(m_model->image, UIKit::ViewContentMode::ScaleAspectFill);
        m_backgroundImageView->setClipsToBounds(true);
        m_backgroundImageView->layer()->setShouldRasterize(true);
        m_backgroundImageView->layer()->setRasterizationScale(UIKit::Screen::mainScreen()->scale());
        m_adView->addSubview(m_backgroundImageView);
        m_closeButtonView = closeButtonViewWith(m_model->closeButtonImage);
        m_adView->addSubview(m_closeButtonView);
        break;
    case TypePortraitAndLandscape:
        m_landscapeImageView = imageViewWith(m_model->imageLandscape, UIKit::ViewContentMode::ScaleToFill);
        m_portraitImageView = imageViewWith(m_model->imagePortrait, UIKit::ViewContentMode::ScaleToFill);
        m_adView->addSubview(m_landscapeImageView);
        m_adView->addSubview(m_portraitImageView);
        showImageFor(UIKit::Application::sharedApplication()->statusBarOrientation());
        m_closeButtonView = closeButtonViewWith(m_model->closeButtonImage);
        m_adView->addSubview(m_closeButtonView);
        break;
    case TypeWeb: {
        // The page closes and clicks the ad through its own links: no close area of ours.
        const auto& web = m_model->webview;
        web->setBackgroundColor(UIKit::Color::blackColor());
        web->setDelegate(weakSelf<TambletFullscreenViewController>());
        web->setFrame(m_adView->bounds());
        web->setAutoresizingMask(FlexibleSize);
        if (const auto& scroller = web->scrollView()) {
            scroller->setScrollEnabled(false);
            scroller->setPagingEnabled(false);
            scroller->setBounces(false);
        }
        m_adView->addSubview(web);
        break;
    }
    default:
        break;
    }
}

void TambletFullscreenViewController::showImageFor(UIKit::InterfaceOrientation orientation)
{
    bool portrait = isPortrait(orientation);
    if (m_portraitImageView)
        m_portraitImageView->setAlpha(portrait ? 1 : 0);
    if (m_landscapeImageView)
        m_landscapeImageView->setAlpha(portrait ? 0 : 1);
}

void TambletFullscreenViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    TambletViewAnimator::addView(
        m_adView, view(), m_model->showAnimations.value_or(Foundation::Array()), m_model->showAnimationTime,
        [weak = weakSelf<TambletFullscreenViewController>()] {
            auto self = weak.lock();
            if (!self || !self->m_model->useParallax || !(*self->m_model->useParallax > 0))
                return;
            TambletViewAnimator::addParallax(self->m_adView, -static_cast<int>(*self->m_model->useParallax));
        });
}

bool TambletFullscreenViewController::showWithDismissBlock(DismissBlock dismissBlock)
{
    Foundation::checkMainThread();
    if (manager()->showingFullscreenAd()) {
        TambletLog("One fullscreen is already shown.");
        return false;
    }
    manager()->setShowingFullscreenAd(true);
    m_dismissBlock = std::move(dismissBlock);
    if (!m_adWindow) {
        m_adWindow = Foundation::Object::create<TambletWindow>();
        m_adWindow->addSubview(view());
    }
    m_adWindow->setRootViewController(self<TambletFullscreenViewController>());
    m_adWindow->showWindow();
    m_statsShow = TambletAnalyticsEventShow::event();
    notifyImpression();
    if (m_repeatingTimer)
        m_repeatingTimer->invalidate();
    m_repeatingTimer = Foundation::Timer::scheduled(
        RepeatingTimerInterval, true,
        [weak = weakSelf<TambletFullscreenViewController>()](Foundation::Timer&) {
            if (auto self = weak.lock())
                self->repeatingTimerSelector();
        });
    return true;
}

void TambletFullscreenViewController::repeatingTimerSelector()
{
    if (m_adWindow)
        m_adWindow->makeKeyAndVisible();
}

void TambletFullscreenViewController::notifyImpression()
{
    if (!m_model->impressionUrlString)
        return;
    auto notifier = std::make_shared<TambletImpressionNotifier>();
    notifier->setUrl(m_model->impressionUrlString);
    notifier->notify();
}

void TambletFullscreenViewController::hide()
{
    Foundation::checkMainThread();
    // The screen stays alive through its close animation: its window is what the user sees.
    TambletViewAnimator::removeView(m_adView, m_model->closeAnimations.value_or(Foundation::Array()),
                                    m_model->closeAnimationTime,
                                    [self = self<TambletFullscreenViewController>()] {
                                        if (self->m_repeatingTimer) {
                                            self->m_repeatingTimer->invalidate();
                                            self->m_repeatingTimer.reset();
                                        }
                                        TambletViewAnimator::removeParallax(self->m_adView);
                                        if (self->m_adWindow) {
                                            self->m_adWindow->hideWindow();
                                            self->m_adWindow->setRootViewController(nullptr);
                                        }
                                        manager()->setShowingFullscreenAd(false);
                                    });
}

void TambletFullscreenViewController::dismiss()
{
    hide();
    // A web ad's page ends with its dismissal (closed, clicked through or failed): nothing of it
    // runs on behind the close animation or afterwards.
    if (m_model && m_model->webview) {
        m_model->webview->setDelegate({});
        m_model->webview->closePage();
    }
    if (m_statsShow) {
        m_statsShow->complete();
        m_statsEvents.push_back(std::move(m_statsShow));
        m_statsShow.reset();
    }
    if (m_dismissBlock) {
        DismissBlock block = std::move(m_dismissBlock);
        m_dismissBlock = nullptr;
        Events events = std::move(m_statsEvents);
        m_statsEvents = Events();
        m_statsEvents.reserve(2);
        block(events);
    }
    releaseHandlers();
}

void TambletFullscreenViewController::releaseHandlers()
{
    m_onClickHandler = nullptr;
    m_onCloseHandler = nullptr;
    m_onErrorHandler = nullptr;
}

void TambletFullscreenViewController::addEvents(const Events& events)
{
    for (const auto& event : events)
        if (event)
            m_statsEvents.push_back(event);
}

void TambletFullscreenViewController::didFailWithError(const Foundation::ErrorPtr& error)
{
    if (m_onErrorHandler) {
        ErrorHandler handler = m_onErrorHandler;
        handler(error);
    }
    dismiss();
}

void TambletFullscreenViewController::adClicked()
{
    if (m_clicked)
        return;
    m_clicked = true;
    TambletLog("Fullscreen clicked.");
    if (m_onClickHandler) {
        Handler handler = m_onClickHandler;
        handler();
    }
    openITunes();
}

void TambletFullscreenViewController::openITunes()
{
    m_store = TambletAdRedirector::initWithModel(m_model);
    auto weak = weakSelf<TambletFullscreenViewController>();
    m_store->openStoreOnSuccess(
        [weak](const Events& events) {
            if (auto self = weak.lock()) {
                self->addEvents(events);
                self->dismiss();
            }
        },
        [weak](const Foundation::ErrorPtr& error, const Events& events) {
            if (auto self = weak.lock()) {
                self->addEvents(events);
                self->didFailWithError(error);
            }
        },
        m_model->openInside, m_model->appOrSite, m_model->followRedirect);
}

void TambletFullscreenViewController::adCloseButtonClicked()
{
    TambletLog("Fullscreen closed.");
    if (m_onCloseHandler) {
        Handler handler = m_onCloseHandler;
        handler();
    }
    dismiss();
}

bool TambletFullscreenViewController::webViewShouldStartLoadWithRequest(
    UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
    UIKit::WebViewNavigationType navigationType)
{
    switch (navigationType) {
    case UIKit::WebViewNavigationType::LinkClicked:
        break;
    case UIKit::WebViewNavigationType::FormSubmitted:
    case UIKit::WebViewNavigationType::BackForward:
    case UIKit::WebViewNavigationType::Reload:
    case UIKit::WebViewNavigationType::FormResubmitted:
        return false;
    default:
        return true;
    }
    // A clicked link never loads. Only the ad's own page speaks for the ad (not a frame in it),
    // and a click, which opens something for the user, takes the touch that led to it. A new
    // window a frame of the ad opens on a touch of its own is the ad's click too.
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    if (url && webView.isNewWindowFromChildFrame(request)) {
        if (webView.consumeTransientActivation("a click on " + url->absoluteString()))
            adClicked();
        return false;
    }
    if (!url || !webView.isStartedByOwnMainPage(request))
        return false;
    const std::string& address = url->absoluteString();
    auto holds = [&address](std::string_view part) { return address.find(part) != std::string::npos; };
    if (holds("#close") || holds("cadrelle-skip"))
        adCloseButtonClicked();
    else if (holds("#click") && webView.consumeTransientActivation("a click on " + address))
        adClicked();
    return false;
}

void TambletFullscreenViewController::webViewDidStartLoad(UIKit::WebView& webView)
{
    webView.setUserInteractionEnabled(false);
}

void TambletFullscreenViewController::webViewDidFinishLoad(UIKit::WebView& webView)
{
    webView.setUserInteractionEnabled(true);
}

void TambletFullscreenViewController::webViewDidFailLoadWithError(UIKit::WebView&,
                                                                  const Foundation::ErrorPtr& error)
{
    if (error && error->code() == Foundation::URLErrorCancelled)
        return;
    didFailWithError(error);
}

bool TambletFullscreenViewController::shouldAutorotateToInterfaceOrientation(
    UIKit::InterfaceOrientation orientation) const
{
    if (!m_orientations)
        return true;
    for (const auto& element : *m_orientations)
        if (element.isNumber() && element.integerValue() == orientation)
            return true;
    return false;
}

UIKit::InterfaceOrientationMask TambletFullscreenViewController::supportedInterfaceOrientations() const
{
    if (!m_orientations)
        return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Phone
                   ? PhoneOrientations
                   : AllOrientations;
    UIKit::InterfaceOrientationMask mask = 0;
    for (const auto& element : *m_orientations) {
        unsigned shift = element.unsignedIntValue();
        if (shift < 32)
            mask |= 1u << shift;
    }
    return mask;
}

void TambletFullscreenViewController::willRotateToInterfaceOrientation(
    UIKit::InterfaceOrientation orientation, double duration)
{
    UIKit::View::animateWithDuration(duration,
                                     [weak = weakSelf<TambletFullscreenViewController>(), orientation] {
                                         if (auto self = weak.lock())
                                             self->showImageFor(orientation);
                                     });
}
