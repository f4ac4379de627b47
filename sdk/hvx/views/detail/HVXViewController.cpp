#include "sdk/hvx/views/detail/HVXViewController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/View.h"
#include "sdk/hvx/requests/HVXSlotInterface.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"
#include "sdk/hvx/support/HVXDelegateManager.h"
#include "sdk/hvx/support/HVXDevice.h"
#include "sdk/hvx/support/HVXMacros.h"
#include "sdk/hvx/support/HVXPrivateUtilities.h"

#include <mutex>

namespace {

// The pages' gmsg "close" reaches a full-screen controller by name.
void registerScreenMethodsOnce()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        Runtime::registerClass<HVXViewController>();
        Runtime::registerMethod(HVXViewController::staticClassName(), "relinquishScreen",
                                [](Foundation::Object& target, const Foundation::Array&) {
                                    if (auto* controller = dynamic_cast<HVXViewController*>(&target))
                                        controller->relinquishScreen();
                                    return Foundation::Value();
                                },
                                {"v", "@", ":"});
    });
}

bool statusBarIsManaged(const UIKit::ViewController& controller)
{
    return HVXDevice::isOSAtLeastMajor(3, 2, 0) &&
           controller.modalPresentationStyle() == UIKit::ModalPresentationStyleFullScreen;
}

} // namespace

HVXViewController::HVXViewController(std::shared_ptr<HVXViewControllerPrivate> companion)
    : m_private(companion ? std::move(companion) : std::make_shared<HVXViewControllerPrivate>())
{
    registerScreenMethodsOnce();
    HVXPrivateUtilities::setPrivateObject(m_private, this);
    m_private->m_supportedOrientations = 1;
    setModalTransitionStyle(UIKit::ModalTransitionStyleCoverVertical);
}

HVXViewController::~HVXViewController()
{
    HVXPrivateUtilities::removePrivateObjectForKey(this);
}

std::shared_ptr<HVXDelegateManager> HVXViewController::delegateManager() const
{
    if (!m_private->m_delegateManager)
        m_private->m_delegateManager = std::make_shared<HVXDelegateManager>();
    return m_private->m_delegateManager;
}

void HVXViewController::setDelegateManager(std::shared_ptr<HVXDelegateManager> manager)
{
    m_private->m_delegateManager = std::move(manager);
}

void HVXViewController::setSupportedOrientations(int32_t code)
{
    if (code != 0)
        m_private->m_supportedOrientations = code;
}

bool HVXViewController::isFirstHVXViewController() const
{
    return !std::dynamic_pointer_cast<HVXViewController>(parent());
}

void HVXViewController::loadView()
{
    // Laid out over the whole screen from the start, so what viewWillAppear builds from the
    // view's size does not move when the status bar goes.
    setWantsFullScreenLayout(true);
    auto view = std::make_shared<UIKit::View>(UIKit::Screen::mainScreen()->bounds());
    setView(std::move(view));
}

void HVXViewController::viewDidLoad()
{
    UIKit::ViewController::viewDidLoad();
    auto root = view();
    root->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth | UIKit::ViewAutoresizingFlexibleHeight);
    root->setOpaque(true);
    root->setBackgroundColor(UIKit::Color::blackColor());
    root->setClipsToBounds(true);
}

void HVXViewController::viewDidAppear(bool animated)
{
    // The call made 0.6 s after presentation completes an appearance the system did not
    // report, and does nothing more when it did.
    if (!view()->isUserInteractionEnabled()) {
        UIKit::ViewController::viewDidAppear(animated);
        view()->setUserInteractionEnabled(true);
        if (isFirstHVXViewController())
            m_private->m_interactingWithParent = false;
    }
    m_private->m_viewDidAppear = true;
}

void HVXViewController::viewDidDisappear(bool animated)
{
    UIKit::ViewController::viewDidDisappear(animated);
    if (m_private->m_slot) {
        if (auto stats = m_private->m_slot->slotStats()) {
            stats->endTimingNamed("plpd");
            stats->endTimingNamed("pcl");
        }
    }
    if (isFirstHVXViewController() && m_private->m_interactingWithParent) {
        m_private->m_interactingWithParent = false;
        if (m_private->m_appClosing)
            delegateManager()->willLeaveApplication();
    }
    m_private->m_viewDidAppear = false;
}

bool HVXViewController::shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const
{
    switch (m_private->m_supportedOrientations) {
    case 2:
        return orientation == UIKit::InterfaceOrientationPortrait;
    case 3:
        return orientation == UIKit::InterfaceOrientationLandscapeRight ||
               orientation == UIKit::InterfaceOrientationLandscapeLeft;
    default:
        return true;
    }
}

UIKit::InterfaceOrientationMask HVXViewController::supportedInterfaceOrientations() const
{
    switch (m_private->m_supportedOrientations) {
    case 2:
        return UIKit::InterfaceOrientationMaskPortrait;
    case 3:
        return UIKit::InterfaceOrientationMaskLandscape;
    default:
        return UIKit::InterfaceOrientationMaskAll;
    }
}

void HVXViewController::hideStatusBar()
{
    if (!statusBarIsManaged(*this))
        return;
    auto application = UIKit::Application::sharedApplication();
    m_private->m_statusBarWasHidden = application->isStatusBarHidden();
    if (!m_private->m_statusBarWasHidden)
        application->setStatusBarHidden(true, 0);
}

void HVXViewController::restoreStatusBar()
{
    if (m_private->m_statusBarWasHidden || !statusBarIsManaged(*this))
        return;
    UIKit::Application::sharedApplication()->setStatusBarHidden(false, 0);
}

void HVXViewController::ensureStatusBarHidden()
{
    // statusBarWasHidden keeps the application's own state from before the presentation.
    if (!statusBarIsManaged(*this))
        return;
    auto application = UIKit::Application::sharedApplication();
    if (!application->isStatusBarHidden())
        application->setStatusBarHidden(true, 0);
}

void HVXViewController::appDidEnterForeground()
{
    if (!shouldDismissOnAppClose()) {
        ensureStatusBarHidden();
        return;
    }
    auto parentScreen = std::dynamic_pointer_cast<HVXViewController>(parent());
    if (parentScreen && parentScreen->shouldDismissOnAppClose()) {
        // The parent's dismissal takes this one away; only the hold goes.
        auto keep = self<HVXViewController>();
        if (m_private->m_wasPresentedFromViewController) {
            m_private->m_wasPresentedFromViewController = false;
            m_hold.reset();
        }
        return;
    }
    Dispatch::Queue::main().async([self = self<HVXViewController>()] { self->relinquishScreen(); });
}

void HVXViewController::presentFromViewController(const std::shared_ptr<UIKit::ViewController>& controller)
{
    if (!controller) {
        HVXMacros::pubLog("No UIViewController supplied to the ad.  Cannot continue.");
        return;
    }
    view()->setUserInteractionEnabled(false);
    if (HVXDevice::isOSAtLeastMajor(4, 0, 0) && !m_foregroundObserver.isActive()) {
        m_foregroundObserver = Foundation::NotificationCenter::defaultCenter().addObserver(
            UIKit::ApplicationWillEnterForegroundNotification, {},
            [weak = weakSelf<HVXViewController>()](const Foundation::Notification&) {
                if (auto self = weak.lock())
                    self->appDidEnterForeground();
            });
    }
    m_hold = self<HVXViewController>();
    m_private->m_wasPresentedFromViewController = true;
    Foundation::NotificationCenter::defaultCenter().post(kAdModalViewControllerWillPresentFullScreen,
                                                         Foundation::Value(self<HVXViewController>()));
    if (std::dynamic_pointer_cast<HVXViewController>(controller)) {
        m_private->m_interactingWithParent = false;
        controller->presentViewController(self<HVXViewController>(), true);
        return;
    }
    m_private->m_interactingWithParent = true;
    delegateManager()->willPresentScreen();
    hideStatusBar();
    auto application = UIKit::Application::sharedApplication();
    m_private->m_publisherIdleTimerDisabled = application->isIdleTimerDisabled();
    application->setIdleTimerDisabled(true);
    presentSelfFrom(controller);
}

void HVXViewController::presentSelfFrom(const std::shared_ptr<UIKit::ViewController>& controller)
{
    controller->presentViewController(self<HVXViewController>(), true);
    Dispatch::Queue::main().after(0.6, [self = self<HVXViewController>()] { self->viewDidAppear(false); });
}

void HVXViewController::relinquishScreen()
{
    // A second close (the button and the page's "close" at once) changes nothing.
    if (m_relinquished)
        return;
    m_relinquished = true;
    auto keep = self<HVXViewController>();
    view()->setUserInteractionEnabled(false);
    if (m_private->m_wasPresentedFromViewController) {
        m_private->m_wasPresentedFromViewController = false;
        m_hold.reset();
    }
    if (isFirstHVXViewController()) {
        m_private->m_interactingWithParent = true;
        delegateManager()->willDismissScreen();
        restoreStatusBar();
        UIKit::Application::sharedApplication()->setIdleTimerDisabled(
            m_private->m_publisherIdleTimerDisabled);
    } else {
        m_private->m_interactingWithParent = false;
    }
    if (auto presenter = parent()) {
        // didDismissScreen goes out once the dismissal has completed, whoever still holds the
        // controller afterwards.
        presenter->dismissViewControllerAnimated(true, [keep] { keep->sendDidDismissScreen(); });
    }
    Foundation::NotificationCenter::defaultCenter().post(kAdModalViewControllerDidDismissFullScreen,
                                                         Foundation::Value(keep));
}

void HVXViewController::sendDidDismissScreen()
{
    if (m_sentDidDismiss)
        return;
    m_sentDidDismiss = true;
    delegateManager()->didDismissScreen();
}
