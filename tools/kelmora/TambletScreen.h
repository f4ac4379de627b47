// The shell's test screen of the store-promotion SDK (--screen tamblet): the family's banner
// view in its slot size (728 x 90 on the tablet, 320 x 50 on the phone), as the ad placement
// places it, and a button that shows a full-screen ad as the application does after playback
// ("Показать полноэкранную рекламу"), and one that opens the link ad ("Открыть рекламную ссылку":
// the demo's promotes a site, which opens in the SDK's in-app browser). The session starts, as the
// application starts it, with the identifier the settings document names ("tamblet_app_id"); until a document
// is stored the banner waits and the button says "Загрузка…". A tap on the banner takes the click road (the
// store sheet for the demo's store item).
#pragma once

#include "platform/uikit/ViewController.h"

#include <memory>

namespace TambletScreen {

// The screen, which starts the session and the banner's load when a settings document is there.
std::shared_ptr<UIKit::ViewController> makeRoot();

} // namespace TambletScreen
