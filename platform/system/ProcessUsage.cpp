#include "platform/system/ProcessUsage.h"

#include "platform/foundation/AddressSanitizer.h"
#include "platform/foundation/Dispatch.h"

#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#if KELMORA_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

namespace System {

std::optional<CpuTimes> processCpuTimes()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return std::nullopt;
    return CpuTimes{.user = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6,
                    .system = double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6};
}

std::optional<uint64_t> residentSizeBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return std::nullopt;
    unsigned long long size = 0, resident = 0;
    int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (read != 2 || pageSize <= 0)
        return std::nullopt;
    return uint64_t(resident) * uint64_t(pageSize);
}

void returnFreedMemory()
{
#if KELMORA_ADDRESS_SANITIZER
    __sanitizer_purge_allocator();
#else
    ::malloc_trim(0);
#endif
}

void returnFreedMemorySoon()
{
    static std::atomic<bool> s_asked{false};
    if (s_asked.exchange(true))
        return;
    Dispatch::Queue::main().async([] {
        s_asked = false;
        returnFreedMemory();
    });
}

} // namespace System
