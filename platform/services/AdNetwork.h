// The platform's ad network (iAd) as the device reaches it: its two classes, the banner view
// ("ADBannerView", BannerView.h) and the full-screen ad ("ADInterstitialAd",
// InterstitialAd.h), found by name while the framework is installed (registerClasses: the
// shell at launch; absent again with unregisterClasses), and what the network delivers.
//
// Nothing reaches this device: by default every banner and interstitial fails to load with
// the network's "inventory unavailable" error (domain "ADErrorDomain", code 3, as the
// platform's iAd error), so an application falls back to its other ads. A test (or the demo)
// lets it deliver instead (setDeliversTestAds): every ad then loads a plain test ad, whose tap
// runs its action.
//
//     iAd::AdNetwork::registerClasses();
//     iAd::AdNetwork::setDeliversTestAds(true);
//
// The switch is thread-safe; the ads themselves are main-thread objects.
#pragma once

#include "platform/foundation/Error.h"

namespace iAd {

inline constexpr const char* ErrorDomain = "ADErrorDomain";
enum ErrorCode : int {
    ErrorUnknown = 0,
    ErrorServerFailure = 1,
    ErrorLoadingThrottled = 2,
    ErrorInventoryUnavailable = 3,
};

class AdNetwork {
public:
    AdNetwork() = delete;

    static void registerClasses();
    static void unregisterClasses();

    // Whether ads load (a test ad) or fail with inventoryUnavailableError (the default).
    static void setDeliversTestAds(bool delivers);
    static bool deliversTestAds();
    // ADErrorDomain 3, "Ad inventory unavailable".
    static Foundation::ErrorPtr inventoryUnavailableError();
};

} // namespace iAd
