#include "sdk/hvx/HVXInterstitial.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ViewController.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/bridge/HVXNotificationCenter.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/bridge/HVXWebViewDelegate.h"
#include "sdk/hvx/requests/HVXRequestPrivate.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/statistics/HVXClickTrackerCollection.h"
#include "sdk/hvx/support/HVXDelegateManager.h"
#include "sdk/hvx/support/HVXMacros.h"
#include "sdk/hvx/support/HVXPrivateUtilities.h"
#include "sdk/hvx/views/HVXInterstitialAppController.h"
#include "sdk/hvx/views/HVXWebAppViewController.h"

HVXInterstitial::HVXInterstitial()
{
    requireCreate();
}

HVXInterstitial::~HVXInterstitial()
{
    if (auto slot = HVXPrivateUtilities::removePrivateObjectForKey(this)) {
        if (auto own = std::dynamic_pointer_cast<HVXSlot>(slot)) {
            if (own->webView())
                own->webView()->setViewController({});
            own->setInterstitial({});
            own->cancelPendingAndFutureActions();
        }
    }
}

void HVXInterstitial::didCreate()
{
    Named::didCreate();
    auto screen = UIKit::Screen::mainScreen();
    auto slot = HVXSlot::initWithFrame(screen ? screen->bounds() : CoreGraphics::Rect{});
    slot->setInterstitial(weakSelf<HVXInterstitial>());
    HVXPrivateUtilities::setPrivateObject(slot, this);
    auto controller =
        Foundation::Object::create<HVXWebAppViewController>(slot->webView(), weakSelf<HVXInterstitial>());
    m_viewController = controller;
    if (slot->webView()) {
        slot->webView()->setViewController(controller);
        // The web view's actions, read without keeping the web view: once its screen has closed,
        // nothing of its page is kept for them.
        m_observers.push_back(HVXNotificationCenter::defaultCenter().addObserver(
            HVXWebViewDelegate::DidReceiveWebActionNotification, Foundation::Value(),
            [weak = weakSelf<HVXInterstitial>(),
             web = std::weak_ptr<HVXWebView>(slot->webView())](const Foundation::Notification& notification) {
                auto self = weak.lock();
                auto page = web.lock();
                if (self && page && notification.object.object() == page)
                    self->webAction(notification);
            }));
    }
}

std::shared_ptr<HVXSlot> HVXInterstitial::slot() const
{
    return HVXPrivateUtilities::privateObjectAs<HVXSlot>(this);
}

std::shared_ptr<HVXRequestPrivate> HVXInterstitial::privateRequest() const
{
    auto own = slot();
    return own ? own->requestPrivate() : nullptr;
}

void HVXInterstitial::loadRequest(const std::shared_ptr<HVXRequest>& request)
{
    m_request = request;
    if (m_hasBeenUsed) {
        sendInterstitialError(HVXRequestError::errorWithCode(kHVXErrorInterstitialAlreadyUsed, m_request));
        return;
    }
    if (auto own = slot())
        own->loadRequest(request);
}

bool HVXInterstitial::isReady() const
{
    auto own = slot();
    return own && own->state() == HVXSlot::StateReady;
}

void HVXInterstitial::presentFromRootViewController(const std::shared_ptr<UIKit::ViewController>& root)
{
    if (m_hasBeenUsed) {
        sendInterstitialError(HVXRequestError::errorWithCode(kHVXErrorInterstitialAlreadyUsed, m_request));
        return;
    }
    if (!isReady()) {
        HVXMacros::pubLog(NotReadyMessage);
        return;
    }
    auto keep = self<HVXInterstitial>();
    auto own = slot();
    if (own->isMediating()) {
        own->presentMediatedInterstitialFromRootViewController(root);
    } else {
        if (own->webView())
            own->webView()->setDelegate({});
        auto controller = std::dynamic_pointer_cast<HVXWebAppViewController>(m_viewController);
        if (controller) {
            controller->setDelegateManager(own->delegateManager());
            controller->setSupportedOrientations(own->supportedOrientations());
            controller->setSlot(own);
        }
        own->setWebView(nullptr);
        HVXClickTrackerCollection::sharedInstance()->trackURLs(own->pendingTrackingURLs());
        // From here the page's web actions are the user's.
        m_isPresented = true;
        if (controller)
            controller->presentFromViewController(root);
        m_viewController.reset();
    }
    m_isPresented = true;
    m_hasBeenUsed = true;
}

void HVXInterstitial::loadAndDisplayRequest(const std::shared_ptr<HVXRequest>& request,
                                            const std::shared_ptr<UIKit::Window>& window,
                                            const std::shared_ptr<UIKit::Image>& initialImage)
{
    auto own = slot();
    if (own)
        own->setCalledLoadAndDisplayRequest(true);
    m_request = request;
    if (m_hasBeenUsed) {
        sendInterstitialError(HVXRequestError::errorWithCode(kHVXErrorInterstitialAlreadyUsed, m_request));
        return;
    }
    double timeout = DefaultApplicationTimeout;
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    if (!defaults->objectForKey("applicationTimeout").isNull()) {
        timeout = defaults->doubleForKey("applicationTimeout");
        if (timeout <= 0) {
            HVXMacros::pubLog(ZeroTimeoutMessage);
            return;
        }
    }
    auto controller =
        HVXInterstitialAppController::create(window, initialImage, timeout, self<HVXInterstitial>());
    if (own) {
        own->delegateManager()->setSdkInterstitialDelegate(controller);
        own->loadRequest(request);
    }
}

void HVXInterstitial::cancel()
{
    if (auto own = slot())
        own->cancelPendingAndFutureActions();
}

void HVXInterstitial::sendInterstitialError(const Foundation::ErrorPtr& error)
{
    auto keep = self<HVXInterstitial>();
    HVXMacros::pubLog(Foundation::format("%@", error ? error->localizedDescription() : std::string()));
    auto own = slot();
    if (!own)
        return;
    own->setState(HVXSlot::StateFailed);
    own->cancelPendingActions();
    own->delegateManager()->didFailToReceiveAdWithError(error);
}

void HVXInterstitial::webAction(const Foundation::Notification& notification)
{
    // Before it is shown the page's own loads are no user's action: the first load of the ad's
    // HTML is offered as a navigation like any other, and must not cancel the interstitial.
    if (!m_isPresented)
        return;
    const Foundation::Value& action = notification.userInfo["a"];
    if (action.isNull() || (action.isString() && action.string() == "open"))
        if (auto own = slot())
            own->cancelPendingActions();
}

std::shared_ptr<HVXInterstitialDelegate> HVXInterstitial::delegate() const
{
    auto own = slot();
    return own ? own->delegateManager()->interstitialDelegate() : nullptr;
}

void HVXInterstitial::setDelegate(std::weak_ptr<HVXInterstitialDelegate> delegate)
{
    if (auto own = slot()) {
        own->delegateManager()->setInterstitialDelegate(std::move(delegate));
        own->delegateManager()->setInterstitial(weakSelf<HVXInterstitial>());
    }
}

std::shared_ptr<HVXInAppPurchaseDelegate> HVXInterstitial::inAppPurchaseDelegate() const
{
    auto own = slot();
    return own ? own->delegateManager()->inAppPurchaseDelegate() : nullptr;
}

void HVXInterstitial::setInAppPurchaseDelegate(std::weak_ptr<HVXInAppPurchaseDelegate> delegate)
{
    if (auto own = slot())
        own->delegateManager()->setInAppPurchaseDelegate(std::move(delegate));
}

const std::string& HVXInterstitial::adUnitID() const
{
    static const std::string none;
    auto own = slot();
    return own ? own->adUnitID() : none;
}

void HVXInterstitial::setAdUnitID(const std::string& adUnitID)
{
    if (auto own = slot())
        own->setAdUnitID(adUnitID);
}

std::optional<std::string> HVXInterstitial::adNetworkClassName() const
{
    auto own = slot();
    return own ? own->adNetworkClassName() : std::nullopt;
}
