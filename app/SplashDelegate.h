// Who hears that the launch splash has gone: the application delegate, which sets the splash
// up at launch (and does nothing when it hides). The splash controller lives in the toolkit;
// the protocol lives here so the delegate can adopt it.
#pragma once

class SplashDelegate {
public:
    virtual ~SplashDelegate() = default;

    // splashDidHide: the splash has faded out; its view leaves the window right after.
    virtual void splashDidHide() = 0;
};
