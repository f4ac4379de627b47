// The system version as the agent reads it: major and minor numbers of the current device's
// system version text ("6.1.3" gives 6 and 1; a text without a dot gives 0 and 0).
#pragma once

#include <cstdint>
#include <string_view>

class DVNonARCMethods {
public:
    DVNonARCMethods() = delete;
    static int32_t OSMajorVersion();
    static int32_t OSMinorVersion();
    // The same for a given version text.
    static int32_t majorVersionOf(std::string_view version);
    static int32_t minorVersionOf(std::string_view version);
};
