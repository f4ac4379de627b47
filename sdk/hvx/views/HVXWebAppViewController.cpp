#include "sdk/hvx/views/HVXWebAppViewController.h"

#include "platform/network/URLRequest.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/View.h"
#include "sdk/hvx/HVXInterstitial.h"
#include "sdk/hvx/bridge/HVXWebAppWebViewDelegate.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/requests/HVXSlotInterface.h"
#include "sdk/hvx/views/HVXOpener.h"
#include "sdk/hvx/views/detail/HVXIntrinsicImages.h"

#include <mutex>

namespace {

// The close button's size and place: an MRAID ad's at the top right, others' at the top left.
constexpr double WebAppMRAIDCloseSide = 50;
constexpr double WebAppCloseSide = 32;
constexpr double CloseButtonTurnSeconds = 0.2;

// The pages' gmsg "customClose" reaches the controller by name.
void registerWebAppMethodsOnce()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        Runtime::registerClass<HVXWebAppViewController>();
        Runtime::registerMethod(HVXWebAppViewController::staticClassName(), "setUseCustomClose:",
                                [](Foundation::Object& target, const Foundation::Array& arguments) {
                                    auto* controller = dynamic_cast<HVXWebAppViewController*>(&target);
                                    if (controller && !arguments.empty())
                                        controller->setUseCustomClose(arguments[0].boolValue());
                                    return Foundation::Value();
                                },
                                {"v", "@", ":", "c"});
    });
}

bool showsMRAIDAd(const HVXWebAppViewController& controller)
{
    auto slot = controller.slot();
    return slot && slot->isMRAID();
}

} // namespace

HVXWebAppViewControllerPrivate::~HVXWebAppViewControllerPrivate()
{
    if (m_webView && m_webViewDelegate && m_webView->delegate() == m_webViewDelegate)
        m_webView->setDelegate({});
    if (m_bannerScreenshot)
        m_bannerScreenshot->removeFromSuperview();
}

std::shared_ptr<HVXSlotInterface> HVXWebAppViewControllerPrivate::interstitialSlot() const
{
    auto interstitial = m_interstitial.lock();
    return interstitial ? std::dynamic_pointer_cast<HVXSlotInterface>(interstitial->slot()) : nullptr;
}

HVXWebAppViewController::HVXWebAppViewController(std::shared_ptr<HVXWebView> webView,
                                                 std::weak_ptr<HVXInterstitial> interstitial)
    : Named(std::make_shared<HVXWebAppViewControllerPrivate>())
{
    requireCreate();
    registerWebAppMethodsOnce();
    auto companion = vars();
    companion->m_isExpandable = webView != nullptr;
    companion->m_webView = std::move(webView);
    companion->m_interstitial = std::move(interstitial);
}

HVXWebAppViewController::~HVXWebAppViewController()
{
    auto companion = vars();
    if (companion->m_webView)
        companion->m_webView->setViewController({});
    if (companion->m_webViewDelegate) {
        if (auto opener = std::dynamic_pointer_cast<HVXOpener>(companion->m_webViewDelegate->opener())) {
            opener->setSlot({});
            opener->setDelegateManager(nullptr);
        }
    }
}

void HVXWebAppViewController::didCreate()
{
    HVXViewController::didCreate();
    auto companion = vars();
    if (!companion->m_webView) {
        companion->m_webView = Foundation::Object::create<HVXWebView>(view()->bounds());
        companion->m_webView->setViewController(weakSelf<UIKit::ViewController>());
    }
}

std::shared_ptr<HVXWebAppViewControllerPrivate> HVXWebAppViewController::vars() const
{
    return std::static_pointer_cast<HVXWebAppViewControllerPrivate>(privateData());
}

const std::shared_ptr<HVXWebView>& HVXWebAppViewController::webView() const
{
    return vars()->m_webView;
}

bool HVXWebAppViewController::allowFileAccess() const
{
    auto companion = vars();
    auto delegate = companion->m_webView
                        ? std::dynamic_pointer_cast<HVXWebViewDelegate>(companion->m_webView->delegate())
                        : nullptr;
    return delegate ? delegate->allowFileAccess() : companion->m_allowFileAccess;
}

void HVXWebAppViewController::setAllowFileAccess(bool allow)
{
    auto companion = vars();
    companion->m_allowFileAccess = allow;
    if (companion->m_webView) {
        if (auto delegate = std::dynamic_pointer_cast<HVXWebViewDelegate>(companion->m_webView->delegate()))
            delegate->setAllowFileAccess(allow);
    }
}

bool HVXWebAppViewController::useCustomClose() const
{
    return vars()->m_useCustomClose;
}

void HVXWebAppViewController::setUseCustomClose(bool use)
{
    auto companion = vars();
    if (companion->m_closeButton)
        companion->m_closeButton->setImage(
            use ? nullptr : HVXIntrinsicImages::sharedInstance()->closeButton(), UIKit::ControlStateNormal);
    companion->m_useCustomClose = use;
}

void HVXWebAppViewController::load(const std::optional<Foundation::URL>& url)
{
    if (!url)
        return;
    auto companion = vars();
    if (companion->m_webView && companion->m_viewHasAppeared)
        companion->m_webView->loadRequest(Foundation::URLRequest::requestWithURL(*url));
    else
        companion->m_urlToLoad = url;
}

void HVXWebAppViewController::loadHTML(const std::optional<std::string>& html,
                                       const std::optional<Foundation::URL>& baseURL)
{
    if (!html)
        return;
    auto companion = vars();
    if (companion->m_webView && companion->m_viewHasAppeared) {
        companion->m_webView->loadHTMLString(*html, baseURL);
    } else {
        companion->m_htmlToLoad = html;
        companion->m_htmlBaseURLToLoad = baseURL;
    }
}

bool HVXWebAppViewController::shouldDismissOnAppClose()
{
    // An ad that sent the user to another application stays on screen when the user comes back.
    auto companion = vars();
    auto opener = companion->m_webViewDelegate
                      ? std::dynamic_pointer_cast<HVXOpener>(companion->m_webViewDelegate->opener())
                      : nullptr;
    const bool loaded = companion->m_webViewDelegate && companion->m_webViewDelegate->hasLoadedAtLeastOnce();
    if ((loaded || companion->m_isExpandable) && opener && opener->didOpenAnotherApplication()) {
        opener->setDidOpenAnotherApplication(false);
        return false;
    }
    return true;
}

void HVXWebAppViewController::viewWillAppear(bool animated)
{
    HVXViewController::viewWillAppear(animated);
    auto companion = vars();
    if (companion->m_viewHasAppeared)
        return;
    companion->m_viewHasAppeared = true;
    auto web = companion->m_webView;
    auto root = view();

    if (companion->m_isExpandable) {
        // A picture of the banner stays in its place while its web view is full screen.
        web->saveState();
        auto screenshot = std::make_shared<UIKit::ImageView>(HVXIntrinsicImages::screenshotOfView(web));
        screenshot->setFrame(web->frame());
        companion->m_bannerScreenshot = screenshot;
        if (auto superview = web->superview())
            superview->addSubview(screenshot);
        web->removeFromSuperview();
        web->reset();
        web->notifyOfSdkEvent("expanding");
    }

    web->setFrame(root->bounds());
    web->setHidden(false);
    root->addSubview(web);

    auto delegate =
        std::make_shared<HVXWebAppWebViewDelegate>(std::weak_ptr<HVXWebAppDelegateHost>(companion));
    companion->m_webViewDelegate = delegate;
    if (auto opener = delegate->opener()) {
        opener->setSlot(companion->m_slot);
        opener->setDelegateManager(delegateManager());
    }
    delegate->setAllowFileAccess(companion->m_allowFileAccess);
    web->setDelegate(delegate);

    if (companion->m_urlToLoad) {
        web->loadRequest(Foundation::URLRequest::requestWithURL(*companion->m_urlToLoad));
        companion->m_urlToLoad.reset();
    } else if (companion->m_htmlToLoad) {
        web->loadHTMLString(*companion->m_htmlToLoad, companion->m_htmlBaseURLToLoad);
        companion->m_htmlToLoad.reset();
        companion->m_htmlBaseURLToLoad.reset();
    }
    makeCloseButton();
}

void HVXWebAppViewController::makeCloseButton()
{
    auto companion = vars();
    auto root = view();
    auto button = UIKit::Button::buttonWithType(UIKit::ButtonType::Custom);
    button->setImage(HVXIntrinsicImages::sharedInstance()->closeButton(), UIKit::ControlStateNormal);
    button->setShowsTouchWhenHighlighted(true);
    button->setEnabled(true);
    button->setAccessibilityLabel("Close Advertisement");
    if (showsMRAIDAd(*this))
        button->setFrame({root->bounds().size.width - WebAppMRAIDCloseSide, 0, WebAppMRAIDCloseSide,
                          WebAppMRAIDCloseSide});
    else
        button->setFrame({0, 0, WebAppCloseSide, WebAppCloseSide});
    button->addTarget(weakSelf<Foundation::Object>(),
                      Runtime::actionOf<HVXWebAppViewController>(
                          [](HVXWebAppViewController& controller, auto) { controller.relinquishScreen(); }),
                      UIKit::ControlEventTouchUpInside);
    root->addSubview(button);
    companion->m_closeButton = button;
    if (companion->m_useCustomClose)
        button->setImage(nullptr, UIKit::ControlStateNormal);
}

void HVXWebAppViewController::viewDidAppear(bool animated)
{
    HVXViewController::viewDidAppear(animated);
    auto companion = vars();
    if (companion->m_webView)
        companion->m_webView->forceRotateToOrientation(interfaceOrientation());
    if (companion->m_webViewDelegate)
        companion->m_webViewDelegate->setPendingOnShow(true);
}

void HVXWebAppViewController::viewDidDisappear(bool animated)
{
    HVXViewController::viewDidDisappear(animated);
    auto companion = vars();
    if (companion->m_isCollapsing && companion->m_webView)
        companion->m_webView->notifyOfSdkEvent("collapsed");
}

void HVXWebAppViewController::relinquishScreen()
{
    if (isRelinquished())
        return;
    auto companion = vars();
    if (companion->m_webView) {
        companion->m_webView->notifyOfSdkEvent("onhide");
        if (companion->m_isExpandable) {
            companion->m_isCollapsing = true;
            companion->m_webView->restoreState();
        }
        // A page that does not go back to its banner (the interstitial's, one an ad opened) ends
        // with the screen, once it has heard that it is hidden.
        if (!companion->m_isExpandable || companion->m_interstitial.lock())
            companion->m_webView->closePage();
    }
    HVXViewController::relinquishScreen();
}

void HVXWebAppViewController::willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation,
                                                               double duration)
{
    HVXViewController::willRotateToInterfaceOrientation(orientation, duration);
    auto button = vars()->m_closeButton;
    if (button && showsMRAIDAd(*this))
        UIKit::View::animateWithDuration(CloseButtonTurnSeconds, [button] { button->setHidden(true); });
}

void HVXWebAppViewController::didRotateFromInterfaceOrientation(
    UIKit::InterfaceOrientation fromInterfaceOrientation)
{
    HVXViewController::didRotateFromInterfaceOrientation(fromInterfaceOrientation);
    auto companion = vars();
    auto button = companion->m_closeButton;
    if (button && showsMRAIDAd(*this)) {
        auto frame = button->frame();
        frame.origin.x =
            (companion->m_webView ? companion->m_webView->frame().size.width : view()->bounds().size.width) -
            WebAppMRAIDCloseSide;
        button->setFrame(frame);
        UIKit::View::animateWithDuration(CloseButtonTurnSeconds, [button] { button->setHidden(false); });
    }
    if (companion->m_webView)
        companion->m_webView->didRotateToOrientation(interfaceOrientation());
}
