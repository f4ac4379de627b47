// The advertiser's landing pages of the demo creatives: what the in-app browser shows after a
// tap on an ad. Each visit is kept with its headers (the browser sends the ad page's host as
// "Referer") and logged.
#include "demo/hvx/AdServer.h"

#include <httplib.h>

#include <string>
#include <string_view>

namespace Demo::Ads {

namespace Embedded {
extern const char landing_html[];
extern const std::size_t landing_html_size;
extern const char landing_seasons_html[];
extern const std::size_t landing_seasons_html_size;
} // namespace Embedded

void AdServer::registerLandingPages(httplib::Server& server, bool overTLS)
{
    const std::pair<const char*, std::string_view> pages[] = {
        {LandingPath, {Embedded::landing_html, Embedded::landing_html_size}},
        {LandingNextPath, {Embedded::landing_seasons_html, Embedded::landing_seasons_html_size}},
    };
    for (const auto& [path, page] : pages) {
        server.Get(path, [this, overTLS, page = page](const httplib::Request& request,
                                                      httplib::Response& response) {
            Exchange exchange = exchangeFor(request, overTLS);
            response.status = 200;
            response.set_content(std::string(page), "text/html; charset=utf-8");
            exchange.status = 200;
            std::string referer = request.get_header_value("Referer");
            record(std::move(exchange), "hvx: landing page " + request.path +
                                            (referer.empty() ? std::string() : " (Referer " + referer + ")") +
                                            (overTLS ? " over TLS" : ""));
        });
    }
}

} // namespace Demo::Ads
