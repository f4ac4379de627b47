// The shell's test screen of the rich-media SDK (--screen cadrelle): the family's banner in its
// slot size (728 x 90 on the tablet, 320 x 50 on the phone), made as the ad placement makes it
// (type 1, reload 20, the slot's width and height, alignment 8), and a button that shows a
// full-screen ad over the window's root view as the application does after playback ("Показать
// полноэкранную рекламу"). The identifier is the one the settings document names for the
// family ("cadrelle_ipad_id", "cadrelle_iphone_id"); until a document is stored the banner waits
// and the button says "Загрузка…". A tap on the banner's link opens the kit's in-app browser.
#pragma once

#include "platform/uikit/ViewController.h"

#include <memory>

namespace CadrelleScreen {

// The screen, which places the banner when a settings document is there.
std::shared_ptr<UIKit::ViewController> makeRoot();

} // namespace CadrelleScreen
