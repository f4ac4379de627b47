#include "demo/hvx/MraidPages.h"

#include "demo/hvx/AdServer.h"

#include <httplib.h>

#include <string>

namespace Demo::Ads {

namespace Embedded {
extern const char mraid_app_banner_js[];
extern const std::size_t mraid_app_banner_js_size;
extern const char mraid_app_expanded_banner_js[];
extern const std::size_t mraid_app_expanded_banner_js_size;
extern const char mraid_app_interstitial_js[];
extern const std::size_t mraid_app_interstitial_js_size;
extern const char mraid_creative_html[];
extern const std::size_t mraid_creative_html_size;
} // namespace Embedded

std::string_view mraidCreative()
{
    return {Embedded::mraid_creative_html, Embedded::mraid_creative_html_size};
}

void registerMraidRoutes(AdServer& ads, httplib::Server& server, bool overTLS)
{
    struct Script {
        const char* kind;
        std::string_view text;
    };
    const Script scripts[] = {
        {"banner", {Embedded::mraid_app_banner_js, Embedded::mraid_app_banner_js_size}},
        {"expanded_banner",
         {Embedded::mraid_app_expanded_banner_js, Embedded::mraid_app_expanded_banner_js_size}},
        {"interstitial", {Embedded::mraid_app_interstitial_js, Embedded::mraid_app_interstitial_js_size}},
    };
    for (const Script& script : scripts) {
        std::string path = std::string("/mraid/v1/mraid_app_") + script.kind + ".js";
        server.Get(path, [&ads, overTLS, kind = std::string(script.kind),
                          text = script.text](const httplib::Request& request, httplib::Response& response) {
            Exchange exchange = AdServer::exchangeFor(request, overTLS);
            response.status = 200;
            response.set_content(std::string(text), "application/javascript");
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
