// The process's threads as crash-time code sees them: listed from /proc/self/task, and
// suspended by parking each one on a reserved real-time signal whose handler saves the thread's
// registers and then waits until it is released. A thread that does not park in time (it blocks
// the signal, or is stuck in the kernel) is left running and has no saved registers. Listing,
// parking and releasing are async-signal-safe; the parking signal's handler is installed once at
// a healthy time (installThreadParking) before any of them is used.
#pragma once

#include "platform/system/MachineContext.h"

#include <cstddef>
#include <sys/types.h>

namespace System {

inline constexpr size_t CrashMaxThreads = 512;

// The calling thread's kernel id.
pid_t currentThreadId();

// The name the thread was given (its /proc comm, at most 15 bytes) into `out`, or an empty text
// when it has none of its own. A thread that was never named carries the name of the thread that
// made it, which is the process's own name: a comm equal to the process's counts as no name, as
// the phone's threads library reports none for such a thread (the main thread included).
void threadGivenName(pid_t thread, char* out, size_t capacity);

// Installs the parking signal's handler; idempotent. False with errno set when it fails.
bool installThreadParking();
// The real-time signal reserved for parking.
int threadParkingSignal();

// Writes the ids of the process's threads, in the kernel's order, into `out`; answers how many
// (at most `capacity`; 0 when the list cannot be read).
size_t listThreads(pid_t* out, size_t capacity);

// Parks every listed thread but the caller and waits, until `timeoutMilliseconds` have passed
// at most, for each to save its registers. One suspension at a time in the process: a second
// caller waits for the first to resume (up to the same time) and then goes on without parking.
// Answers whether this call holds the suspension (and so must resume).
bool suspendThreads(const pid_t* threads, size_t count, int timeoutMilliseconds);
// The saved registers of a parked thread; false when it did not park.
bool parkedThreadContext(pid_t thread, crash_machine_context* out);
// Releases every parked thread and ends the suspension.
void resumeThreads();

} // namespace System
