// The demo's own creatives for the banner SDK's units: a banner sized to each unit the settings
// document names (the phone's 320 x 50, the tablet's 468 x 60 and 728 x 90) and a full-screen
// interstitial, each a link to the landing page on the ad server's own origin, with the usual
// "X-Dudo-" headers (impression and click trackers on this server, a 60-second refresh). Every
// page carries the one style sheet of pages/creatives.css, which lays it out by its body's classes
// (the kind of ad and the banner's size): the whole banner is its link, and the interstitial's
// link is a button-sized control under its centred offer.
#pragma once

#include "demo/hvx/AdServer.h"

#include <optional>
#include <string>

namespace Demo::Ads {

// The units of the settings document ("pexora_320_id", "pexora_468_id", "pexora_728_id").
inline constexpr const char* PhoneBannerUnit = "a14e0c92f5b3d761";
inline constexpr const char* TabletBannerUnit = "a14e0c92f5b3d762";
inline constexpr const char* TabletLeaderboardUnit = "a14e0c92f5b3d763";
// The interstitial unit the test screens use.
inline constexpr const char* InterstitialUnit = "kelmora-demo-interstitial";

// The creative of one of the units above, its links and trackers on `origin`; nothing for
// another slot name.
std::optional<AdAnswer> creativeForUnit(const std::string& slotName, const std::string& origin);

} // namespace Demo::Ads
