// The device and application facts of the ad SDK, asked of the platform when requested: the
// system version and its comparisons, the advertising identifier (hashed) and the opt-out, the
// model, the locale, the audio route, the orientation and the screen; and the device keys
// every ad request carries (parameters). A few facts are worked out once per process (the base
// SDK version, the submodel, the locale, the hashed identifier once one exists).
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "sdk/hvx/HVXAdSize.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Audio route codes.
inline constexpr int32_t HVXAudioRouteSpeaker = 1;
inline constexpr int32_t HVXAudioRouteHeadphones = 2;
inline constexpr int32_t HVXAudioRouteNone = 3;
inline constexpr int32_t HVXAudioRouteOther = 5;

class HVXDevice : public Foundation::Named<HVXDevice, "HVXDevice"> {
public:
    static std::shared_ptr<HVXDevice> sharedInstance();

    // Parts 0, 1 and 2 of the system version into the pointers given (a missing part is 0).
    static void getOSMajor(int32_t* major, int32_t* minor, int32_t* bugFix);
    static bool isOSAtLeastMajor(int32_t major, int32_t minor, int32_t bug);
    // 4.3 or later: older systems get no ads.
    static bool osIsSupported();

    // The device keys of an ad request.
    Foundation::Dictionary parameters() const;
    // "DTSDKName" less "DTPlatformName" ("6.1"); nothing without the entry.
    std::optional<std::string> baseSdkVersion() const;
    // Text -> whether the application can open it.
    Foundation::Dictionary canOpenURLs(const std::vector<std::string>& texts) const;

    std::string osVersion() const;
    // The MD5 hex of the advertising identifier; empty while there is none.
    std::string deviceIdentifier() const;
    // Ad tracking is off.
    bool deviceOptedOut() const;
    std::string deviceModel() const;
    // The machine name ("iPhone5,2").
    std::string deviceSubmodel() const;
    // The first preferred language, lower-cased; nothing without one.
    std::optional<std::string> locale() const;
    int32_t audioRoute() const;
    int32_t audioRouteUsingAVAudioSession() const;
    bool isOrientationLandscape() const;
    float screenDensity() const;
    CGSize screenSize() const;
};
