#include "sdk/bekloft/BKSDK.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Path.h"
#include "platform/uikit/Application.h"

#include <atomic>
#include <mutex>

namespace {

struct HostSetting {
    std::mutex mutex;
    std::string host = BKDefaultSDKHost;
};

HostSetting& hostSetting()
{
    static Foundation::NoDestructor<HostSetting> s_setting;
    return *s_setting;
}

} // namespace

Dispatch::Queue& bk_sdk_queue()
{
    static Foundation::NoDestructor<std::shared_ptr<Dispatch::Queue>> s_queue(
        Dispatch::Queue::createSerial("com.bekloftapp.Bekloft"));
    return **s_queue;
}

void bk_async_on_sdk_queue(std::function<void()> block)
{
    bk_sdk_queue().async(std::move(block));
}

void bk_sync_on_sdk_queue(const std::function<void()>& block)
{
    bk_sdk_queue().sync(block);
}

const std::string& bk_cache_directory()
{
    static const Foundation::NoDestructor<std::string> s_path([] {
        auto& files = Foundation::FileManager::defaultManager();
        auto caches =
            Foundation::FileManager::searchPathForDirectories(Foundation::FileManager::Directory::Caches);
        std::string cachesPath = caches.empty() ? std::string() : caches.front();
        bool isDirectory = true;
        if (!files.fileExistsAtPath(cachesPath, isDirectory)) {
            isDirectory = false;
            files.createDirectoryAtPath(cachesPath, false);
        }
        std::string path = Foundation::appendingPathComponent(cachesPath, "com.bekloft.bekloftsdk");
        if (!files.fileExistsAtPath(path))
            files.createDirectoryAtPath(path, false);
        return path;
    }());
    return *s_path;
}

void bk_run_in_background_task(std::function<void()> block)
{
    auto application = UIKit::Application::sharedApplication();
    if (!application) {
        bk_async_on_sdk_queue(std::move(block));
        return;
    }
    // The identifier is shared by the expiration handler and the block: whichever ends the task
    // first forgets it, so the task is ended once.
    auto identifier =
        std::make_shared<std::atomic<UIKit::BackgroundTaskIdentifier>>(UIKit::BackgroundTaskInvalid);
    std::weak_ptr<UIKit::Application> weakApplication = application;
    auto endTask = [identifier, weakApplication] {
        auto task = identifier->exchange(UIKit::BackgroundTaskInvalid);
        if (task == UIKit::BackgroundTaskInvalid)
            return;
        if (auto app = weakApplication.lock())
            app->endBackgroundTask(task);
    };
    identifier->store(application->beginBackgroundTaskWithExpirationHandler(endTask));
    bk_async_on_sdk_queue([block = std::move(block), endTask] {
        block();
        endTask();
    });
}

std::string bk_sdk_host()
{
    std::lock_guard lock(hostSetting().mutex);
    return hostSetting().host;
}

void bk_set_sdk_host(std::string host)
{
    std::lock_guard lock(hostSetting().mutex);
    hostSetting().host = std::move(host);
}
