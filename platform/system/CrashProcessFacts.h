// What crash-time code needs to know about the process and may not ask for at crash time:
// read once at a healthy time (when crash reporting is switched on), then kept in fixed buffers.
// Also the alternate signal stack a fatal-signal handler runs on, so that a stack overflow can
// still be reported.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace System {

struct CrashProcessFacts {
    pid_t pid = 0;
    pid_t parentPid = 0;
    // The short command names (/proc/<pid>/comm); empty when unknown.
    char name[64] = {};
    char parentName[64] = {};
    // The executable's path (/proc/self/exe); empty when unknown.
    char path[4096] = {};
    // The kernel's release and version texts (uname).
    char osRelease[128] = {};
    char osVersion[256] = {};
    unsigned processorCount = 0;
};

// Reads the facts now. Allocates nothing but may not run in a signal handler (it opens files).
void readCrashProcessFacts(CrashProcessFacts* facts);

// Gives the calling thread an alternate signal stack of `size` bytes (with a guard page below
// it), unless it already has one. 0, or the errno value of the failure.
int installAlternateSignalStack(size_t size);

} // namespace System
