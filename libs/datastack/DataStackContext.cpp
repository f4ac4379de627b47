#include "libs/datastack/DataStackContext.h"

#include "libs/datastack/ContextObservations.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackObserving.h"
#include "libs/datastack/DataStackState.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Thread.h"

#include <mutex>

namespace {

using Context = DataStackContext::Context;
using CoreData::ConcurrencyType;
using CoreData::ManagedObjectContext;

constexpr const char* RootContextName = "BACKGROUND SAVING (ROOT)";
constexpr const char* DefaultContextName = "DEFAULT";
constexpr const char* CloudSetupNotification = "kDataStackPSCDidCompleteiCloudSetupNotification";

// Only the stack touches its keys of a context's user info, from any thread.
std::mutex& userInfoMutex()
{
    static Foundation::NoDestructor<std::mutex> s_mutex;
    return *s_mutex;
}

// Marks a context that obtains permanent IDs before it saves.
constexpr const char* ObtainsPermanentIDsKey = "DataStackObtainsPermanentIDsBeforeSaving";

bool obtainsPermanentIDs(ManagedObjectContext& context)
{
    std::lock_guard lock(userInfoMutex());
    return context.userInfo()[ObtainsPermanentIDsKey].boolValue();
}

// What a context replaced in its role stops observing.
void stopObservingEverything(ManagedObjectContext& context)
{
    DS::ContextObservations::removeObserver(&context);
    std::lock_guard lock(userInfoMutex());
    context.userInfo().remove(ObtainsPermanentIDsKey);
}

} // namespace

Context DataStackContext::DS_defaultContext()
{
    if (auto context = DS::currentDefaultContext())
        return context;
    Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                 "Default Context is nil! Did you forget to initialize the Core Data Stack?");
}

Context DataStackContext::DS_rootSavingContext()
{
    return DS::currentRootSavingContext();
}

void DataStackContext::DS_initializeDefaultContextWithCoordinator(
    const std::shared_ptr<CoreData::PersistentStoreCoordinator>& coordinator)
{
    if (DS::currentDefaultContext())
        return;
    auto root = DS_contextWithStoreCoordinator(coordinator);
    DS_setRootSavingContext(root);
    auto context = DS_newMainQueueContext();
    DS_setDefaultContext(context);
    if (root)
        context->setParentContext(root);
}

void DataStackContext::DS_setDefaultContext(const Context& context)
{
    auto& s = DS::state();
    Context previous;
    std::shared_ptr<CoreData::PersistentStoreCoordinator> coordinator;
    Foundation::NotificationCenter::Observer cloudObserver;
    {
        std::lock_guard lock(s.mutex);
        previous = s.defaultContext;
        coordinator = s.defaultCoordinator;
        cloudObserver = std::move(s.cloudSetupObserver);
    }
    if (previous)
        stopObservingEverything(*previous);
    cloudObserver.remove();
    bool cloud = DataStack::isICloudEnabled();
    if (cloud && previous)
        DataStackObserving::DS_stopObservingiCloudChangesInCoordinator(previous, coordinator);
    {
        std::lock_guard lock(s.mutex);
        s.defaultContext = context;
    }
    if (!context)
        return;
    DS_setWorkingName(context, DefaultContextName);
    DS_obtainPermanentIDsBeforeSaving(context);
    if (cloud) {
        DataStackObserving::DS_observeiCloudChangesInCoordinator(context, coordinator);
        return;
    }
    // Once a cloud store finishes its set-up, the then current default context follows its imports.
    auto observer = Foundation::NotificationCenter::defaultCenter().addObserver(
        CloudSetupNotification, Foundation::Value(),
        [coordinator](const Foundation::Notification&) {
            if (auto current = DS::currentDefaultContext())
                DataStackObserving::DS_observeiCloudChangesInCoordinator(current, coordinator);
        },
        Foundation::OperationQueue::mainQueue());
    std::lock_guard lock(s.mutex);
    s.cloudSetupObserver = std::move(observer);
}

void DataStackContext::DS_setRootSavingContext(const Context& context)
{
    auto& s = DS::state();
    Context previous;
    {
        std::lock_guard lock(s.mutex);
        previous = s.rootSavingContext;
        s.rootSavingContext = context;
    }
    if (previous)
        stopObservingEverything(*previous);
    if (!context)
        return;
    DS_obtainPermanentIDsBeforeSaving(context);
    context->setMergePolicy(CoreData::MergePolicy::MergeByPropertyObjectTrump);
    DS_setWorkingName(context, RootContextName);
}

void DataStackContext::DS_resetDefaultContext()
{
    Dispatch::Queue::main().async([] {
        if (auto context = DS::currentDefaultContext())
            context->reset();
    });
}

Context DataStackContext::DS_contextWithParent(const Context& parent)
{
    auto context = ManagedObjectContext::create(ConcurrencyType::PrivateQueue);
    context->setParentContext(parent);
    DS_obtainPermanentIDsBeforeSaving(context);
    return context;
}

Context DataStackContext::DS_contextWithoutParent()
{
    return ManagedObjectContext::create(ConcurrencyType::PrivateQueue);
}

Context DataStackContext::DS_context()
{
    auto context = ManagedObjectContext::create(ConcurrencyType::PrivateQueue);
    context->setParentContext(DS_defaultContext());
    return context;
}

Context DataStackContext::DS_newMainQueueContext()
{
    return ManagedObjectContext::create(ConcurrencyType::MainQueue);
}

Context DataStackContext::DS_contextWithStoreCoordinator(
    const std::shared_ptr<CoreData::PersistentStoreCoordinator>& coordinator)
{
    if (!coordinator)
        return nullptr;
    auto context = ManagedObjectContext::create(ConcurrencyType::PrivateQueue);
    context->performBlockAndWait([&] { context->setPersistentStoreCoordinator(coordinator); });
    return context;
}

void DataStackContext::DS_cleanUp()
{
    auto& s = DS::state();
    Context root, context;
    {
        std::lock_guard lock(s.mutex);
        context = std::move(s.defaultContext);
        root = std::move(s.rootSavingContext);
    }
    for (const auto& dropped : {context, root})
        if (dropped)
            DS::ContextObservations::removeAllOf(dropped.get());
}

void DataStackContext::DS_obtainPermanentIDsBeforeSaving(const Context& context)
{
    if (!context)
        return;
    // One observation serves every context that asks, so the cost of a save does not grow with
    // the number of contexts alive (every block save makes one).
    static std::once_flag once;
    std::call_once(once, [] {
        static Foundation::NoDestructor<Foundation::NotificationCenter::Observer> s_observer;
        *s_observer = Foundation::NotificationCenter::defaultCenter().addObserver(
            CoreData::ManagedObjectContextWillSaveNotification, Foundation::Value(),
            [](const Foundation::Notification& notification) {
                auto saving = notification.object.objectAs<ManagedObjectContext>();
                if (saving && obtainsPermanentIDs(*saving))
                    DS_contextWillSave(saving, notification);
            });
    });
    std::lock_guard lock(userInfoMutex());
    context->userInfo().set(ObtainsPermanentIDsKey, true);
}

void DataStackContext::DS_contextWillSave(const Context&, const Foundation::Notification&)
{
    // Every object has its permanent ID from its insertion on (see
    // ManagedObjectContext::obtainPermanentIDsForObjects), so nothing is obtained and nothing can
    // fail. The inserted objects are not even listed: in a parent context that would make an
    // object of every row it took in from a child's save.
}

std::string DataStackContext::DS_workingName(const Context& context)
{
    if (!context)
        return {};
    std::lock_guard lock(userInfoMutex());
    const Foundation::Value& name = context->userInfo()[DataStackContextWorkingNameKey];
    return name.isString() ? name.string() : "UNNAMED";
}

void DataStackContext::DS_setWorkingName(const Context& context, const std::string& workingName)
{
    if (!context)
        return;
    std::lock_guard lock(userInfoMutex());
    context->userInfo().set(DataStackContextWorkingNameKey, workingName);
}

std::string DataStackContext::DS_description(const Context& context)
{
    if (!context)
        return {};
    std::string name = Foundation::format("*** %@ ***", DS_workingName(context));
    const char* thread =
        Foundation::Thread::isMainThread() ? "*** MAIN THREAD ***" : "*** BACKGROUND THREAD ***";
    return Foundation::format("<%@ (%p): %@> on %@", context->className(),
                              static_cast<const void*>(context.get()), name, thread);
}

std::string DataStackContext::DS_parentChain(const Context& context)
{
    std::string chain = "\n";
    for (Context c = context; c; c = c->parentContext())
        chain += Foundation::format("- %@ (%p) %@\n", DS_workingName(c), static_cast<const void*>(c.get()),
                                    c == context ? "(*)" : "");
    return chain;
}
