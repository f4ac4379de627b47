#include "testing/MemoryPeak.h"

#include "platform/system/ProcessUsage.h"
#include "testing/Sanitizer.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace Testing {

namespace {

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in megabytes; -1 when it is not there.
double statusMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return -1;
}

} // namespace

MemoryPeak::MemoryPeak()
{
    // "5" resets the peak resident size to the current one.
    std::ofstream("/proc/self/clear_refs") << "5";
    m_startMb = statusMb("VmRSS:");
    double peak = statusMb("VmHWM:");
    // Within a megabyte: pages may have been touched between the two reads.
    m_available = m_startMb >= 0 && peak >= 0 && peak <= m_startMb + 1;
}

double MemoryPeak::growthMb() const
{
    return statusMb("VmHWM:") - m_startMb;
}

double MemoryPeak::heldMb()
{
    System::returnFreedMemory();
    return statusMb("VmRSS:");
}

bool MemoryPeak::givesBackMemory()
{
    return !UnderSanitizer;
}

double MemoryPeak::allocatorAllowanceMb()
{
    return UnderSanitizer ? 256 + 64 : 0;
}

} // namespace Testing
