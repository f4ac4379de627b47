// Facts about the running process and the machine under it: unique names for temporary
// files, the time since boot, the process's name, arguments and environment, and the
// machine's memory and processors. One shared instance, as the platform has it.
#pragma once

#include "platform/foundation/Dictionary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Foundation {

template <class T> class NoDestructor;

class ProcessInfo {
public:
    static ProcessInfo& processInfo();

    // A text no other call, in this process or any other, answers: a new UUID, the process
    // identifier and a per-process counter ("<UUID>-<pid>-<16 hex digits>").
    std::string globallyUniqueString() const;
    // Seconds since the machine started. This is the monotonic clock, which on Linux counts
    // from boot; under a test's manual clock it moves with the clock.
    double systemUptime() const;

    // The executable's name: the last component of the first argument.
    std::string processName() const;
    int processIdentifier() const;
    // Every environment variable, names to values, as they are when asked.
    Dictionary environment() const;
    // What main passed to setArguments; before that, the command line the kernel recorded.
    std::vector<std::string> arguments() const;
    static void setArguments(std::vector<std::string> arguments);
    static void setArguments(int argc, const char* const* argv);

    // "Version <kernel release> (Build <kernel version>)", in the platform's shape.
    std::string operatingSystemVersionString() const;
    // Bytes of installed memory.
    uint64_t physicalMemory() const;
    unsigned processorCount() const;
    unsigned activeProcessorCount() const;

    ProcessInfo(const ProcessInfo&) = delete;
    ProcessInfo& operator=(const ProcessInfo&) = delete;

private:
    friend class NoDestructor<ProcessInfo>;
    ProcessInfo() = default;
};

} // namespace Foundation
