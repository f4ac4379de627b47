// The ad SDK's classes that other code finds by name: the banner view, the interstitial and the
// request, each with a factory (the idle plug-in makes them by name and sends setFrame:,
// loadRequest: and presentFromRootViewController:). The application's start-up calls
// registerClasses once; calling it again does nothing.
#pragma once

namespace HVX {

void registerClasses();

} // namespace HVX
