#include "toolkit/controllers/SplashViewController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"

#include <numbers>

namespace {

bool isTabletIdiom()
{
    return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
}

// The orientation the main screen is shown in: its root controller's, else the status bar's.
UIKit::InterfaceOrientation mainInterfaceOrientation()
{
    auto application = UIKit::Application::sharedApplication();
    if (auto window = application->keyWindow())
        if (auto root = window->rootViewController())
            return root->interfaceOrientation();
    return application->statusBarOrientation();
}

double logoTurn(UIKit::InterfaceOrientation orientation)
{
    switch (orientation) {
    case 3:
    case 5:
        return std::numbers::pi / 2;
    case 4:
        return 3 * std::numbers::pi / 2;
    case 2:
        return std::numbers::pi;
    default:
        return 0;
    }
}

} // namespace

void SplashViewController::registerClass()
{
    Runtime::registerClass<SplashViewController>();
    LaunchSplash::setMaker([] { return std::make_shared<SplashViewController>(); });
}

void SplashViewController::loadView()
{
    auto view = std::make_shared<UIKit::View>(UIKit::Screen::mainScreen()->bounds());
    view->setAutoresizesSubviews(true);
    setView(view);
}

void SplashViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto view = this->view();
    view->setBackgroundColor(UIKit::Color::blackColor());
    view->setAutoresizesSubviews(false);

    const bool tablet = isTabletIdiom();
    auto background =
        UIKit::Image::imageNamed(tablet ? "Splash_Background_iPad.png" : "Splash_Background_iPhone.png");
    m_bgView = std::make_shared<UIKit::ImageView>(background);
    if (!tablet)
        m_bgView->setFrame(UIKit::Screen::mainScreen()->bounds());
    m_bgView->setAlpha(0);
    view->addSubview(m_bgView);

    m_topLogoImageView = std::make_shared<UIKit::ImageView>(UIKit::Image::imageNamed("Splash_Logo_iPad"));
    view->addSubview(m_topLogoImageView);
    m_topLogoImageView->setAlpha(0);
    m_topLogoImageView->setBackgroundColor(UIKit::Color::clearColor());
    const CoreGraphics::Size size = view->frame().size;
    m_topLogoImageView->setCenter({size.width / 2, size.height / 2});

    convertSplashToOrientation(mainInterfaceOrientation(), 0);
}

void SplashViewController::animateWithSplashAsDelegate(std::string animationID)
{
    UIKit::View::beginAnimations(std::move(animationID));
    UIKit::View::setAnimationDelegate(weakSelf<SplashViewController>());
    std::weak_ptr<SplashViewController> weak = weakSelf<SplashViewController>();
    UIKit::View::setAnimationDidStopSelector(
        [weak](const std::string& animationID, bool finished, const Foundation::Value& context) {
            if (auto splash = weak.lock())
                splash->animationDone(animationID, finished, context);
        });
}

void SplashViewController::startSplashScreen()
{
    Foundation::checkMainThread();
    view();
    animateWithSplashAsDelegate(AppearAnimation);
    UIKit::View::setAnimationCurve(UIKit::ViewAnimationCurveLinear);
    UIKit::View::setAnimationDuration(AppearDuration);
    m_bgView->setAlpha(1);
    m_topLogoImageView->setAlpha(1);
    UIKit::View::commitAnimations();
}

void SplashViewController::convertSplashToOrientation(UIKit::InterfaceOrientation orientation,
                                                      double duration)
{
    Foundation::checkMainThread();
    if (!isTabletIdiom() || !m_topLogoImageView)
        return;
    animateWithSplashAsDelegate("");
    UIKit::View::setAnimationCurve(UIKit::ViewAnimationCurveEaseInOut);
    UIKit::View::setAnimationDuration(duration);
    m_topLogoImageView->setTransform(CoreGraphics::AffineTransform::rotation(logoTurn(orientation)));
    UIKit::View::commitAnimations();
}

void SplashViewController::animationDone(const std::string& animationID, bool, const Foundation::Value&)
{
    if (animationID != AppearAnimation)
        return;
    std::weak_ptr<SplashViewController> weak = weakSelf<SplashViewController>();
    Dispatch::Queue::main().after(HoldDelay, [weak] {
        if (auto splash = weak.lock())
            splash->runActions();
    });
}

void SplashViewController::runActions()
{
    auto view = this->view();
    std::weak_ptr<SplashViewController> weak = weakSelf<SplashViewController>();
    UIKit::View::animateWithDuration(
        ActionsDuration, 0, UIKit::ViewAnimationOptionCurveEaseIn, [view] { view->setAlpha(1); },
        [weak](bool) {
            if (auto splash = weak.lock())
                splash->removeSplash();
        });
}

void SplashViewController::removeSplash()
{
    auto view = this->view();
    UIKit::View::beginAnimations("");
    UIKit::View::setAnimationCurve(UIKit::ViewAnimationCurveEaseOut);
    UIKit::View::setAnimationDuration(FadeDuration);
    m_topLogoImageView->setAlpha(0);
    view->setAlpha(0);
    UIKit::View::commitAnimations();
    std::weak_ptr<SplashViewController> weak = weakSelf<SplashViewController>();
    Dispatch::Queue::main().after(HideDelay, [weak] {
        if (auto splash = weak.lock())
            splash->hideSplash();
    });
}

void SplashViewController::hideSplash()
{
    if (auto delegate = this->delegate())
        delegate->splashDidHide();
    view()->removeFromSuperview();
}
