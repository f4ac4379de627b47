// How the kit tells an ad page that something it asked for was refused: an "error" event of its
// ORMMA or MRAID interface, whose texts reach the page as script literals.
//
// What a page may have done only for the user who touched the ad (open an address, store a
// picture, add a calendar event, play a video full screen, expand, grow past its slot) takes the
// web view's transient activation first, so one touch gives one action. Without one the action
// is refused: the web view logs the refusal once for the page, and both interfaces hear an
// "error" event naming the action, since either may have sent it.
#pragma once

#include "platform/webkit/ScriptLiteral.h"
#include "platform/webview/WebView.h"

#include <string>
#include <string_view>

namespace CdPageRefusals {

enum class PageBridge { Ormma, Mraid };

inline void firePageError(UIKit::WebView& webView, PageBridge bridge, std::string_view message,
                          std::string_view action)
{
    webView.stringByEvaluatingJavaScriptFromString(
        std::string(bridge == PageBridge::Ormma ? "window.ormmaview" : "window.mraidbridge") +
        ".fireErrorEvent( " + WebKit::scriptLiteral(message) + ", " + WebKit::scriptLiteral(action) + " );");
}

// The message of a refusal for want of a touch.
inline constexpr std::string_view UntouchedMessage = "The ad was not touched: only a touch can start this.";

// Takes the touch's activation for `action` (the interface's name of it: "expand", "storePicture")
// described as `what` for the log; false, with the refusal told, when there is none.
inline bool takeUsersTouch(UIKit::WebView& webView, std::string_view action, std::string_view what)
{
    if (webView.consumeTransientActivation(what))
        return true;
    firePageError(webView, PageBridge::Ormma, UntouchedMessage, action);
    firePageError(webView, PageBridge::Mraid, UntouchedMessage, action);
    return false;
}

} // namespace CdPageRefusals
