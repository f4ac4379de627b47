// Saving a context of the data stack (the category DataStackSaves of contexts; static members
// taking the context). One routine, DS_saveWithOptions, saves a context on its own queue and,
// as asked, carries the save up the parent chain to the root saving context and so to the
// store file; the other forms are shorthands for its four option sets:
//     DataStackSaves::DS_saveToPersistentStoreAndWait(DataStackContext::DS_defaultContext());
// The default context always carries its save on to the root, whatever the options.
//
// A completion is run once per request, on the main queue and never inside the call: with
// (YES, nothing) once the last context saved, (NO, nothing) when there was nothing to save, or
// (NO, error) when a link failed; a failing link also hands its error to DataStack::handleErrors,
// and so does an exception raised inside a save (an error carrying the exception's text).
//
// Main-thread code never blocks on a background save. The chain goes from the background to
// the main thread (the default context's step runs on the main queue, the root's inside it), so
// every store write of the stack happens on the main thread; a waiting form called on the main
// thread for a private-queue context waits by running the main loop (see ContextWaiting.h),
// never by blocking it.
#pragma once

#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <functional>
#include <memory>

// Errors of the stack itself (the store's own errors keep their Cocoa codes).
inline constexpr const char* DataStackErrorDomain = "DataStackErrorDomain";
// An exception was raised inside a save; the description is the exception's reason and
// "DataStackExceptionName" its name.
inline constexpr int64_t DataStackSaveExceptionError = 1;
inline constexpr const char* DataStackExceptionNameKey = "DataStackExceptionName";

class DataStackSaves {
public:
    using Context = std::shared_ptr<CoreData::ManagedObjectContext>;
    using Completion = std::function<void(bool success, const Foundation::ErrorPtr& error)>;
    using ErrorHandler = std::function<void(const Foundation::ErrorPtr& error)>;

    // Save options, a bit set.
    static constexpr unsigned SaveParentContexts = 1;
    static constexpr unsigned SaveSynchronously = 2;

    static void DS_saveWithOptions(const Context& context, unsigned options, Completion completion);
    static void DS_saveOnlySelfWithCompletion(const Context& context, Completion completion);
    static void DS_saveOnlySelfAndWait(const Context& context);
    static void DS_saveToPersistentStoreWithCompletion(const Context& context, Completion completion);
    static void DS_saveToPersistentStoreAndWait(const Context& context);
    static void DS_save(const Context& context);
    // The callback runs only when the save failed.
    static void DS_saveWithErrorCallback(const Context& context, ErrorHandler errorCallback);
    // The block runs only when the save succeeded.
    static void DS_saveInBackgroundCompletion(const Context& context, std::function<void()> completion);
    static void DS_saveInBackgroundErrorHandler(const Context& context, ErrorHandler errorHandler);
    static void DS_saveInBackgroundErrorHandler(const Context& context, ErrorHandler errorHandler,
                                                std::function<void()> completion);
    static void DS_saveNestedContexts(const Context& context);
    static void DS_saveNestedContextsErrorHandler(const Context& context, ErrorHandler errorHandler);
    static void DS_saveNestedContextsErrorHandler(const Context& context, ErrorHandler errorHandler,
                                                  std::function<void()> completion);
};
