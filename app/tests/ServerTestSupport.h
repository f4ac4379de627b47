// What the settings, server and alerts tests share: a family that records what the models asked
// of it (and whether each call came on the main thread), a handler that records its answer,
// a way to run the main loop until something happened, and a look at the user defaults as
// they were written to disk.
#pragma once

#include "app/AppDelegate.h"
#include "app/DeviceFamily.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ServerTesting {

struct RecordingFamily : DeviceFamily {
    struct Message {
        std::string message;
        std::string cancelButtonTitle;
    };

    void showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle) override
    {
        note("message");
        std::lock_guard lock(mutex);
        messages.push_back({message, cancelButtonTitle});
    }
    void revealCatalogueScreen() override { note("reveal"); }
    void showCurrentServerAlert() override { note("showAlert"); }

    void note(const std::string& call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(call);
        if (!Foundation::Thread::isMainThread())
            offMainThread = true;
    }
    std::vector<std::string> callList() const
    {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::vector<Message> messageList() const
    {
        std::lock_guard lock(mutex);
        return messages;
    }

    mutable std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<Message> messages;
    bool offMainThread = false;
};

// Installs a recording family as the current device family for the test's life.
inline std::shared_ptr<RecordingFamily> installRecordingFamily()
{
    auto family = std::make_shared<RecordingFamily>();
    DeviceFamily::setCurrent(family);
    return family;
}

// One handler's answer: whether it came, on which thread, and what it was.
struct Answer {
    std::atomic<int> count{0};
    std::atomic<bool> onMainThread{false};
    std::optional<Foundation::Dictionary> response;
    std::mutex mutex;

    auto handler()
    {
        return [this](const std::optional<Foundation::Dictionary>& r) {
            {
                std::lock_guard lock(mutex);
                response = r;
            }
            onMainThread = Foundation::Thread::isMainThread();
            ++count;
        };
    }
    bool arrived() const { return count.load() > 0; }
};

// Runs the main loop until the condition holds (real time-out).
inline bool runMainUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return Foundation::RunLoop::main().runUntil(done, timeout);
}

// Lets queued work on the main loop run for a while (for checking that nothing more comes).
inline void settleMain(std::chrono::milliseconds period = std::chrono::milliseconds(300))
{
    Foundation::RunLoop::main().runUntil([] { return false; }, period);
}

// The user defaults as written to their file by the last synchronize.
inline Foundation::Dictionary defaultsOnDisk()
{
    std::string path = Foundation::Sandbox::preferencesDirectory() + "/" +
                       Foundation::Bundle::mainBundle()->bundleIdentifier() + ".plist";
    std::optional<Foundation::Value> root = Foundation::PropertyList::fromFile(path);
    return root && root->isDictionary() ? root->dictionary() : Foundation::Dictionary();
}

inline std::string localized(const std::string& key)
{
    return Foundation::Bundle::mainBundle()->localizedString(key, "", "");
}

} // namespace ServerTesting
