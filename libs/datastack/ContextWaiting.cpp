#include "libs/datastack/ContextWaiting.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>

namespace DS {

void runMainLoopUntil(const std::function<bool()>& done)
{
    static std::once_flag once;
    std::call_once(once, [] { Foundation::RunLoop::main().addCommonMode(WaitRunLoopMode); });
    while (!done())
        Foundation::RunLoop::main().runUntil(done, std::chrono::hours(1), WaitRunLoopMode);
}

void performAndWait(const std::shared_ptr<CoreData::ManagedObjectContext>& context,
                    const std::function<void()>& block)
{
    if (!Foundation::Thread::isMainThread() ||
        context->concurrencyType() != CoreData::ConcurrencyType::PrivateQueue) {
        context->performBlockAndWait(block);
        return;
    }
    struct State {
        std::atomic<bool> done{false};
        std::exception_ptr failure;
    };
    auto state = std::make_shared<State>();
    context->performBlock([state, &block] {
        try {
            block();
        } catch (...) {
            state->failure = std::current_exception();
        }
        state->done = true;
        Foundation::RunLoop::main().wakeUp();
    });
    runMainLoopUntil([&] { return state->done.load(); });
    if (state->failure)
        std::rethrow_exception(state->failure);
}

} // namespace DS
