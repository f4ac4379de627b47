// Observations between contexts (the category DataStackObserving of contexts; static members
// taking the observing context first). Changes travel up a context chain only through saves; a
// context takes in the saves of another only when told to observe them:
//     DataStackObserving::DS_observeContext(DataStackContext::DS_defaultContext(), threadContext);
// The merge always runs on the observing context's own queue, and the saving thread waits for
// it, since the saved objects handed over must not change while they are read. An observation
// is made once per pair, holds neither context alive, and lasts until it is stopped or one of
// the two contexts is replaced in its role or dropped.
#pragma once

#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/foundation/NotificationCenter.h"

#include <memory>

inline constexpr const char* DataStackDidMergeChangesFromiCloudNotification =
    "kDataStackDidMergeChangesFromiCloudNotification";
inline constexpr const char* PersistentStoreDidImportUbiquitousContentChangesNotification =
    "NSPersistentStoreDidImportUbiquitousContentChangesNotification";

class DataStackObserving {
public:
    using Context = std::shared_ptr<CoreData::ManagedObjectContext>;
    using Coordinator = std::shared_ptr<CoreData::PersistentStoreCoordinator>;

    static void DS_observeContext(const Context& context, const Context& otherContext);
    // The merge runs on the main thread (at once when the save happens there).
    static void DS_observeContextOnMainThread(const Context& context, const Context& otherContext);
    static void DS_stopObservingContext(const Context& context, const Context& otherContext);

    // Only while the stack's cloud flag is on.
    static void DS_observeiCloudChangesInCoordinator(const Context& context, const Coordinator& coordinator);
    static void DS_stopObservingiCloudChangesInCoordinator(const Context& context,
                                                           const Coordinator& coordinator);
    // On the context's queue, later: merges the import, then posts
    // "kDataStackDidMergeChangesFromiCloudNotification" with the context and the import's user info.
    static void DS_mergeChangesFromiCloud(const Context& context,
                                          const Foundation::Notification& notification);
};
