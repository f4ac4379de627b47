// What the benchmarks share: time since a start, medians, the process's memory and a scratch
// folder of their own.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace Bench {

using SteadyClock = std::chrono::steady_clock;

inline double seconds(SteadyClock::time_point since)
{
    return std::chrono::duration<double>(SteadyClock::now() - since).count();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The process's resident high-water mark since it started.
inline double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A line of /proc/self/status in megabytes ("VmRSS:", "VmHWM:").
inline double statusMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return 0;
}

// The resident high-water mark, reset before a side runs and read after it.
inline void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline double peakMemoryMb()
{
    return statusMb("VmHWM:");
}

// A new folder under /tmp named after the benchmark; nothing when it cannot be made.
inline std::optional<std::string> scratchFolder(const std::string& name)
{
    std::string pattern = "/tmp/kelmora-bench-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return std::nullopt;
    return pattern;
}

} // namespace Bench
