// The device identity the request-signal routine reads: the advertising identifier as given
// (type 4) on 6.0 and later, else an identifier generated once and kept under "madAppId"
// (type 1), and whether the user opted out of ad tracking.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class HVXGestureIdUtil {
public:
    static std::shared_ptr<HVXGestureIdUtil> sharedInstance();

    static void getOSMajor(int32_t* major, int32_t* minor, int32_t* bugFix);
    static bool isOSAtLeastMajor(int32_t major, int32_t minor, int32_t bug);
    std::string osVersion() const;
    std::string deviceIdentifier() const;
    int64_t deviceIdentifierType() const;
    bool deviceOptedOut() const;
};
