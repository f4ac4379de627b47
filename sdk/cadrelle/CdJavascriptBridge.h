// The ad page's command bridge. The ad view offers it every URL its web views are about to load:
// the page's rich-media commands ("mraid://", "mraid-x://", "ormma://", "ormma-x://" + command,
// then "?" and key=value pairs the page escaped with escape()), its console lines ("ios-log:")
// and calendar subscriptions ("webcal:"). A command is read natively (parameters through the
// platform's bridge helper, escape()'s %XX and %uXXXX forms and UTF-8), carried out by the
// delegate (the ad view) or answered by the bridge itself, and acknowledged to both script
// bridges so that each sends its next queued command. Pages are hostile: a command counts only
// when the web view's own main page sent it, and every text that goes back into the page is a
// script literal. What a person sees or what leaves a trace (an opening, a stored picture, a
// calendar event, a video full screen) needs the user's touch of the ad, one touch per action;
// without one the command is refused and answers NO (detail/CdPageRefusals.h). What the bridge
// takes (a command of any kind, answered YES or NO, or one it dropped) never loads; a console
// line may come from any frame.
//
// Made by the ad view, which sets itself as the delegate. Main-thread object.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLRequest.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewBridge.h"
#include "sdk/cadrelle/CdCalendarEventObject.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CdJSON;
class CdJavascriptBridgeDelegate;

class CdJavascriptBridge {
public:
    // A picture a page asks to store ("storePicture"): a web address only, read under these.
    static constexpr uint64_t PictureBodyLimit = 8 * 1024 * 1024;
    static constexpr std::chrono::seconds PictureTimeLimit{30};

    // What processURL did with a URL.
    enum class Taken {
        No,      // not the bridge's: the navigation policy's other steps decide
        Dropped, // a command URL the page had no right to send, or that does not read: refused, not run
        Yes,     // a command run (whatever it answered), a console line or a calendar subscription
    };

    // A command URL read: the command (lower-cased when parameters came with it) and the
    // parameters (nothing when the URL has no "?").
    struct CommandURL {
        std::string command;
        std::optional<Foundation::Dictionary> parameters;
    };

    CdJavascriptBridge();
    ~CdJavascriptBridge();

    // processURL:forWebView:
    Taken processURL(const Foundation::URLRequestPtr& request, UIKit::WebView& webView);
    // processCommand:parameters:forWebView: the command's answer; acknowledged either way.
    bool processCommand(const std::string& command, const std::optional<Foundation::Dictionary>& parameters,
                        UIKit::WebView& webView);

    // The dictionary readers: a missing key gives the default.
    static float floatFromDictionary(const std::optional<Foundation::Dictionary>& parameters,
                                     std::string_view key, float fallback);
    static bool boolFromDictionary(const std::optional<Foundation::Dictionary>& parameters,
                                   std::string_view key, bool fallback);
    // The text trimmed of white space and line ends; nothing when missing, null or empty then.
    static std::optional<std::string>
    requiredStringFromDictionary(const std::optional<Foundation::Dictionary>& parameters,
                                 std::string_view key);
    static std::string requiredStringFromDictionary(const std::optional<Foundation::Dictionary>& parameters,
                                                    std::string_view key, std::string_view fallback);

    // processCalendarEvent: the delegate hears of an event with a start, a description and a
    // summary when the user touched the ad (NO when not); YES for whatever else the text holds.
    bool processCalendarEvent(const std::optional<std::string>& json, UIKit::WebView& webView);
    // processResizeCommand:inWebView: the delegate's answer.
    bool processResizeCommand(const std::optional<Foundation::Dictionary>& parameters,
                              UIKit::WebView& webView);
    // playVideo:inWebView:
    void playVideo(const Foundation::URL& url, UIKit::WebView& webView);
    // image:didFinishSavingWithError:contextInfo: the "Success" or "Error" alert.
    static void imageDidFinishSaving(const Foundation::ErrorPtr& error);

    // The command a command URL's text carries; nothing for another text or too many parameters.
    static std::optional<CommandURL> readCommandURL(std::string_view text);
    // The event of a calendar command's JSON text (every key present copied); nothing when the
    // text is no JSON object.
    static std::optional<CdCalendarEventObject> calendarEventFromJSON(CdJSON& json,
                                                                      const std::optional<std::string>& text);

    std::shared_ptr<CdJavascriptBridgeDelegate> bridgeDelegate() const { return m_bridgeDelegate.lock(); }
    void setBridgeDelegate(std::weak_ptr<CdJavascriptBridgeDelegate> delegate)
    {
        m_bridgeDelegate = std::move(delegate);
    }

private:
    void storePicture(const std::optional<std::string>& uri);
    void acknowledge(const std::string& command, UIKit::WebView& webView);

    std::weak_ptr<CdJavascriptBridgeDelegate> m_bridgeDelegate;
    std::shared_ptr<CdJSON> m_json;
    UIKit::WebViewBridge m_bridge;
};
