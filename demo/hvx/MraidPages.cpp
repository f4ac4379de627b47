#include "demo/hvx/MraidPages.h"

#include "demo/hvx/AdServer.h"

#include <httplib.h>

#include <string>

namespace Demo::Ads {

namespace Embedded {
extern const char mraid_app_js[];
extern const std::size_t mraid_app_js_size;
extern const char mraid_creative_html[];
extern const std::size_t mraid_creative_html_size;
} // namespace Embedded

std::string_view mraidCreative()
{
    return {Embedded::mraid_creative_html, Embedded::mraid_creative_html_size};
}

void registerMraidRoutes(AdServer& ads, httplib::Server& server, bool overTLS)
{
    // One container script, told which kind of ad it serves.
    const std::string_view body(Embedded::mraid_app_js, Embedded::mraid_app_js_size);
    for (const char* kind : {"banner", "expanded_banner", "interstitial"}) {
        std::string path = std::string("/mraid/v1/mraid_app_") + kind + ".js";
        std::string text = std::string("window.DUDO_MRAID_PLACEMENT = '") + kind + "';\n" + std::string(body);
        server.Get(path, [&ads, overTLS, kind = std::string(kind), text = std::move(text)](
                             const httplib::Request& request, httplib::Response& response) {
            Exchange exchange = AdServer::exchangeFor(request, overTLS);
            response.status = 200;
            response.set_content(text, "application/javascript");
            exchange.status = 200;
            ads.record(std::move(exchange),
                       "hvx: GET MRAID script " + kind + ": 200" + (overTLS ? " over TLS" : ""));
        });
    }
    server.Get(MraidCreativePath,
               [&ads, overTLS](const httplib::Request& request, httplib::Response& response) {
                   Exchange exchange = AdServer::exchangeFor(request, overTLS);
                   response.status = 200;
                   response.set_content(std::string(mraidCreative()), "text/html; charset=utf-8");
                   exchange.status = 200;
                   ads.record(std::move(exchange),
                              std::string("hvx: GET MRAID creative: 200") + (overTLS ? " over TLS" : ""));
               });
}

} // namespace Demo::Ads
