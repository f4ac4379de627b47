// The launch splash: laid over the freshly built main screen, a background picture and a
// centred logo fade in over a second, hold for half a second, and fade out with the whole
// splash over the next; 2.9 seconds after the start the splash tells its delegate and takes
// its view out of the window, uncovering the family's root screen beneath. On the tablet the
// logo is turned to the interface orientation, at once when the view loads and over the
// rotation's duration whenever the device turns while the splash is up.
//
//     auto splash = std::make_shared<SplashViewController>();
//     splash->setDelegate(appDelegate);
//     window->addSubview(splash->view());
//     splash->startSplashScreen();
//
// The timeline runs on the clock through the main run loop (animation ends and the main
// queue's delayed blocks), so a manual clock drives it. The application core reaches it as
// its LaunchSplash, whose maker registerClass installs. Main thread only.
#pragma once

#include "app/LaunchSplash.h"
#include "app/SplashDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/ImageView.h"

#include <memory>
#include <string>

class SplashViewController
    : public Foundation::Named<SplashViewController, "SplashViewController", LaunchSplash> {
public:
    static constexpr const char* AppearAnimation = "splashAppear";
    static constexpr double AppearDuration = 1.0;
    static constexpr double HoldDelay = 0.5;
    static constexpr double ActionsDuration = 0.2;
    static constexpr double FadeDuration = 1.0;
    static constexpr double HideDelay = 1.2;

    // Registers the class and installs it as the application's launch splash.
    static void registerClass();

    // A plain view with the main screen's bounds that resizes its subviews.
    void loadView() override;
    // Black, with the background picture and the logo, both transparent, the logo turned to
    // the interface orientation of the key window's root screen (the status bar's when there
    // is none).
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation) const override { return true; }

    // Starts the timeline; called once, right after the view was put over the window.
    void startSplashScreen() override;
    // Turns the logo on the tablet (quarter turn for orientations 3 and 5, three quarters for
    // 4, half for 2, none otherwise) over `duration` seconds; nothing on the phone.
    void convertSplashToOrientation(UIKit::InterfaceOrientation orientation, double duration) override;
    // Did-stop of the old-style animations: the end of "splashAppear" schedules runActions.
    void animationDone(const std::string& animationID, bool finished, const Foundation::Value& context);
    // The later steps of the timeline.
    void runActions();
    void removeSplash();
    void hideSplash();

    std::shared_ptr<SplashDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<SplashDelegate> delegate) override { m_delegate = std::move(delegate); }

    const std::shared_ptr<UIKit::ImageView>& bgView() const { return m_bgView; }
    const std::shared_ptr<UIKit::ImageView>& topLogoImageView() const { return m_topLogoImageView; }

private:
    void animateWithSplashAsDelegate(std::string animationID);

    std::shared_ptr<UIKit::ImageView> m_bgView;
    std::shared_ptr<UIKit::ImageView> m_topLogoImageView;
    std::weak_ptr<SplashDelegate> m_delegate;
};
