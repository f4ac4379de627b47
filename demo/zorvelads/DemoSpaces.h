// The ad spaces the demo's vendor ad server fills, one kind of served ad each, with the event
// rules a served ad of that kind carries:
//
//   Banner      HTML 320x50 at the bottom centre (binding 2) whose template data fills its texts;
//               a tap is "clicked", whose redirect goes through the click-through to the store
//   Takeover    an HTML full-screen ad (binding 2) with its own "mraid.js", so the MRAID close
//               button shows; "adWillClose" closes it through the served "closeAd"
//   Expandable  an HTML banner (binding 2) with its own "mraid.js" that expands when tapped; its
//               close is not handled by the server, so the ad closes itself
//   MraidPage   the same page at its address (binding 1), with its own "mraid.js"
//   Page        a web page (binding 1) without "mraid.js", whose link opens the browser
//   Video       the demo's movie as a full-screen video (binding 3)
//   Pexora      a banner of the "pexora" network (binding 4), which the banner SDK's demo fills
//   PexoraTakeover  the same network's full-screen interstitial (binding 4, a takeover)
//   Action      a server action (binding 5): a notification sent to the demo's tracker
//   Offerwall   three combinable units of one group, shown as one wall of offers
//
// Addresses in the units start with the origin the request came to, so the demo's pages, movie
// and click-throughs are reached however the SDK was pointed at the demo.
#pragma once

#include "demo/zorvelads/AdProtocol.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Demo::ZorvelAds::Spaces {

// The spaces, in the order the refresh's answer lists their units.
const std::vector<std::string>& names();
// The units of a space (every space's for the empty name) served at `now` (milliseconds) with
// addresses under `origin` ("https://ads.zorvel.com").
std::vector<Unit> unitsFor(const std::string& space, const std::string& origin, int64_t now);

// A page or script of the demo's creatives under /zorvelads/pages/ ("page.html", "mraid.js"),
// with its content type; nothing for another name.
struct Page {
    std::string body;
    const char* type;
};
std::optional<Page> page(std::string_view name, const std::string& origin);

// The click-throughs under /zorvelads/click/<name>: each hop of the chain and where it leads,
// the last one on the store's web host. Nothing for another name or hop.
std::optional<std::string> clickRedirect(std::string_view name, int hop, const std::string& origin);
// Where a click-through chain ends.
std::string storeAddress(std::string_view name);

// The demo's movie: an MP4 header naming `seconds` of duration and a little media data.
std::string movie(uint32_t seconds);

} // namespace Demo::ZorvelAds::Spaces
