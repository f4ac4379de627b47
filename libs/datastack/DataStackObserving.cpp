#include "libs/datastack/DataStackObserving.h"

#include "libs/datastack/ContextObservations.h"
#include "libs/datastack/ContextWaiting.h"
#include "libs/datastack/DataStack.h"
#include "platform/foundation/Thread.h"

namespace {

using Context = DataStackObserving::Context;
using Kind = DS::ContextObservations::Kind;
using CoreData::ManagedObjectContext;

// Observes the did-save notifications of `other` for `context`; `merge` gets both, alive.
void observeSaves(const Context& context, const Context& other, Kind kind,
                  std::function<void(const Context&, const Foundation::Notification&)> merge)
{
    if (!context || !other)
        return;
    std::weak_ptr<ManagedObjectContext> weakContext = context;
    std::weak_ptr<ManagedObjectContext> weakOther = other;
    auto registration = Foundation::NotificationCenter::defaultCenter().addObserver(
        CoreData::ManagedObjectContextDidSaveNotification, Foundation::Value(),
        [weakContext, weakOther, merge](const Foundation::Notification& notification) {
            auto sender = weakOther.lock();
            if (!sender || notification.object.object().get() != sender.get())
                return;
            if (auto observer = weakContext.lock())
                merge(observer, notification);
        });
    DS::ContextObservations::add(context.get(), context, other.get(), other, kind, std::move(registration));
}

} // namespace

void DataStackObserving::DS_observeContext(const Context& context, const Context& otherContext)
{
    observeSaves(
        context, otherContext, Kind::Merge, [](const Context& observer, const Foundation::Notification& n) {
            DS::performAndWait(observer, [&] { observer->mergeChangesFromContextDidSaveNotification(n); });
        });
}

void DataStackObserving::DS_observeContextOnMainThread(const Context& context, const Context& otherContext)
{
    observeSaves(context, otherContext, Kind::MergeOnMainThread,
                 [](const Context& observer, const Foundation::Notification& n) {
                     Foundation::Thread::performOnMain(
                         [&] { observer->mergeChangesFromContextDidSaveNotification(n); }, true);
                 });
}

void DataStackObserving::DS_stopObservingContext(const Context& context, const Context& otherContext)
{
    if (!context || !otherContext)
        return;
    DS::ContextObservations::remove(context.get(), otherContext.get(), Kind::Merge);
    DS::ContextObservations::remove(context.get(), otherContext.get(), Kind::MergeOnMainThread);
}

void DataStackObserving::DS_observeiCloudChangesInCoordinator(const Context& context,
                                                              const Coordinator& coordinator)
{
    if (!context || !coordinator || !DataStack::isICloudEnabled())
        return;
    std::weak_ptr<ManagedObjectContext> weakContext = context;
    std::weak_ptr<CoreData::PersistentStoreCoordinator> weakCoordinator = coordinator;
    auto registration = Foundation::NotificationCenter::defaultCenter().addObserver(
        PersistentStoreDidImportUbiquitousContentChangesNotification, Foundation::Value(),
        [weakContext, weakCoordinator](const Foundation::Notification& notification) {
            auto sender = weakCoordinator.lock();
            if (!sender || notification.object.object().get() != sender.get())
                return;
            if (auto observer = weakContext.lock())
                DS_mergeChangesFromiCloud(observer, notification);
        });
    DS::ContextObservations::add(context.get(), context, coordinator.get(), coordinator, Kind::CloudImports,
                                 std::move(registration));
}

void DataStackObserving::DS_stopObservingiCloudChangesInCoordinator(const Context& context,
                                                                    const Coordinator& coordinator)
{
    if (!context || !coordinator || !DataStack::isICloudEnabled())
        return;
    DS::ContextObservations::remove(context.get(), coordinator.get(), Kind::CloudImports);
}

void DataStackObserving::DS_mergeChangesFromiCloud(const Context& context,
                                                   const Foundation::Notification& notification)
{
    if (!context)
        return;
    context->performBlock([context, notification] {
        context->mergeChangesFromContextDidSaveNotification(notification);
        Foundation::NotificationCenter::defaultCenter().post(DataStackDidMergeChangesFromiCloudNotification,
                                                             Foundation::Value(context),
                                                             notification.userInfo);
    });
}
