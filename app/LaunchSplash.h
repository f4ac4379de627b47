// The overlay the launch lays over the window while the family's root screen settles beneath
// it (the toolkit's SplashViewController): told who hears that it has gone, started once its
// view is on top of the window, and turned with the device while it is up. The toolkit stands on
// the application core, so it installs the maker of its splash when it registers its classes;
// a program without the toolkit's interface (the application core's own tests) has no maker,
// and its launch no splash.
//
//     LaunchSplash::setMaker([] { return std::make_shared<SplashViewController>(); });
//     auto splash = LaunchSplash::make();         // none without a maker
//     splash->setDelegate(appDelegate);
//     window->addSubview(splash->view());
//     splash->startSplashScreen();
//
// Main-thread objects; setMaker and make from any thread.
#pragma once

#include "app/SplashDelegate.h"
#include "platform/uikit/ViewController.h"

#include <functional>
#include <memory>

class LaunchSplash : public UIKit::ViewController {
public:
    using Maker = std::function<std::shared_ptr<LaunchSplash>()>;

    // The splash's maker from now on (an empty one takes it back).
    static void setMaker(Maker maker);
    // A new splash, or none without a maker.
    static std::shared_ptr<LaunchSplash> make();

    // setDelegate: held weakly; told splashDidHide when the splash has gone.
    virtual void setDelegate(std::weak_ptr<SplashDelegate> delegate) = 0;
    // startSplashScreen: starts the timeline, once, right after the view was put over the window.
    virtual void startSplashScreen() = 0;
    // convertSplashToOrientation:withDuration: turns the splash to the interface orientation.
    virtual void convertSplashToOrientation(UIKit::InterfaceOrientation orientation, double duration) = 0;
};
