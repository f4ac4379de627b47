#include "libs/datastack/SaveTracker.h"

#include "libs/datastack/ContextWaiting.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace DS {

namespace {

struct Counter {
    std::mutex mutex;
    std::condition_variable changed;
    size_t count = 0;
};

Counter& counter()
{
    static Foundation::NoDestructor<Counter> s_counter;
    return *s_counter;
}

} // namespace

std::shared_ptr<void> SaveTracker::begin()
{
    auto& c = counter();
    {
        std::lock_guard lock(c.mutex);
        ++c.count;
    }
    return std::shared_ptr<void>(nullptr, [](void*) {
        auto& c = counter();
        {
            std::lock_guard lock(c.mutex);
            --c.count;
        }
        c.changed.notify_all();
        Foundation::RunLoop::main().wakeUp();
    });
}

size_t SaveTracker::outstanding()
{
    auto& c = counter();
    std::lock_guard lock(c.mutex);
    return c.count;
}

bool SaveTracker::drain(double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    if (Foundation::Thread::isMainThread()) {
        runMainLoopUntil([&] { return outstanding() == 0 || std::chrono::steady_clock::now() >= deadline; });
        return outstanding() == 0;
    }
    auto& c = counter();
    std::unique_lock lock(c.mutex);
    return c.changed.wait_until(lock, deadline, [&] { return c.count == 0; });
}

} // namespace DS
