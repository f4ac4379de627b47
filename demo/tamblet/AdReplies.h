// What the demo's promotion server answers: the session reply with its links back to the
// server, the ad reply of every unit (native ads with pictures on the server, web ads as a page
// link or as inline markup), the ad page (pages/ad.html, one page styled for the banner and the
// full-screen ad) and the generated pictures. Everything is made from the request, so the same
// request gets the same answer.
//
//     Foundation::Dictionary reply = AdReplies::ad("banners", AdKind::Native, origin, appId, "banners-1",
//                                                  AdReplies::Screen::of(document));
#pragma once

#include "platform/foundation/Dictionary.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Demo::Promotion {

// How the banner and full-screen ads come: images ("image", "image_portrait", ... links to
// pictures), a page link ("html") or the page's markup itself ("dsp_html").
enum class AdKind { Native, Web, Markup };

namespace AdReplies {

// The fetch paths' unit words, in the order of the SDK's unit numbers (link, banner, full-screen,
// popup, local notification; the button shares the link's).
inline constexpr std::array<const char*, 5> UnitWords = {"anchors", "banners", "fullscreens", "pop_ups",
                                                         "local_notifications"};
// The store item every demo ad promotes.
inline constexpr const char* MarketId = "100000002";

// The device's screen as the request document gives it ("device" -> "screen"), in points; a
// phone's 320x480 at scale 1 for what is missing or out of range.
struct Screen {
    int width = 320;
    int height = 480;
    double scale = 1;
    static Screen of(const Foundation::Dictionary& document);
};

// "/api/v4/mobile_apps/<appId>".
std::string appPath(std::string_view appId);

// The session reply: the ten fetch links, "install" and "analytics" -> "v1" -> "session_url", all
// on `origin`, and "customUserAgent" when one is given.
Foundation::Dictionary session(const std::string& origin, std::string_view appId,
                               const std::optional<std::string>& customUserAgent);

// The ad reply of a unit word: {"banners": [an older ad, the ad]}, {"fullscreen": ad},
// {"anchor": ad}, {"pop_up": ad} or {"local_notification": ad}. Its clicks and impressions go to
// "<appPath>/clicks/<adId>.json" and "<appPath>/impressions/<adId>.json" on `origin`.
Foundation::Dictionary ad(std::string_view unit, AdKind kind, const std::string& origin,
                          std::string_view appId, const std::string& adId, const Screen& screen);

// The ad page for "banners" or "fullscreens".
std::string page(std::string_view unit);

// The PNG bytes of a picture ("banner", "banner_old", "fullscreen", "portrait", "landscape",
// "close") of that many pixels; nothing for another name or a side outside 1 to 2048.
std::optional<std::string> picture(std::string_view name, int width, int height);

// Compact JSON in insertion order.
std::string json(const Foundation::Dictionary& document);

} // namespace AdReplies

} // namespace Demo::Promotion
