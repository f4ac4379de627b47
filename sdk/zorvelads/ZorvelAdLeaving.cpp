// The ad view leaving for the system, the store or the click-through browser, the link
// actions' outcomes, the alerts a server action opens and the loading cover.
#include "sdk/zorvelads/ZorvelAd.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAdUtil.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/ZorvelEventController.h"
#include "sdk/zorvelads/detail/StoreLinks.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <cmath>
#include <utility>

namespace {

constexpr double LoadingTimeout = 20.0;
constexpr CoreGraphics::Float SpinnerSize = 25;

bool onStoreHost(const Foundation::URL& url)
{
    return Foundation::lowercase(url.host().value_or("")).ends_with(StoreKit::Store.webHost);
}

} // namespace

void ZorvelAd::showAlert(const std::string& message, const std::string& cancelButtonTitle,
                         const std::string& confirmButtonTitle)
{
    if (m_alertView)
        m_alertView->dismissWithClickedButtonIndex(0, false);
    m_alertView = std::make_shared<UIKit::AlertView>("", message, self<ZorvelAd>(), cancelButtonTitle,
                                                     std::vector<std::string>{confirmButtonTitle});
    m_alertView->show();
}

void ZorvelAd::alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex)
{
    auto keep = alertView.self<UIKit::AlertView>();
    alertView.dismissWithClickedButtonIndex(buttonIndex, false);
    if (m_alertView.get() == &alertView)
        m_alertView.reset();
    Foundation::Dictionary params;
    ZorvelEventController::fireEvent(buttonIndex == 0 ? "userConfirmed" : "userCanceled", self<ZorvelAd>(),
                                     m_adFrame, params);
}

void ZorvelAd::showLoadFailureAlert()
{
    // A message box on the page's behalf is for the person who touched it, once per touch.
    if (!mayActForPage("a message box"))
        return;
    auto alert = std::make_shared<UIKit::AlertView>("", "Could not load page. Please try again.",
                                                    std::weak_ptr<UIKit::AlertViewDelegate>(), std::nullopt,
                                                    std::vector<std::string>{"Ok"});
    alert->show();
}

bool ZorvelAd::openUrlInNativeBrowser(const std::string& url)
{
    std::optional<Foundation::URL> address = Foundation::URL::fromString(url);
    if (!address)
        return false;
    auto application = UIKit::Application::sharedApplication();
    if (!onStoreHost(*address) && !application->canOpenURL(*address))
        return false;
    // Leaving the application takes the touch the page was given.
    if (!takeTouch("leaving the application for " + url))
        return false;
    if (auto delegate = ZorvelAds::getAdDelegate())
        delegate->spaceWillLeaveApplication(m_adSpace);
    if (application->openURL(*address))
        return true;
    ZorvelAdsLog::debug("Unable to launch URL %@", url);
    Foundation::Dictionary params;
    ZorvelEventController::fireEvent("launchUrlFailed", self<ZorvelAd>(), m_adFrame, params);
    return true;
}

void ZorvelAd::openSKAppstore(int64_t appId)
{
    auto sheet = std::dynamic_pointer_cast<StoreKit::StoreProductViewController>(
        Runtime::instantiate(StoreKit::StoreProductViewController::staticClassName()));
    if (!sheet || !m_webView || !takeTouch(Foundation::format("the store's item %lld", (long long)appId)))
        return;
    sheet->setDelegate(self<ZorvelAd>());
    m_storeSheet = sheet;
    showLoadingView(m_webView);
    std::weak_ptr<ZorvelAd> weak = self<ZorvelAd>();
    if (m_loadingTimeout)
        m_loadingTimeout->invalidate();
    m_loadingTimeout = Foundation::RunLoop::main().performAfterDelay(this, LoadingTimeout, [weak] {
        if (auto ad = weak.lock())
            ad->removeLoadingView();
    });
    sheet->loadProductWithParameters(
        {{StoreKit::StoreProductParameterITunesItemIdentifier, Foundation::Value(appId)}},
        [weak, sheet](bool loaded, const Foundation::ErrorPtr&) {
            auto ad = weak.lock();
            if (!ad)
                return;
            ad->removeLoadingView();
            if (!loaded)
                return;
            if (ad->activeFrameTakeover())
                if (auto window = ad->window())
                    window->setHidden(true);
            if (auto rvc = ZorvelAdManager::instance()->getRvc())
                rvc->presentViewController(sheet, true);
        });
}

void ZorvelAd::productViewControllerDidFinish(
    const std::shared_ptr<StoreKit::StoreProductViewController>& controller)
{
    (void)controller;
    if (!ZorvelAdUtil::canDoSKAppStore()) {
        ZorvelAdsLog::debug("ZorvelAdAction: StoreKit framework is not linked in, unexpected call to "
                            "productViewControllerDidFinish");
        return;
    }
    if (auto rvc = ZorvelAdManager::instance()->getRvc())
        rvc->dismissViewControllerAnimated(true);
    m_storeSheet.reset();
    if (activeFrameTakeover())
        removeTakeoverWindows();
}

void ZorvelAd::showLoadingView(const std::shared_ptr<UIKit::View>& view)
{
    if (!view)
        return;
    removeLoadingView();
    const CoreGraphics::Rect bounds = view->bounds();
    auto spinner = std::make_shared<UIKit::ActivityIndicatorView>(UIKit::ActivityIndicatorViewStyle::White);
    spinner->setFrame({std::round((bounds.size.width - SpinnerSize) * 0.5),
                       std::round((bounds.size.height - SpinnerSize) * 0.5), SpinnerSize, SpinnerSize});
    const CoreGraphics::Rect screen = ZorvelUtil::screenBounds();
    auto cover =
        std::make_shared<UIKit::View>(CoreGraphics::Rect(0, 0, screen.size.width, screen.size.height));
    cover->setBackgroundColor(UIKit::Color::blackColor());
    cover->setAlpha(0.4);
    cover->setCenter(bounds.center());
    spinner->setCenter(
        CoreGraphics::Point{cover->bounds().size.width * 0.5, cover->bounds().size.height * 0.5});
    view->addSubview(cover);
    cover->addSubview(spinner);
    spinner->startAnimating();
    m_loadingView = cover;
    m_spinner = spinner;
}

void ZorvelAd::removeLoadingView()
{
    if (auto spinner = std::dynamic_pointer_cast<UIKit::ActivityIndicatorView>(m_spinner)) {
        spinner->removeFromSuperview();
        spinner->stopAnimating();
    }
    if (m_loadingView)
        m_loadingView->removeFromSuperview();
    m_spinner.reset();
    m_loadingView.reset();
}

void ZorvelAd::linkProcessed(const std::string& url, const std::string& adAction)
{
    ZorvelAdsLog::debug("Link processed with final url %@ for ad action %@", url, adAction);
    auto self = this->self<ZorvelAd>();
    std::optional<Foundation::URL> address = url.empty() ? std::nullopt : Foundation::URL::fromString(url);
    if (adAction == "directOpen") {
        if (address)
            openUrlInExternalWebView(Foundation::MutableURLRequest::create(*address));
        else
            showLoadFailureAlert();
        removeLoadingView();
    } else if (adAction == "verifyUrl") {
        Foundation::Dictionary params;
        ZorvelEventController::fireEvent("urlVerified", self, m_adFrame, params);
    } else if (adAction == "processRedirect") {
        Foundation::Dictionary params;
        ZorvelEventController::fireEvent("userConfirmed", self, m_adFrame, params);
        // Only a web address loads in the ad; anything else fails as an unloadable page does.
        // The touch that started the redirect is the page's again for this load alone: the
        // store or the click-through browser where it lands takes it, no script of the page.
        const bool touched = std::exchange(m_redirectCarriesTouch, false);
        if (address && ZorvelStoreLinks::isWebAddress(url) && m_webView) {
            auto webView = m_webView;
            if (touched)
                webView->notifyUserActivation();
            webView->loadRequest(Foundation::MutableURLRequest::create(*address));
            if (touched)
                webView->clearTransientActivation();
        } else {
            showLoadFailureAlert();
        }
        removeLoadingView();
    }
}

void ZorvelAd::linkNotProcessed(const Foundation::ErrorPtr& error, const std::string& adAction)
{
    (void)error;
    ZorvelAdsLog::debug("Link not processed for ad action %@", adAction);
    if (adAction == "verifyUrl") {
        Foundation::Dictionary params;
        ZorvelEventController::fireEvent("urlNotVerified", self<ZorvelAd>(), m_adFrame, params);
    } else if (adAction == "processRedirect") {
        m_redirectCarriesTouch = false;
        showLoadFailureAlert();
        removeLoadingView();
    }
}
