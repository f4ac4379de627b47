// The shell's test screen of the vendor ad SDK (--screen zorvelads): the SDK set up as an
// application sets it up (the launch has started the analytics session; the screen points the
// SDK's ad and ad-log addresses at --ad-server when given, calls `ZorvelAds::initialize` with its
// own controller and becomes the ad delegate), the "Banner" space fetched and displayed in the
// screen's view (its ad lays itself out at the bottom centre), and one button per kind of ad the
// demo serves: the takeover, the video, the expandable ad and the "pexora" network's banner (the
// last two in slots of 320 x 50 under the buttons). What the SDK tells its delegate is written
// out ("kelmora: zorvelads Banner received its ad"); the Pexora network's unit is the one the
// settings document names for the phone's banner.
#pragma once

#include "platform/uikit/ViewController.h"

#include <memory>
#include <string>

namespace ZorvelAdsScreen {

// The screen, which starts the SDK when its view loads.
std::shared_ptr<UIKit::ViewController> makeRoot();

// The ad server's origin ("https://host:port") that --ad-server names: ads are asked of
// "<origin>/v5/getAds.do" and logs sent to "<origin>/postAdLog.do"; empty (the default): the
// addresses the launch handed the SDK.
void setAdServer(const std::string& origin);

} // namespace ZorvelAdsScreen
