// The demo ad server's pictures for creatives: an SVG picture a rich creative shows, as an
// agency exports it, at any name under one folder, so that a creative can show it many times
// over (each an address of its own, as a page of hundreds of pictures asks for them).
//
//   GET /mads/static/pictures/<name>.svg   image/svg+xml: two thousand blurred squares in 400 x
//       400, some 185 KB, about a quarter of a second of librsvg's time to draw
//
// Each exchange is recorded and logged by the ad server ("hvx: GET picture 7.svg: 200, 185 KB").
#pragma once

#include <string>

namespace httplib {
class Server;
}

namespace Demo::Ads {

class AdServer;

inline constexpr const char* PicturesPrefix = "/mads/static/pictures/";

void registerCreativePictures(AdServer& ads, httplib::Server& server, bool overTLS);
// The picture's text.
const std::string& blurredSquaresSvg();

} // namespace Demo::Ads
