// Internal to the data stack: how the layer waits for work on a context's queue without ever
// making the main thread wait for a background save. Background save chains wait for the main
// thread (the default context is a main-queue context), so a main thread that blocked on a
// private queue held by such a chain would never be released. On the main thread the layer
// therefore waits for a private-queue context by running the main loop in a mode of its own,
// which serves the main queue (and so the chain's main-queue steps) but not the application's
// default-mode timers.
#pragma once

#include "platform/coredata/ManagedObjectContext.h"

#include <functional>
#include <memory>

namespace DS {

// The run-loop mode of those waits (a common mode, so blocks queued for the main queue run in it).
inline constexpr const char* WaitRunLoopMode = "DataStackWaitRunLoopMode";

// Runs the block on the context's queue and returns once it has run; an exception it raises
// reaches the caller. Inline when the caller already runs on that queue.
void performAndWait(const std::shared_ptr<CoreData::ManagedObjectContext>& context,
                    const std::function<void()>& block);

// On the main thread: runs the main loop in WaitRunLoopMode until `done` answers true.
void runMainLoopUntil(const std::function<bool()>& done);

} // namespace DS
