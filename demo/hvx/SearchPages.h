// The demo ad server's pages for search banners, swipeable banners and the publisher toolbar,
// all written by us:
//
//   GET  /safa/sdk-core-v40.js      the search core script (the core script for search), TLS only
//   GET  /mads/overlay              a swipeable banner's activation overlay page
//   GET  /toolbar/sdk-publisher-toolbar.js   the toolbar script, with this server's origin
//   GET  /toolbar/signin            the sign-in page, linking to
//   GET  /toolbar/signin/done?publisher=NAME  a page titled "Success publisher=NAME"
//
// Each exchange is kept and logged by the ad server ("hvx: GET /toolbar/signin: 200, 412 bytes").
#pragma once

namespace httplib {
class Server;
}

namespace Demo::Ads {

class AdServer;

class SearchPages {
public:
    static constexpr const char* SearchScriptPath = "/safa/sdk-core-v40.js";
    static constexpr const char* OverlayPath = "/mads/overlay";
    static constexpr const char* ToolbarScriptPath = "/toolbar/sdk-publisher-toolbar.js";
    static constexpr const char* SignInPath = "/toolbar/signin";
    static constexpr const char* SignedInPath = "/toolbar/signin/done";

    static void registerRoutes(httplib::Server& server, bool overTLS, AdServer& ads);
};

} // namespace Demo::Ads
