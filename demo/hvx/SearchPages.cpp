#include "demo/hvx/SearchPages.h"

#include "demo/hvx/AdServer.h"

#include <httplib.h>

#include <cctype>
#include <string_view>

namespace Demo::Ads {

namespace Embedded {
extern const char sdk_publisher_toolbar_js[];
extern const size_t sdk_publisher_toolbar_js_size;
extern const char toolbar_signin_html[];
extern const size_t toolbar_signin_html_size;
extern const char activation_overlay_html[];
extern const size_t activation_overlay_html_size;
} // namespace Embedded

namespace {

std::string embeddedText(const char* bytes, size_t size)
{
    return std::string(bytes, size);
}

std::string requestOrigin(const httplib::Request& request, bool overTLS)
{
    std::string host = request.get_header_value("Host");
    return std::string(overTLS ? "https://" : "http://") + (host.empty() ? "127.0.0.1" : host);
}

// A publisher name as the page may show it: letters, digits, "-" and "_" only.
std::string publisherName(const std::string& raw)
{
    std::string name;
    for (char c : raw)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
            name += c;
    return name.empty() ? "publisher" : name.substr(0, 64);
}

} // namespace

void SearchPages::registerRoutes(httplib::Server& server, bool overTLS, AdServer& ads)
{
    auto serve = [&server, overTLS, &ads](const char* path,
                                          std::function<std::string(const httplib::Request&)> body,
                                          const char* type) {
        server.Get(path, [overTLS, &ads, body, type, path](const httplib::Request& request,
                                                           httplib::Response& response) {
            Exchange exchange = AdServer::exchangeFor(request, overTLS);
            response.status = 200;
            response.set_content(body(request), type);
            exchange.status = response.status;
            ads.record(std::move(exchange), std::string("hvx: GET ") + path + ": 200, " +
                                                std::to_string(response.body.size()) + " bytes" +
                                                (overTLS ? " over TLS" : ""));
        });
    };
    // The SDK takes its core scripts over https alone.
    if (overTLS)
        serve(
            SearchScriptPath,
            [](const httplib::Request&) {
                return "var DUDO_SCRIPT_KIND = \"search\";\n" + std::string(AdServer::coreScript());
            },
            "application/javascript");
    serve(
        OverlayPath,
        [](const httplib::Request&) {
            return embeddedText(Embedded::activation_overlay_html, Embedded::activation_overlay_html_size);
        },
        "text/html");
    serve(
        ToolbarScriptPath,
        [overTLS](const httplib::Request& request) {
            return "var DUDO_TOOLBAR_ORIGIN = \"" + requestOrigin(request, overTLS) + "\";\n" +
                   embeddedText(Embedded::sdk_publisher_toolbar_js, Embedded::sdk_publisher_toolbar_js_size);
        },
        "application/javascript");
    serve(
        SignInPath,
        [](const httplib::Request&) {
            return embeddedText(Embedded::toolbar_signin_html, Embedded::toolbar_signin_html_size);
        },
        "text/html");
    serve(
        SignedInPath,
        [](const httplib::Request& request) {
            std::string name = publisherName(request.get_param_value("publisher"));
            return "<html><head><title>Success publisher=" + name +
                   "</title></head><body style=\"font:16px sans-serif;padding:16px\">Signed in as " + name +
                   ".</body></html>";
        },
        "text/html");
}

} // namespace Demo::Ads
