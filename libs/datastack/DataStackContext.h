// The contexts of the data stack (the category DataStack of contexts; static members, those of
// a context taking it first). The stack has a private-queue root saving context "BACKGROUND
// SAVING (ROOT)" that holds the coordinator and writes the store, and the main-queue default
// context "DEFAULT" beneath it, which the main thread works in:
//     auto context = DataStackContext::DS_defaultContext();
// Other contexts are made here too (children for block saves and background threads). A
// context's working name lives in its user info under "kNSManagedObjectContextWorkingName".
#pragma once

#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <string>

inline constexpr const char* DataStackContextWorkingNameKey = "kNSManagedObjectContextWorkingName";

class DataStackContext {
public:
    using Context = std::shared_ptr<CoreData::ManagedObjectContext>;

    // Raises NSInternalInconsistencyException before set-up and after clean-up.
    static Context DS_defaultContext();
    static Context DS_rootSavingContext();
    // Builds the root saving context on the coordinator and the default context under it,
    // unless a default context exists.
    static void DS_initializeDefaultContextWithCoordinator(
        const std::shared_ptr<CoreData::PersistentStoreCoordinator>& coordinator);
    static void DS_setDefaultContext(const Context& context);
    static void DS_setRootSavingContext(const Context& context);
    // Resets the default context on the main queue, later.
    static void DS_resetDefaultContext();

    // New private-queue context with that parent, obtaining permanent IDs before saving.
    static Context DS_contextWithParent(const Context& parent);
    static Context DS_contextWithoutParent();
    // New private-queue child of the default context (without the permanent-ID observer).
    static Context DS_context();
    static Context DS_newMainQueueContext();
    // New private-queue context on the coordinator; nothing without one.
    static Context
    DS_contextWithStoreCoordinator(const std::shared_ptr<CoreData::PersistentStoreCoordinator>& coordinator);
    // Drops the default and the root saving context.
    static void DS_cleanUp();

    // Before each save the context obtains permanent IDs for its inserted objects (DS_contextWillSave,
    // on its will-save notification). The store gives every object its permanent ID when it is
    // inserted, so there is never a temporary one to replace.
    static void DS_obtainPermanentIDsBeforeSaving(const Context& context);
    static void DS_contextWillSave(const Context& context, const Foundation::Notification& notification);

    // "UNNAMED" when never named.
    static std::string DS_workingName(const Context& context);
    static void DS_setWorkingName(const Context& context, const std::string& workingName);
    // "<NSManagedObjectContext (0x...): *** DEFAULT ***> on *** MAIN THREAD ***".
    static std::string DS_description(const Context& context);
    // One line per context from this one up to the top.
    static std::string DS_parentChain(const Context& context);
};
