// The settings of the SDK's "mraid.js" interceptor, one copy per process under one lock: whether
// claims may happen at all (allowed), how many ad requests are in progress (claims only while
// it is not zero), and the three implementation scripts it answers with (banner, expanded
// banner, interstitial), which the core script's constants set. The URLs of the three scripts
// form the set of implementation paths, never claimed themselves; the set is rebuilt only when
// all three are known, so a path set to nothing leaves the previous set. The defaults are on the
// media host of HVXHosts ("/mraid/v1/mraid_app_banner.js", ...).
//
// The first use of any of these runs initialize() once: the default paths, then allow.
#pragma once

#include "platform/foundation/URL.h"

#include <optional>
#include <string>

class HVXMRAIDInterceptor {
public:
    HVXMRAIDInterceptor() = delete;

    static constexpr const char* BannerPath = "/mraid/v1/mraid_app_banner.js";
    static constexpr const char* ExpandedBannerPath = "/mraid/v1/mraid_app_expanded_banner.js";
    static constexpr const char* InterstitialPath = "/mraid/v1/mraid_app_interstitial.js";

    static void initialize();

    static void allow();
    static void disallow();
    static bool isAllowed();

    static void enableCanInitWithRequest();
    static void disableCanInitWithRequest();
    static void resetCanInitWithRequestCounter();
    // Allowed, the counter not zero and the ad URL stash not empty.
    static bool canInitWithRequestIsEnabled();

    static void setBannerImplementationPath(const std::optional<std::string>& path);
    static void setExpandedBannerImplementationPath(const std::optional<std::string>& path);
    static void setInterstitialImplementationPath(const std::optional<std::string>& path);
    static std::optional<std::string> bannerImplementationPath();
    static std::optional<std::string> expandedBannerImplementationPath();
    static std::optional<std::string> interstitialImplementationPath();
    static void updateImplementationsPaths();
    static bool urlIsAnImplementationPath(const std::optional<Foundation::URL>& url);
    static void resetToDefaultPaths();
};
