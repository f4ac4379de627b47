// What the HTTP request library needs of the running application that the application
// framework provides: background tasks (a download that goes on after the user leaves the
// application), the network activity indicator in the status bar, and marking the files it
// downloads as excluded from backup. The library asks the installed object; until the
// application framework installs its own (at start-up), a default one stands in that has no
// multitasking, shows no indicator and marks files through the file manager.
//
//     HttpApplicationSupport::setShared(std::make_shared<MyApplicationSupport>());
#pragma once

#include <functional>
#include <memory>
#include <string>

class HttpApplicationSupport {
public:
    using BackgroundTaskIdentifier = unsigned;
    // The platform's "no background task".
    static constexpr BackgroundTaskIdentifier InvalidBackgroundTask = 0;

    virtual ~HttpApplicationSupport() = default;

    // The installed object (the default stand-in until one is set); safe from any thread.
    static std::shared_ptr<HttpApplicationSupport> shared();
    // Nothing puts the default back.
    static void setShared(std::shared_ptr<HttpApplicationSupport> support);

    // Whether the device runs work in the background at all.
    virtual bool isMultitaskingSupported() const { return false; }
    // May be called from any thread. Answers the task's identifier, or InvalidBackgroundTask; the
    // handler runs on the main thread when the system is about to end the task.
    virtual BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler)
    {
        return InvalidBackgroundTask;
    }
    virtual void endBackgroundTask(BackgroundTaskIdentifier identifier) {}
    // Called on the main thread.
    virtual void setNetworkActivityIndicatorVisible(bool visible) {}
    // What the application delegate does for every file the application keeps.
    virtual void addSkipBackupAttributeToItemAtPath(const std::string& path);
};
