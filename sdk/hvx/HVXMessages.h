// What other SDKs send the banner view and the interstitial by selector, having made them by
// class name (the vendor ad SDK's network plug-in): "setAdUnitID:", "setDelegate:",
// "setRootViewController:" (banner), "loadRequest:" and "presentFromRootViewController:"
// (interstitial). A delegate that is not one of this SDK's delegate classes hears the callbacks
// as messages by selector ("adViewDidReceiveAd:", "adView:didFailToReceiveAdWithError:",
// "interstitialDidReceiveAd:", ...) through a forwarder the ad keeps; a nil delegate stops them.
// registerClasses registers these.
#pragma once

namespace HVX {

void registerMessages();

} // namespace HVX
