// What the ad view puts into every web page of a frame (binding 1 or 2), as texts to evaluate in
// the page: the template engine (the published Hogan.js), the bridge (zorvelBridgeCtor, our
// scripts/zorvelbridge.js) and the MRAID 1.0 object (mraidCtor, our scripts/mraid.js), all
// embedded at build time; the statement that makes the page's adapter and MRAID object of them;
// the onload hook; and the scripts the ad view asks the page later: whether it loaded an MRAID
// script of its own, the state report and the MRAID object's switch-off. Every text made here
// that carries a value quotes it as a script literal.
//
//     web->stringByEvaluatingJavaScriptFromString(std::string(ZorvelAdScripts::zorvelBridge()));
//     web->stringByEvaluatingJavaScriptFromString(std::string(ZorvelAdScripts::mraid()));
//     web->stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::installStatement(false, false, screen));
//     web->stringByEvaluatingJavaScriptFromString(ZorvelAdScripts::onloadHook());
#pragma once

#include "platform/graphics/Geometry.h"

#include <string>
#include <string_view>

namespace ZorvelAdScripts {

// The three texts, whole (their sizes are their real lengths).
std::string_view hogan();
std::string_view zorvelBridge();
std::string_view mraid();

// The default close button's picture on the ad service's content host: the origin of the ad
// server's address.
std::string closeButtonImageURL();
// Makes window.zorveladapter and window.mraid (and window.Hogan with the template engine), and
// calls the page's ZorvelAdapterReady when it has one. A takeover is an "interstitial" and modal;
// `screen` is the expand size.
std::string installStatement(bool withTemplateEngine, bool takeover, CoreGraphics::Size screen);
// Keeps the page's window.onload and, after it, tells the ad view of the full load
// ("zorvel://zorvelcall?event=didCompleteFullLoad").
std::string_view onloadHook();
// Evaluates to the src of the page's first script whose src ends in "mraid.js", or "".
std::string_view mraidCheck();
// Tells the page's MRAID object the state ("default", "expanded", "hidden").
std::string stateReport(std::string_view state);
// Switches the injected MRAID object off.
std::string_view mraidDisable();
// Puts the template for `text` made of `code` (the body of the template engine's render
// function for it) into the page's own template engine's cache under the key its compile
// without options looks up, made as the engine's compile makes it. A page whose window.Hogan
// has no such cache or template maker gets nothing; nothing that fails here throws.
std::string templateCacheFill(std::string_view text, std::string_view code);

} // namespace ZorvelAdScripts
