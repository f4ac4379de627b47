#include "platform/system/ProcessUsage.h"

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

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

} // namespace System
