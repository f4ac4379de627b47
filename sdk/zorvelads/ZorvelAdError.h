// The ad SDK's error: domain "ZorvelAds", a code from 101 to 116 and its description under the
// platform's localized-description key. The texts are the ones the SDK reports, with their
// "%@" placeholders (space, view or key window) filled by the caller. A failed ad request
// (117) is a plain platform error of the same domain, made by the ad cache.
//
//     auto error = ZorvelAdError::adErrorWithCode(ZorvelAdError::NotReadyForDisplay,
//                                                 Foundation::format(ZorvelAdError::NotReadyText, space));
#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <string>

class ZorvelAdError : public Foundation::Named<ZorvelAdError, "ZorvelAdError", Foundation::Error> {
public:
    using Named::Named;

    static constexpr const char* Domain = "ZorvelAds";
    enum Code : uint32_t {
        InvalidSpace = 101,
        NetworkNotReachable = 102,
        AlreadyLoading = 103,
        NoAdsAvailable = 104,
        AdUnitNotActive = 105,
        CouldNotVerify = 106,
        AdFrameNotActive = 107,
        AdNetworkFailed = 108,
        NoAdNetwork = 109,
        UnsupportedBinding = 111,
        AdUnitNotFound = 112,
        UnableToLoadAdUnits = 113,
        FailedToLoadView = 114,
        NotReadyForDisplay = 115,
        KeyWindowIsAlert = 116,
        RequestFailed = 117,
    };
    static constexpr const char* InvalidSpaceText = "ZorvelAds: invalid space [%@] passed in";
    static constexpr const char* InvalidSpaceOrViewText =
        "ZorvelAds: invalid space [%@] or view [%@] passed in";
    static constexpr const char* NetworkNotReachableText = "ZorvelAds: Network not reachable";
    static constexpr const char* AlreadyLoadingText =
        "A thread is already loading ads. Request for ads in space %@ can not be fulfilled right now.";
    static constexpr const char* NoAdsAvailableText =
        "ZorvelAds: No ads available from server for this space.";
    static constexpr const char* AdUnitNotActiveText = "Ad unit is not active";
    static constexpr const char* CouldNotVerifyText = "Could not verify ad for device";
    static constexpr const char* AdFrameNotActiveText = "Ad frame is not active";
    static constexpr const char* AdNetworkFailedText = "ZorvelAds: Ad Network could not satisfy request";
    static constexpr const char* UnsupportedBindingText = "Unsupported action binding";
    static constexpr const char* AdUnitNotFoundText = "ZorvelAds: Could not find reference to ad unit";
    static constexpr const char* UnableToLoadAdUnitsText = "ZorvelAds: Unable to load ad units";
    static constexpr const char* FailedToLoadViewText = "ZorvelAds: Failed to load view with error [%@]";
    static constexpr const char* NotReadyText = "ZorvelAds: Ad is not ready for display for space [%@]";
    static constexpr const char* KeyWindowIsAlertText =
        "ZorvelAds: space [%@] cannot be displayed on current key window [%@]";
    static constexpr const char* RequestFailedText = "ZorvelAds: Ad request to server failed.";

    static std::shared_ptr<ZorvelAdError> adErrorWithCode(uint32_t code, const std::string& description);
};
