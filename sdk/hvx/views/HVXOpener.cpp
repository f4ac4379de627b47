#include "sdk/hvx/views/HVXOpener.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/String.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ViewController.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/requests/HVXSlotInterface.h"
#include "sdk/hvx/statistics/HVXClickTrackerCollection.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"
#include "sdk/hvx/support/HVXDelegateManager.h"
#include "sdk/hvx/support/HVXDevice.h"
#include "sdk/hvx/support/HVXNetworkUtilities.h"
#include "sdk/hvx/views/HVXWebAppViewController.h"
#include "sdk/hvx/views/detail/HVXBrowserController.h"
#include "sdk/hvx/views/detail/HVXBrowserWebView.h"
#include "sdk/hvx/views/detail/HVXInAppPurchase.h"
#include "sdk/hvx/views/detail/HVXOpenerDelegate.h"
#include "sdk/hvx/views/detail/HVXPublisherToolbarController.h"
#include "sdk/hvx/views/detail/HVXViewController.h"

namespace {

// The text of a "mailto:" or "sms:" URL after its scheme, split at its first "?".
struct ComposerAddress {
    std::string recipients;
    std::optional<std::string> query;
};

ComposerAddress composerAddress(const Foundation::URL& url)
{
    std::string text = url.absoluteString();
    const auto colon = text.find(':');
    text = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    const auto question = text.find('?');
    if (question == std::string::npos)
        return {text, std::nullopt};
    return {text.substr(0, question), text.substr(question + 1)};
}

std::vector<std::string> splitAtCommas(const std::string& text)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

std::string composerParameter(const Foundation::Dictionary& parameters, const char* key)
{
    auto value = parameters.get(key);
    return value.isString() ? value.string() : std::string();
}

void makeFirstResponder(const std::shared_ptr<UIKit::ViewController>& controller)
{
    if (controller)
        controller->becomeFirstResponder();
}

} // namespace

HVXOpener::HVXOpener() = default;
HVXOpener::~HVXOpener() = default;

void HVXOpener::registerClasses()
{
    HVXOpenerInterface::setFactory([] { return std::make_shared<HVXOpener>(); });
}

bool HVXOpener::isInAppStoreSupported() const
{
    return Runtime::classNamed(StoreKit::StoreProductViewController::staticClassName()) != nullptr;
}

bool HVXOpener::checkStateWithParamter(bool hasParameter) const
{
    return viewController() && hasParameter;
}

bool HVXOpener::mayOpen(const std::string& opening) const
{
    auto web = webView();
    // Native controls (no web view) and the in-app browser's page act for the user.
    if (!web || dynamic_cast<HVXBrowserWebView*>(web.get()))
        return true;
    return web->consumeTransientActivation(opening);
}

void HVXOpener::didOpen()
{
    if (auto slot = m_slot.lock())
        HVXClickTrackerCollection::sharedInstance()->trackURLs(slot->pendingClickURLs());
}

void HVXOpener::didOpenInApp()
{
    didOpen();
    if (auto delegate = m_delegate.lock())
        delegate->didOpenInApplication();
}

void HVXOpener::didOpenExternalApp()
{
    didOpen();
    if (auto delegate = m_delegate.lock())
        delegate->didLeaveApplication();
}

void HVXOpener::openApp(const std::optional<Foundation::URL>& url)
{
    if (url && mayOpen("leaving the application for " + url->absoluteString()))
        leave(url);
}

void HVXOpener::leave(const std::optional<Foundation::URL>& url)
{
    if (!url)
        return;
    didOpenExternalApp();
    if (m_delegateManager)
        m_delegateManager->willLeaveApplication();
    m_didOpenAnotherApplication = true;
    if (auto slot = m_slot.lock(); slot && slot->slotStats())
        slot->slotStats()->setClickBackgroundedApp();
    // Opened on the next turn, so the callbacks above run before the application is left.
    Dispatch::Queue::main().async([url = *url] { UIKit::Application::sharedApplication()->openURL(url); });
}

void HVXOpener::openBrowserToURL(const std::optional<Foundation::URL>& url, int32_t supportedOrientations)
{
    if (!checkStateWithParamter(url.has_value()) ||
        !mayOpen("the in-app browser for " + url->absoluteString()))
        return;
    auto browser = Foundation::Object::create<HVXBrowserController>();
    browser->setSupportedOrientations(supportedOrientations);
    browser->setSlot(slot());
    browser->setDelegateManager(m_delegateManager);
    browser->load(url, m_referringURL);
    browser->presentFromViewController(viewController());
    didOpenInApp();
}

std::shared_ptr<HVXWebAppViewController> HVXOpener::overlayWithWebView(std::shared_ptr<HVXWebView> webView,
                                                                       int32_t orientations,
                                                                       bool usingCustomClose)
{
    auto controller = Foundation::Object::create<HVXWebAppViewController>(std::move(webView));
    controller->setSupportedOrientations(orientations);
    controller->setDelegateManager(m_delegateManager);
    controller->setSlot(slot());
    controller->setUseCustomClose(usingCustomClose);
    return controller;
}

void HVXOpener::presentFullScreen(const std::shared_ptr<HVXWebAppViewController>& controller)
{
    controller->presentFromViewController(viewController());
    didOpenInApp();
}

void HVXOpener::openWebApp(const std::optional<Foundation::URL>& url, int32_t supportedOrientations,
                           bool usingCustomClose)
{
    if (!checkStateWithParamter(url.has_value()) ||
        !mayOpen("a full-screen page of " + url->absoluteString()))
        return;
    auto controller = overlayWithWebView(nullptr, supportedOrientations, usingCustomClose);
    controller->load(url);
    presentFullScreen(controller);
}

void HVXOpener::openWebAppWithHTML(const std::string& html, int32_t supportedOrientations,
                                   bool usingCustomClose)
{
    if (!checkStateWithParamter(true) || !mayOpen("a full-screen page of its own markup"))
        return;
    auto controller = overlayWithWebView(nullptr, supportedOrientations, usingCustomClose);
    controller->loadHTML(html, std::nullopt);
    presentFullScreen(controller);
}

void HVXOpener::expandToWebAppWithSupportedOrientations(int32_t supportedOrientations, bool usingCustomClose)
{
    auto web = webView();
    if (!checkStateWithParamter(web != nullptr))
        return;
    // No expansion out of a full-screen ad.
    if (std::dynamic_pointer_cast<HVXViewController>(viewController()) || !mayOpen("the expanded ad"))
        return;
    presentFullScreen(overlayWithWebView(web, supportedOrientations, usingCustomClose));
}

void HVXOpener::openInAppStore(const std::string& productID,
                               const std::optional<Foundation::URL>& fallbackURL)
{
    if (!mayOpen("the store sheet of product " + productID))
        return;
    auto sheet = isInAppStoreSupported()
                     ? std::dynamic_pointer_cast<StoreKit::StoreProductViewController>(
                           Runtime::instantiate(StoreKit::StoreProductViewController::staticClassName()))
                     : nullptr;
    if (!sheet) {
        leave(fallbackURL);
        return;
    }
    sheet->setDelegate(weakSelf<HVXOpener>());
    Foundation::Dictionary parameters;
    parameters.set(StoreKit::StoreProductParameterITunesItemIdentifier,
                   Foundation::Value(Foundation::integerValue(productID)));
    // The pending answer keeps the opener, the sheet and the fallback alive until it comes.
    sheet->loadProductWithParameters(std::move(parameters), [self = self<HVXOpener>(), sheet, fallbackURL](
                                                                bool loaded, const Foundation::ErrorPtr&) {
        if (!loaded) {
            self->leave(fallbackURL);
            return;
        }
        auto controller = self->viewController();
        auto screen = std::dynamic_pointer_cast<HVXViewController>(controller);
        if (!controller || (screen && screen->isRelinquished()))
            return;
        controller->presentViewController(sheet, true);
        self->didOpenInApp();
    });
}

void HVXOpener::openInAppPurchase(const std::string& productID, uint32_t quantity)
{
    if (!mayOpen("an in-app purchase of " + productID))
        return;
    auto purchase = std::make_shared<HVXInAppPurchase>(productID, quantity);
    if (m_delegateManager)
        m_delegateManager->didReceiveInAppPurchase(purchase);
    didOpenInApp();
    if (auto screen = std::dynamic_pointer_cast<HVXViewController>(viewController()))
        screen->relinquishScreen();
}

void HVXOpener::openEmailComposer(const std::optional<Foundation::URL>& url)
{
    if (!checkStateWithParamter(url.has_value()) ||
        !mayOpen("the mail composer for " + url->absoluteString()))
        return;
    const auto address = composerAddress(*url);
    if (auto composer = MessageUI::MailComposeViewController::create()) {
        const auto parameters = HVXNetworkUtilities::dictionaryFromQueryString(address.query, true);
        composer->setMailComposeDelegate(weakSelf<HVXOpener>());
        if (!address.recipients.empty())
            composer->setToRecipients({address.recipients});
        composer->setCcRecipients(splitAtCommas(composerParameter(parameters, "cc")));
        composer->setBccRecipients(splitAtCommas(composerParameter(parameters, "bcc")));
        composer->setSubject(composerParameter(parameters, "subject"));
        composer->setMessageBody(composerParameter(parameters, "body"), false);
        presentComposerController(composer);
    }
    didOpenExternalApp();
}

void HVXOpener::openSmsComposer(const std::optional<Foundation::URL>& url)
{
    if (!checkStateWithParamter(url.has_value()) || !HVXDevice::isOSAtLeastMajor(4, 0, 0) ||
        !MessageUI::MessageComposeViewController::canSendText() ||
        !mayOpen("the message composer for " + url->absoluteString()))
        return;
    const auto address = composerAddress(*url);
    const auto parameters = HVXNetworkUtilities::dictionaryFromQueryString(address.query, true);
    auto composer = std::make_shared<MessageUI::MessageComposeViewController>();
    composer->setMessageComposeDelegate(weakSelf<HVXOpener>());
    composer->setRecipients(splitAtCommas(address.recipients));
    composer->setBody(composerParameter(parameters, "body"));
    presentComposerController(composer);
    didOpenExternalApp();
}

void HVXOpener::presentComposerController(const std::shared_ptr<UIKit::ViewController>& composer)
{
    auto controller = viewController();
    if (!controller || !composer)
        return;
    auto screen = std::dynamic_pointer_cast<HVXViewController>(controller);
    // A full-screen ad that is being dismissed (or was) takes no composer.
    if (screen && screen->isRelinquished())
        return;
    if (screen && !screen->viewDidAppear()) {
        // The full-screen ad is still coming up: try again shortly, for as long as that screen
        // is still there and not being dismissed.
        Dispatch::Queue::main().after(ComposerRetrySeconds,
                                      [weakOpener = weakSelf<HVXOpener>(),
                                       weakScreen = std::weak_ptr<HVXViewController>(screen), composer] {
                                          auto opener = weakOpener.lock();
                                          auto screen = weakScreen.lock();
                                          if (!opener || !screen || screen->isRelinquished())
                                              return;
                                          opener->presentComposerController(composer);
                                      });
        return;
    }
    auto application = UIKit::Application::sharedApplication();
    const bool keepStatusBarHidden = application->isStatusBarHidden() && HVXDevice::isOSAtLeastMajor(5, 0, 0);
    controller->presentViewController(composer, true);
    if (keepStatusBarHidden)
        application->setStatusBarHidden(true);
}

void HVXOpener::dismissPresented(const std::shared_ptr<UIKit::ViewController>& presented)
{
    auto controller = viewController();
    if (controller)
        controller->dismissViewControllerAnimated(true);
    else if (presented)
        presented->dismissViewControllerAnimated(true);
    makeFirstResponder(controller);
}

void HVXOpener::mailComposeControllerDidFinish(
    const std::shared_ptr<MessageUI::MailComposeViewController>& controller, MessageUI::MailComposeResult,
    const Foundation::ErrorPtr&)
{
    dismissPresented(controller);
}

void HVXOpener::messageComposeViewControllerDidFinish(
    const std::shared_ptr<MessageUI::MessageComposeViewController>& controller,
    MessageUI::MessageComposeResult)
{
    dismissPresented(controller);
}

void HVXOpener::productViewControllerDidFinish(
    const std::shared_ptr<StoreKit::StoreProductViewController>& controller)
{
    dismissPresented(controller);
}

void HVXOpener::openPublisherToolbar(const std::optional<std::string>& adUnitID, const std::string& adContent)
{
    std::optional<std::string> unit = adUnitID;
    if (auto own = slot(); !unit && own && !own->adUnitID().empty())
        unit = own->adUnitID();
    auto toolbar = Foundation::Object::create<HVXPublisherToolbarController>(adContent, unit);
    auto controller = viewController();
    // A screen already up goes first; the toolbar follows once it is gone. No click report.
    if (controller && controller->presentedViewController()) {
        std::weak_ptr<UIKit::ViewController> presenter = controller;
        controller->dismissViewControllerAnimated(
            true, [toolbar, presenter] { toolbar->presentFromViewController(presenter.lock()); });
        return;
    }
    toolbar->presentFromViewController(controller);
}
