// The context of the calling thread (the category DataStackThreading of contexts): on the main
// thread the default context; on any other thread a private-queue child of the default context
// kept in the thread's dictionary under "DataStack_NSManagedObjectContextForThreadKey" and made
// on first use. A thread of its own keeps its context until it ends. A shared worker thread
// (dispatch queues, operation queues) keeps it for one work item only: when the block or
// operation that made it ends, the context is taken out of the thread's dictionary and its
// observations are removed, so a later, unrelated job on that worker gets a fresh context
// rather than objects (or unsaved changes) left from the previous one.
#pragma once

#include "platform/coredata/ManagedObjectContext.h"

#include <memory>

inline constexpr const char* DataStackContextForThreadKey = "DataStack_NSManagedObjectContextForThreadKey";

class DataStackThreading {
public:
    using Context = std::shared_ptr<CoreData::ManagedObjectContext>;

    static Context DS_contextForCurrentThread();
    // Resets that context now (forgets its objects and unsaved changes).
    static void DS_resetContextForCurrentThread();
};
