#include "libs/datastack/DataStackSaves.h"

#include "libs/datastack/ContextWaiting.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackState.h"
#include "libs/datastack/SaveChain.h"
#include "libs/datastack/SaveTracker.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Exception.h"

#include <exception>

namespace {

using Context = DataStackSaves::Context;
using Completion = DataStackSaves::Completion;
using Token = std::shared_ptr<void>;

// Internal option: the context saves now (waiting) but its parents are saved later.
constexpr unsigned ParentsLater = 4;

Foundation::ErrorPtr exceptionError(const std::string& name, const std::string& reason)
{
    return Foundation::Error::create(DataStackErrorDomain, DataStackSaveExceptionError,
                                     Foundation::Dictionary{{Foundation::LocalizedDescriptionKey, reason},
                                                            {DataStackExceptionNameKey, name}});
}

void complete(const Completion& completion, bool success, const Foundation::ErrorPtr& error,
              const Token& token)
{
    if (!completion)
        return;
    Dispatch::Queue::main().async([completion, success, error, token] { completion(success, error); });
}

void saveContext(const Context& context, unsigned options, const Completion& completion, const Token& token);

void saveStep(const Context& context, unsigned options, const Completion& completion, const Token& token)
{
    Foundation::ErrorPtr error;
    bool saved = false;
    try {
        saved = context->save(&error);
    } catch (const Foundation::Exception& exception) {
        error = exceptionError(exception.name(), exception.reason());
    } catch (const std::exception& exception) {
        error = exceptionError("std::exception", exception.what());
    }
    if (!saved) {
        // What the root failed to write is dropped: its children already count it as saved, so
        // left in the root it would ride along with the next, unrelated save and reach the store
        // after its own save was reported as failed.
        if (context == DS::currentRootSavingContext()) {
            context->reset();
            // A write the store's file or device refused is said as such, and it is kept, so that
            // what waits on the store hears why nothing was stored.
            if (auto coordinator = context->persistentStoreCoordinator())
                for (const auto& store : coordinator->persistentStores())
                    DS::noteStoreFault(error, store->path());
        }
        DataStack::handleErrors(error);
        complete(completion, false, error, token);
        return;
    }
    if (context == DS::currentDefaultContext()) {
        if (auto root = DS::currentRootSavingContext()) {
            saveContext(root, DataStackSaves::SaveSynchronously, completion, token);
            return;
        }
    } else if ((options & DataStackSaves::SaveParentContexts) && context->parentContext()) {
        unsigned wait = (options & ParentsLater) ? 0 : DataStackSaves::SaveSynchronously;
        saveContext(context->parentContext(), DataStackSaves::SaveParentContexts | wait, completion, token);
        return;
    }
    complete(completion, true, error, token);
}

void saveContext(const Context& context, unsigned options, const Completion& completion, const Token& token)
{
    if (!context->hasChanges()) {
        complete(completion, false, nullptr, token);
        return;
    }
    auto step = [context, options, completion, token] { saveStep(context, options, completion, token); };
    // The root saving context writes the store. Its saves arrive from the default context's step,
    // on the main thread, and are run there; one asked for directly goes through the main queue
    // too, so no store write of the stack ever holds the root's queue on another thread while
    // the main thread waits for it.
    if (context == DS::currentRootSavingContext()) {
        if (options & DataStackSaves::SaveSynchronously)
            context->performBlockAndWait(step);
        else
            Dispatch::Queue::main().async([context, step] { context->performBlockAndWait(step); });
        return;
    }
    if (options & DataStackSaves::SaveSynchronously)
        DS::performAndWait(context, step);
    else
        context->performBlock(step);
}

Completion onSuccess(std::function<void()> success)
{
    if (!success)
        return nullptr;
    return [success](bool ok, const Foundation::ErrorPtr&) {
        if (ok)
            success();
    };
}

Completion onFailure(DataStackSaves::ErrorHandler failure, std::function<void()> success = nullptr)
{
    if (!failure && !success)
        return nullptr;
    return [failure, success](bool ok, const Foundation::ErrorPtr& error) {
        if (ok) {
            if (success)
                success();
        } else if (failure) {
            failure(error);
        }
    };
}

} // namespace

namespace DS {

void saveNowAndParentsLater(const Context& context, Completion completion)
{
    if (context)
        saveContext(context,
                    DataStackSaves::SaveParentContexts | DataStackSaves::SaveSynchronously | ParentsLater,
                    completion, SaveTracker::begin());
}

} // namespace DS

void DataStackSaves::DS_saveWithOptions(const Context& context, unsigned options, Completion completion)
{
    if (!context)
        return;
    saveContext(context, options, completion, DS::SaveTracker::begin());
}

void DataStackSaves::DS_saveOnlySelfWithCompletion(const Context& context, Completion completion)
{
    DS_saveWithOptions(context, 0, std::move(completion));
}

void DataStackSaves::DS_saveOnlySelfAndWait(const Context& context)
{
    DS_saveWithOptions(context, SaveSynchronously, nullptr);
}

void DataStackSaves::DS_saveToPersistentStoreWithCompletion(const Context& context, Completion completion)
{
    DS_saveWithOptions(context, SaveParentContexts, std::move(completion));
}

void DataStackSaves::DS_saveToPersistentStoreAndWait(const Context& context)
{
    DS_saveWithOptions(context, SaveParentContexts | SaveSynchronously, nullptr);
}

void DataStackSaves::DS_save(const Context& context)
{
    DS_saveToPersistentStoreAndWait(context);
}

void DataStackSaves::DS_saveWithErrorCallback(const Context& context, ErrorHandler errorCallback)
{
    DS_saveWithOptions(context, SaveParentContexts | SaveSynchronously, onFailure(std::move(errorCallback)));
}

void DataStackSaves::DS_saveInBackgroundCompletion(const Context& context, std::function<void()> completion)
{
    DS_saveWithOptions(context, 0, onSuccess(std::move(completion)));
}

void DataStackSaves::DS_saveInBackgroundErrorHandler(const Context& context, ErrorHandler errorHandler)
{
    DS_saveWithOptions(context, 0, onFailure(std::move(errorHandler)));
}

void DataStackSaves::DS_saveInBackgroundErrorHandler(const Context& context, ErrorHandler errorHandler,
                                                     std::function<void()> completion)
{
    DS_saveWithOptions(context, 0, onFailure(std::move(errorHandler), std::move(completion)));
}

void DataStackSaves::DS_saveNestedContexts(const Context& context)
{
    DS_saveWithOptions(context, SaveParentContexts, nullptr);
}

void DataStackSaves::DS_saveNestedContextsErrorHandler(const Context& context, ErrorHandler errorHandler)
{
    DS_saveWithOptions(context, SaveParentContexts, onFailure(std::move(errorHandler)));
}

void DataStackSaves::DS_saveNestedContextsErrorHandler(const Context& context, ErrorHandler errorHandler,
                                                       std::function<void()> completion)
{
    DS_saveWithOptions(context, SaveParentContexts,
                       onFailure(std::move(errorHandler), std::move(completion)));
}
