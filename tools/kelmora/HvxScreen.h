// The shell's test screen of the banner SDK (--screen hvx): the family's banners placed as the
// ad placement places them (on the tablet the 728 x 90 leaderboard and the 468 x 60 banner, on
// the phone the 320 x 50 banner), each with the unit the settings document names for that size
// ("pexora_728_id", "pexora_468_id", "pexora_320_id"), and a button that presents an
// interstitial of the shell's own unit once it is ready ("Показать полноэкранную рекламу"; it
// says "Загрузка…" until then). Until the ad placement exists, the screen installs a
// placement of its own, which the settings manager tells of every document it stores: a slot
// gets its banner once a document names its unit (at once when one was kept from an earlier
// run) and keeps it. A tap on a banner's link opens the in-app browser.
#pragma once

#include "platform/uikit/ViewController.h"

#include <memory>

namespace HvxScreen {

// The screen, which starts the loads when its view loads.
std::shared_ptr<UIKit::ViewController> makeRoot();

} // namespace HvxScreen
