// The facts the performance agent reports about the device and the process: its own version,
// the device identifier (kept in the shared identifier store, DVDomainUDID), the device model,
// the carrier of the current connection ("wifi" unless on cellular), the process's CPU time
// and resident memory, and the normalised text of a request URL (no parameters, no query).
//
// Two built-in values are settings with the built-in default: the host whose reachability
// tells the carrier check whether the device is on cellular (the shell and tests point it at
// loopback, so nothing asks DNS), and the key the device identifier is encrypted with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Foundation {
class URL;
}

struct DVCpuTime {
    double utime = 0;
    double stime = 0;
};

class DrovaneInternalUtils {
public:
    DrovaneInternalUtils() = delete;

    static constexpr const char* DefaultCarrierCheckHost = "www.example.com";
    static constexpr const char* DefaultIdentifierKey = "ZephomarLutinQes";

    // "1.376", from the agent's version marker.
    static std::string agentVersion();
    // The version a marker text names: after its last "-", or "0" when that is empty.
    static std::string versionFromMarker(std::string_view marker);
    static std::string deviceId();
    static std::string carrierName();
    static std::string deviceModel();
    // The address without its user part, query and parameters (what every record keeps of it).
    static std::optional<std::string> normalizedStringFromURL(const Foundation::URL* url);
    static std::optional<std::string> normalizedStringFromString(const std::optional<std::string>& text);
    // 0 and the pair filled, or -1.
    static int32_t cpuTime(DVCpuTime* cpuTime);
    static double memoryUseInMegabytes();

    static void setCarrierCheckHost(std::string host);
    static std::string carrierCheckHost();
    static void setIdentifierKey(std::string key);
    static std::string identifierKey();
};
