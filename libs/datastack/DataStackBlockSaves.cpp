// The block saves of DataStack.
#include "libs/datastack/ContextWaiting.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackThreading.h"
#include "libs/datastack/SaveChain.h"
#include "libs/datastack/SaveTracker.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

#include <atomic>
#include <exception>

namespace {

using Context = DataStack::Context;
using WorkBlock = DataStack::WorkBlock;
using Completion = DataStack::SaveCompletion;

constexpr unsigned ToStoreAndWait = DataStackSaves::SaveParentContexts | DataStackSaves::SaveSynchronously;

// Block saves run one at a time on this queue, each until its save has reached the store.
const std::shared_ptr<Dispatch::Queue>& blockSaveQueue()
{
    static const Foundation::NoDestructor<std::shared_ptr<Dispatch::Queue>> s_queue(
        Dispatch::Queue::createSerial("DataStack block saves"));
    return *s_queue;
}

// Queues one block save; with `wait`, returns once it has run (and rethrows what it raised).
void submit(std::function<void()> job, bool wait)
{
    const auto& queue = blockSaveQueue();
    if (!wait) {
        queue->async(std::move(job));
        return;
    }
    // A block save asked for from inside another one runs at once: it is already its turn.
    if (queue->isCurrent()) {
        job();
        return;
    }
    if (!Foundation::Thread::isMainThread()) {
        queue->sync(job);
        return;
    }
    // The saves queued before this one need the main thread for their default-context step.
    struct State {
        std::atomic<bool> done{false};
        std::exception_ptr failure;
    };
    auto state = std::make_shared<State>();
    queue->async([state, &job] {
        try {
            job();
        } catch (...) {
            state->failure = std::current_exception();
        }
        state->done = true;
        Foundation::RunLoop::main().wakeUp();
    });
    DS::runMainLoopUntil([&] { return state->done.load(); });
    if (state->failure)
        std::rethrow_exception(state->failure);
}

// Runs the work block on the context's queue, then saves the context through to the store: at
// once when the caller waits for it, else with the parents' part left to the main queue.
std::function<void()> blockSave(Context context, WorkBlock block, Completion completion, bool wait)
{
    return [context = std::move(context), block = std::move(block), completion = std::move(completion), wait,
            token = DS::SaveTracker::begin()] {
        context->performBlockAndWait([&] {
            if (block)
                block(context);
            if (wait)
                DataStackSaves::DS_saveWithOptions(context, ToStoreAndWait, completion);
            else
                DS::saveNowAndParentsLater(context, completion);
        });
    };
}

// A block save's own context lives for the one save: the objects it saved are freed with it,
// after the parents' save is under way, rather than before it is asked for.
Context newChildOfDefaultContext()
{
    auto context = DataStackContext::DS_contextWithParent(DataStackContext::DS_defaultContext());
    if (context)
        context->setReleasesSavedObjectsWithContext(true);
    return context;
}

} // namespace

void DataStack::saveWithBlock(WorkBlock block)
{
    saveWithBlock(std::move(block), nullptr);
}

void DataStack::saveWithBlock(WorkBlock block, SaveCompletion completion)
{
    submit(blockSave(newChildOfDefaultContext(), std::move(block), std::move(completion), false), false);
}

void DataStack::saveWithBlockAndWait(WorkBlock block)
{
    submit(blockSave(newChildOfDefaultContext(), std::move(block), nullptr, true), true);
}

void DataStack::saveUsingCurrentThreadContextWithBlock(WorkBlock block, SaveCompletion completion)
{
    submit(blockSave(DataStackThreading::DS_contextForCurrentThread(), std::move(block),
                     std::move(completion), false),
           false);
}

void DataStack::saveUsingCurrentThreadContextWithBlockAndWait(WorkBlock block)
{
    submit(blockSave(DataStackThreading::DS_contextForCurrentThread(), std::move(block), nullptr, true),
           true);
}

void DataStack::saveInBackgroundWithBlock(WorkBlock block)
{
    saveWithBlock(std::move(block));
}

void DataStack::saveInBackgroundWithBlock(WorkBlock block, std::function<void()> completion)
{
    auto context = newChildOfDefaultContext();
    submit(
        [context, block = std::move(block), completion = std::move(completion),
         token = DS::SaveTracker::begin()] {
            context->performBlockAndWait([&] {
                if (block)
                    block(context);
                DataStackSaves::DS_saveToPersistentStoreAndWait(context);
                if (completion)
                    completion();
            });
        },
        false);
}

void DataStack::saveInBackgroundUsingCurrentContextWithBlock(
    WorkBlock block, std::function<void()> completion,
    std::function<void(const Foundation::ErrorPtr&)> errorHandler)
{
    Completion finish;
    if (completion || errorHandler)
        finish = [completion = std::move(completion),
                  errorHandler = std::move(errorHandler)](bool saved, const Foundation::ErrorPtr& error) {
            if (saved) {
                if (completion)
                    completion();
            } else if (errorHandler) {
                errorHandler(error);
            }
        };
    submit(blockSave(DataStackThreading::DS_contextForCurrentThread(), std::move(block), std::move(finish),
                     false),
           false);
}
