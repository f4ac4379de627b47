// The shell's test screen of the banner SDK (--screen hvx): the family's banners placed as the
// ad placement places them (on the tablet the 728 x 90 leaderboard and the 468 x 60 banner, on
// the phone the 320 x 50 banner), each with the demo's unit for that size, and a button that
// presents an interstitial once it is ready ("Показать полноэкранную рекламу"; it says
// "Загрузка…" until then). A tap on a banner's link opens the in-app browser.
#pragma once

#include "platform/uikit/ViewController.h"

#include <memory>

namespace HvxScreen {

// The screen, which starts the loads when its view loads.
std::shared_ptr<UIKit::ViewController> makeRoot();

} // namespace HvxScreen
