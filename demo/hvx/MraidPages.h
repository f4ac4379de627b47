// The demo ad server's rich-media pieces: the MRAID container scripts the banner SDK answers a
// creative's "mraid.js" with (ours: a small mraid object over the gmsg bridge), and an MRAID
// creative that asks for "mraid.js" beside itself and links to a landing page.
//
//   GET /mraid/v1/mraid_app_banner.js, /mraid/v1/mraid_app_expanded_banner.js,
//       /mraid/v1/mraid_app_interstitial.js   application/javascript
//   GET /mraid/v1/creative.html               the MRAID creative
//
// Each exchange is recorded and logged by the ad server ("hvx: GET MRAID script banner: 200").
#pragma once

#include <string_view>

namespace httplib {
class Server;
}

namespace Demo::Ads {

class AdServer;

inline constexpr const char* MraidCreativePath = "/mraid/v1/creative.html";

void registerMraidRoutes(AdServer& ads, httplib::Server& server, bool overTLS);
// The creative's HTML.
std::string_view mraidCreative();

} // namespace Demo::Ads
