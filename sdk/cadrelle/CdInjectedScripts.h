// The four script texts every ad page carries ahead of the ad's own HTML, in this order: the
// ORMMA view bridge (window.ormmaview, after a first script element with what the four share,
// window.cdScriptKit), the ORMMA 1.1 interface (window.ormma, then a second script element with
// the skip-button reflow cd_SkipDOMReady), the MRAID bridge (window.mraidbridge, and on iOS
// devices a console whose lines load "ios-log: <message>" frames) and the MRAID 2.0 interface
// (window.mraid). Each bridge comes before its interface, which registers with it as it loads.
//
// The scripts are ours (scripts/*.js), embedded at build time; each text is handed out as the
// page carries it, inside its own script element(s), as UTF-8.
//
// The native side talks to them by evaluating calls of the bridges (fireReadyEvent,
// fireChangeEvent, fireErrorEvent, nativeCallComplete) and the MRAID interface's setters; they
// send commands as "ormma://" and "mraid://" page loads, values percent-encoded as UTF-8, one
// command of each bridge at a time: the next waits for nativeCallComplete, and queued commands
// go out first in, first out.
//
//     page += CdInjectedScripts::ormmaViewBridge();
//     page += CdInjectedScripts::ormmaInterface();
//     page += CdInjectedScripts::mraidBridge();
//     page += CdInjectedScripts::mraidInterface();
#pragma once

#include <string_view>

namespace CdInjectedScripts {

std::string_view ormmaViewBridge();
std::string_view ormmaInterface();
std::string_view mraidBridge();
std::string_view mraidInterface();

} // namespace CdInjectedScripts
