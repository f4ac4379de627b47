#include "platform/system/Sysctl.h"

#include "platform/foundation/Clock.h"
#include "platform/system/DeviceProfile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace System {

namespace {

// How long this process has run, from the kernel's process table (the start time in clock
// ticks after boot) and the system's uptime. Zero when /proc cannot be read.
double processAgeSeconds()
{
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses; the fields after it are plain.
    auto close = stat.rfind(')');
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    if (close == std::string::npos || !(uptimeFile >> uptime))
        return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // starttime is field 22 of the record; the state (field 3) is the first after the name.
    for (int index = 3; index <= 22 && (fields >> field); ++index)
        if (index == 22) {
            double age = uptime - std::stod(field) / double(::sysconf(_SC_CLK_TCK));
            return age > 0 ? age : 0;
        }
    return 0;
}

// Measured once, on the process's clock, so that boot time lies before every "now" the
// process sees (also under a test's manual clock installed later).
int64_t bootTime()
{
    static const int64_t s_bootTime = int64_t(Foundation::Clock::now() - processAgeSeconds());
    return s_bootTime;
}

} // namespace

std::optional<std::string> sysctlString(std::string_view name)
{
    DeviceProfile profile = DeviceProfile::current();
    if (name == "hw.machine")
        return profile.machine;
    if (name == "hw.model")
        return profile.hardwareModel;
    if (name == "kern.osversion")
        return profile.osBuild;
    if (name == "kern.osrelease")
        return profile.kernelRelease;
    if (name == "kern.ostype")
        return "Darwin";
    return std::nullopt;
}

std::optional<int64_t> sysctlInt(std::string_view name)
{
    DeviceProfile profile = DeviceProfile::current();
    if (name == "hw.ncpu" || name == "hw.physicalcpu" || name == "hw.physicalcpu_max" ||
        name == "hw.logicalcpu" || name == "hw.logicalcpu_max")
        return profile.processorCount;
    if (name == "hw.memsize")
        return int64_t(profile.memorySize);
    if (name == "hw.physmem")
        return int64_t(std::min<uint64_t>(profile.memorySize, std::numeric_limits<uint32_t>::max()));
    if (name == "hw.cpufrequency")
        return int64_t(profile.cpuFrequency);
    if (name == "hw.busfrequency")
        return int64_t(profile.busFrequency);
    if (name == "hw.cputype")
        return profile.cpuType;
    if (name == "hw.cpusubtype")
        return profile.cpuSubtype;
    if (name == "kern.boottime")
        return bootTime();
    return std::nullopt;
}

std::optional<std::array<uint8_t, 6>> hardwareAddress(std::string_view interfaceName)
{
    if (interfaceName != "en0")
        return std::nullopt;
    return DeviceProfile::current().hardwareAddress;
}

std::optional<std::string> hardwareAddressText(std::string_view interfaceName)
{
    auto address = hardwareAddress(interfaceName);
    if (!address)
        return std::nullopt;
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", (*address)[0], (*address)[1],
                  (*address)[2], (*address)[3], (*address)[4], (*address)[5]);
    return std::string(text);
}

} // namespace System
