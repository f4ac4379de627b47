// What the application tells its delegate about its life: launched (with the launch options),
// became active, will resign active, entered the background, will enter the foreground, will
// terminate, and memory running low. Every method is optional; the defaults do nothing (the
// launch answers YES). Each call comes before the matching notification is posted.
#pragma once

#include "platform/foundation/Value.h"

namespace UIKit {

class Application;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // application:didFinishLaunchingWithOptions:
    virtual bool application(Application& application, const Foundation::Dictionary& launchOptions)
    {
        return true;
    }
    virtual void applicationDidBecomeActive(Application& application) {}
    virtual void applicationWillResignActive(Application& application) {}
    virtual void applicationDidEnterBackground(Application& application) {}
    virtual void applicationWillEnterForeground(Application& application) {}
    virtual void applicationWillTerminate(Application& application) {}
    virtual void applicationDidReceiveMemoryWarning(Application& application) {}
};

} // namespace UIKit
