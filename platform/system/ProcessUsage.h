// What the kernel says about this process: the processor time its threads used (user and
// system, as getrusage gives it) and its resident memory (from /proc/self/statm). The agents
// that report the process's load read them in place of the phone kernel's task information.
#pragma once

#include <cstdint>
#include <optional>

namespace System {

struct CpuTimes {
    double user = 0;   // seconds
    double system = 0; // seconds
};

// Nothing when the kernel does not answer.
std::optional<CpuTimes> processCpuTimes();
std::optional<uint64_t> residentSizeBytes();

// Hands the memory the allocator keeps free back to the system (glibc's, and the sanitizers'
// allocator in their builds), so that what a large structure held leaves the resident set when it
// goes, not only the heap's books. It walks the heap: for after a large release, not for routine
// frees. Soon: once, on a later turn of the main queue, however many ask meanwhile.
void returnFreedMemory();
void returnFreedMemorySoon();

} // namespace System
